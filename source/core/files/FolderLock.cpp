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
    using Clock = std::chrono::steady_clock;

    enum class Attempt { taken, busy, cannotLock };

    // Tries the lock until the deadline. Holders keep it for a few
    // milliseconds: short pauses at first.
    Attempt lockBefore (int fd, Clock::time_point deadline)
    {
        auto pause = std::chrono::microseconds (100);

        for (;;)
        {
            if (::flock (fd, LOCK_EX | LOCK_NB) == 0)
                return Attempt::taken;

            if (errno == EINTR)
                continue;

            if (errno != EWOULDBLOCK)
                return Attempt::cannotLock;

            if (Clock::now() >= deadline)
                return Attempt::busy;

            std::this_thread::sleep_for (pause);
            pause = std::min (pause * 2, std::chrono::microseconds (2000));
        }
    }

    int openFolder (const juce::File& folder)
    {
        return ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }

    // Only where the folder itself cannot be locked (network file systems
    // lock only what is open for writing). Nothing but a regular file is used.
    int openLockFile (const juce::File& folder)
    {
        const auto path = folder.getChildFile (FolderLock::fileName).getFullPathName();

        // O_NONBLOCK: a FIFO at the name must not stop the caller in open().
        const auto fd = ::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0644);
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
{
    if (folder == juce::File())
        return;

    folder.createDirectory();
    const auto deadline = Clock::now() + maxWait;

    for (auto* openCandidate : { &openFolder, &openLockFile })
    {
        const auto candidate = openCandidate (folder);

        if (candidate < 0)
            return;

        const auto attempt = lockBefore (candidate, deadline);

        if (attempt == Attempt::taken)
        {
            fd = candidate;
            return;
        }

        ::close (candidate);

        if (attempt == Attempt::busy)
        {
            busy = true;
            return;
        }
    }
}

FolderLock::FolderLock (const juce::File& folder, FolderLockWaits& waits)
    : FolderLock (folder, waits.next())
{
    waits.noteResult (*this);
}

FolderLock::~FolderLock()
{
    if (fd >= 0)
        ::close (fd); // releases the lock
}

//==============================================================================
namespace
{
    juce::int64 steadyMs()
    {
        // Never 0, which stands for "never ran out".
        return std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now().time_since_epoch()).count() + 1;
    }
}

std::chrono::milliseconds FolderLockWaits::next() const
{
    const auto ranOut = lastRanOutMs.load();

    if (ranOut == 0)
        return FolderLock::defaultWait;

    const auto since = std::chrono::milliseconds (std::max<juce::int64> (0, steadyMs() - ranOut));
    return std::min (since, FolderLock::defaultWait);
}

void FolderLockWaits::noteResult (const FolderLock& lock)
{
    if (lock.isBusy())
        lastRanOutMs = steadyMs();
    else if (lock.isHeld())
        lastRanOutMs = 0;
}
