#include "PrivateResolver.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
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
    // side never share a name server.
    const std::string& nameServerAddress()
    {
        static const std::string address = []
        {
            const auto pid = (unsigned) ::getpid();
            return "127.53." + std::to_string ((pid >> 8) % 250 + 1) + "." + std::to_string (pid % 250 + 1);
        }();

        return address;
    }

    std::string failed (const char* what)
    {
        return std::string (what) + " failed: " + std::strerror (errno);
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

        char path[] = "/tmp/zk417-resolv-XXXXXX";
        const int fd = ::mkstemp (path);

        if (fd < 0)
            return failed ("mkstemp");

        const auto text = "nameserver " + nameServerAddress() + "\n";
        const bool written = ::write (fd, text.data(), text.size()) == (ssize_t) text.size();
        ::close (fd);

        const bool mounted = written && ::mount (path, "/etc/resolv.conf", nullptr, MS_BIND, nullptr) == 0;
        const auto result = mounted ? std::string() : failed ("mounting over /etc/resolv.conf");

        // The mount keeps the file's contents.
        ::unlink (path);
        return result;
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

const std::string& PrivateResolver::whyUnavailable()
{
    return reason();
}
