#pragma once

#include <string>

// Gives this process a mount namespace of its own in which /etc/resolv.conf
// names only one loopback address of this process's own, where a test can put
// a name server that never answers. The machine's own settings never change.
// Needs root, and must run before any thread starts.
namespace PrivateResolver
{
    void enter();

    // The name server's address in that resolv.conf.
    const std::string& getNameServerAddress();

    // Empty once entered; otherwise why it could not be.
    const std::string& whyUnavailable();
}
