#include "PrivateResolver.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace
{
    std::string& reason()
    {
        static std::string text ("not tried");
        return text;
    }

    // One address for each process, so that test processes running side by
    // side never share a name server or a site.
    std::string addressOfThisProcess (int network)
    {
        const auto pid = (unsigned) ::getpid();
        return "127." + std::to_string (network) + "." + std::to_string ((pid >> 8) % 250 + 1) + "." + std::to_string (pid % 250 + 1);
    }

    const std::string& nameServerAddress()
    {
        static const std::string address = addressOfThisProcess (53);
        return address;
    }

    std::string failed (const char* what)
    {
        return std::string (what) + " failed: " + std::strerror (errno);
    }

    // Puts a file holding text over target, seen in this namespace only.
    std::string mountFileOver (const char* target, const std::string& text)
    {
        char path[] = "/tmp/zk417-mount-XXXXXX";
        const int fd = ::mkstemp (path);

        if (fd < 0)
            return failed ("mkstemp");

        const bool written = ::write (fd, text.data(), text.size()) == (ssize_t) text.size();
        ::close (fd);

        const bool mounted = written && ::mount (path, target, nullptr, MS_BIND, nullptr) == 0;
        const auto result = mounted ? std::string() : failed ((std::string ("mounting over ") + target).c_str());

        // The mount keeps the file's contents.
        ::unlink (path);
        return result;
    }

    std::string tryToEnter()
    {
        if (::geteuid() != 0)
            return "it needs root";

        // Our mounts from here on are seen by this process only, and go with it.
        if (::unshare (CLONE_NEWNS) != 0)
            return failed ("unshare (CLONE_NEWNS)");

        if (::mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return failed ("making the mounts private");

        return mountFileOver ("/etc/resolv.conf", "nameserver " + nameServerAddress() + "\n");
    }
}

void PrivateResolver::enter()
{
    reason() = tryToEnter();
}

const std::string& PrivateResolver::getNameServerAddress()
{
    return nameServerAddress();
}

const std::string& PrivateResolver::getSiteAddress()
{
    static const std::string address = addressOfThisProcess (44);
    return address;
}

std::string PrivateResolver::pointNameAt (const std::string& hostName, const std::string& address)
{
    if (! reason().empty())
        return reason();

    return mountFileOver ("/etc/hosts", "127.0.0.1 localhost\n" + address + " " + hostName + "\n");
}

std::string PrivateResolver::trustOnly (const std::string& authorityPem)
{
    if (! reason().empty())
        return reason();

    // A folder in memory, gone with the namespace.
    if (::mount ("tmpfs", "/etc/ssl/certs", "tmpfs", 0, "size=1m") != 0)
        return failed ("mounting a folder over /etc/ssl/certs");

    const int fd = ::open ("/etc/ssl/certs/authority.pem", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const bool written = fd >= 0 && ::write (fd, authorityPem.data(), authorityPem.size()) == (ssize_t) authorityPem.size();

    if (fd >= 0)
        ::close (fd);

    return written ? std::string() : failed ("writing the authority's certificate");
}

const std::string& PrivateResolver::whyUnavailable()
{
    return reason();
}
