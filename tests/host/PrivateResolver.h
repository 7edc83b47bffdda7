#pragma once

#include <string>

// Gives this process a mount namespace of its own in which /etc/resolv.conf
// names only SilentNameServer's address, so that a test can make every name
// lookup wait on a name server that never answers. The machine's own
// settings never change. Needs root, and must run before any thread starts.
namespace PrivateResolver
{
    void enter();

    // Empty once entered; otherwise why it could not be.
    const std::string& whyUnavailable();
}
