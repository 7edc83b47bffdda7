#pragma once

#include "FolderLock.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

// Another program that holds a folder's lock and does not let go, as a copy
// stopped in a debugger or in a frozen host does: a child process that takes
// the lock and stops itself (SIGSTOP). Killed when this goes.
class StoppedLockHolder
{
public:
    explicit StoppedLockHolder (const juce::File& folder)
    {
        pid = ::fork();

        if (pid == 0)
        {
            const FolderLock lock (folder, std::chrono::milliseconds (0));
            ::raise (lock.isHeld() ? SIGSTOP : SIGKILL);
            ::_exit (0);
        }

        int status = 0;
        holding = pid > 0 && ::waitpid (pid, &status, WUNTRACED) == pid && WIFSTOPPED (status);
    }

    ~StoppedLockHolder()
    {
        if (pid > 0)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
        }
    }

    // It took the lock and stopped.
    bool isHolding() const noexcept { return holding; }

    StoppedLockHolder (const StoppedLockHolder&) = delete;
    StoppedLockHolder& operator= (const StoppedLockHolder&) = delete;

private:
    pid_t pid = -1;
    bool holding = false;
};
