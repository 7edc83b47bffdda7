#pragma once

#include <string>

// Gives this process a mount namespace of its own in which /etc/resolv.conf
// names only one loopback address of this process's own, where a test can put
// a name server that never answers. Inside it a test may also point a host
// name at an address of its own and trust a certificate authority of its own
// alone. The machine's own settings never change. Needs root, and must run
// before any thread starts.
namespace PrivateResolver
{
    void enter();

    // The name server's address in that resolv.conf.
    const std::string& getNameServerAddress();

    // Another loopback address of this process's own, for a site of its own.
    const std::string& getSiteAddress();

    // Empty once entered; otherwise why it could not be.
    const std::string& whyUnavailable();

    // Once entered: /etc/hosts names only hostName, at address (and localhost).
    // Empty when done, otherwise what failed.
    std::string pointNameAt (const std::string& hostName, const std::string& address);

    // Once entered: the system's certificate folder holds only this
    // authority's certificate (PEM). Empty when done, otherwise what failed.
    std::string trustOnly (const std::string& authorityPem);
}
