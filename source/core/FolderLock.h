#pragma once

#include <juce_core/juce_core.h>

#include <chrono>

// The lock that every copy of the plug-in, in this process or another, takes
// on the settings folder before it changes a file there, so that one copy's
// read-change-write of the bank never overlaps another's. An advisory lock
// (flock) on a lock file that stays in the folder for good; each FolderLock
// opens the file itself, so two copies in one process exclude each other too.
//
// Never on the audio thread: it may wait, up to a bound.
class FolderLock
{
public:
    // Long enough for a few other copies to write the bank one after the
    // other on a slow disk; short enough that a copy that hangs while it holds
    // the lock cannot freeze this one.
    static constexpr std::chrono::milliseconds defaultWait { 5000 };

    // The lock file's name in the folder.
    static constexpr const char* fileName = ".ZK417.lock";

    // Takes the lock on the folder (made when missing), waiting at most maxWait.
    explicit FolderLock (const juce::File& folder, std::chrono::milliseconds maxWait = defaultWait);
    ~FolderLock();

    // Held: no other copy holds it until this one goes.
    bool isHeld() const noexcept { return fd >= 0 && ! busy; }

    // Another copy held it for the whole wait. (When the folder cannot have
    // a lock file or its file system cannot lock, it is neither held nor
    // busy: the work goes on without it.)
    bool isBusy() const noexcept { return busy; }

    FolderLock (const FolderLock&) = delete;
    FolderLock& operator= (const FolderLock&) = delete;

private:
    int fd = -1;
    bool busy = false;
};
