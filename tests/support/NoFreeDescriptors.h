#pragma once

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

// While it lives, this process has no free file descriptor, as a big session
// near its limit has: every open() fails with EMFILE. The limit is lowered
// to just above the descriptors in use, then filled.
class NoFreeDescriptors
{
public:
    NoFreeDescriptors()
    {
        ::getrlimit (RLIMIT_NOFILE, &previous);

        rlimit lowered = previous;
        lowered.rlim_cur = (rlim_t) highestOpenDescriptor() + 1 + spare;

        if (lowered.rlim_cur < previous.rlim_cur)
            ::setrlimit (RLIMIT_NOFILE, &lowered);

        for (;;)
        {
            const auto fd = ::fcntl (0, F_DUPFD_CLOEXEC, 0);

            if (fd < 0)
                break;

            taken.push_back (fd);
        }
    }

    ~NoFreeDescriptors()
    {
        for (const auto fd : taken)
            ::close (fd);

        ::setrlimit (RLIMIT_NOFILE, &previous);
    }

    // Some were free and are taken now: the table is full.
    bool isFull() const
    {
        const auto fd = ::dup (0);

        if (fd >= 0)
            ::close (fd);

        return ! taken.empty() && fd < 0;
    }

    NoFreeDescriptors (const NoFreeDescriptors&) = delete;
    NoFreeDescriptors& operator= (const NoFreeDescriptors&) = delete;

private:
    static constexpr int spare = 16;

    static int highestOpenDescriptor()
    {
        int highest = 2;

        if (auto* folder = ::opendir ("/proc/self/fd"))
        {
            while (const auto* entry = ::readdir (folder))
                highest = std::max (highest, std::atoi (entry->d_name));

            ::closedir (folder);
        }

        return highest;
    }

    rlimit previous {};
    std::vector<int> taken;
};
