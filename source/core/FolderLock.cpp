#include "FolderLock.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
    int openLockFile (const juce::File& folder)
    {
        if (folder == juce::File())
            return -1;

        folder.createDirectory();
        const auto path = folder.getChildFile (FolderLock::fileName).getFullPathName();

        // O_NONBLOCK: a FIFO at the name must not stop the caller in open().
        constexpr int flags = O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
        auto fd = ::open (path.toRawUTF8(), O_RDWR | flags, 0644);

        // A lock file that cannot be written can still be locked.
        if (fd < 0 && (errno == EACCES || errno == EROFS))
            fd = ::open (path.toRawUTF8(), O_RDONLY | flags, 0644);

        struct stat info;

        if (fd >= 0 && (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode)))
        {
            ::close (fd);
            return -1;
        }

        return fd;
    }
}

FolderLock::FolderLock (const juce::File& folder, std::chrono::milliseconds maxWait)
    : fd (openLockFile (folder))
{
    if (fd < 0)
        return;

    const auto deadline = std::chrono::steady_clock::now() + maxWait;
    // Holders keep it for a few milliseconds: short pauses at first.
    auto pause = std::chrono::microseconds (100);

    for (;;)
    {
        if (::flock (fd, LOCK_EX | LOCK_NB) == 0)
            return;

        if (errno == EINTR)
            continue;

        if (errno != EWOULDBLOCK)
            break; // no locks on this file system

        if (std::chrono::steady_clock::now() >= deadline)
        {
            busy = true;
            break;
        }

        std::this_thread::sleep_for (pause);
        pause = std::min (pause * 2, std::chrono::microseconds (2000));
    }

    ::close (fd);
    fd = -1;
}

FolderLock::~FolderLock()
{
    if (fd >= 0)
        ::close (fd); // releases the lock
}
