#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>

class FolderLockWaits;

// The lock that every copy of the plug-in, in this process or another, takes
// on the settings folder before it changes a file there, so that one copy's
// read-change-write never overlaps another's. An advisory lock (flock) on the
// folder itself: whatever lies in the folder, every copy locks the same
// object. Each FolderLock opens the folder itself, so two copies in one
// process exclude each other too. Where the file system cannot lock a
// folder, the regular file ".ZK417.lock" in it is locked instead (every copy
// on that file system does the same).
//
// A writer changes the folder's files only while isHeld(); otherwise its
// write fails and is reported. Never on the audio thread: it may wait, up to
// a bound.
class FolderLock
{
public:
    // A store waits no longer than this for a copy that holds the lock.
    static constexpr std::chrono::milliseconds defaultWait { 2000 };

    // The lock file's name, used only where folders cannot be locked.
    static constexpr const char* fileName = ".ZK417.lock";

    // Takes the lock on the folder (made when missing), waiting at most maxWait.
    explicit FolderLock (const juce::File& folder, std::chrono::milliseconds maxWait = defaultWait);

    // Waits as long as waits tells, and tells it how that went.
    FolderLock (const juce::File& folder, FolderLockWaits& waits);
    ~FolderLock();

    // Held: no other copy holds it until this one goes.
    bool isHeld() const noexcept { return fd >= 0; }

    // Another copy held it for the whole wait. (When there is no folder, no
    // descriptor is free or nothing there can be locked, it is neither held
    // nor busy.)
    bool isBusy() const noexcept { return busy; }

    FolderLock (const FolderLock&) = delete;
    FolderLock& operator= (const FolderLock&) = delete;

private:
    int fd = -1;
    bool busy = false;
};

// How long one copy waits for the lock. A wait that ran out means another
// program holds it and does not let go (stopped in a debugger, a frozen
// host): the waits that follow soon after take no longer than the time since
// then, so that closing a copy (the editor's write, then the processor's)
// waits for it no more than defaultWait in all.
class FolderLockWaits
{
public:
    std::chrono::milliseconds next() const;
    void noteResult (const FolderLock& lock);

private:
    // When the last wait ran out, in milliseconds of a steady clock; 0 for never.
    std::atomic<juce::int64> lastRanOutMs { 0 };
};
