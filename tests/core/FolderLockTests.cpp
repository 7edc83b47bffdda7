// The lock every copy of the plug-in takes on the settings folder before it
// changes a file there.

#include "FolderLock.h"
#include "../support/ChildProcesses.h"
#include "../support/ScratchSettings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

using namespace ScratchSettings;
using namespace std::chrono_literals;

namespace
{
    using FolderLocks = Fixture;

    bool takenWithin (std::chrono::milliseconds wait)
    {
        return FolderLock (folder(), wait).isHeld();
    }
}

// Two copies in one process each open the lock file, so they exclude each
// other as copies in two processes do.
TEST_F (FolderLocks, OneHolderAtATimeInThisProcessAndOthers)
{
    {
        const FolderLock held (folder());
        ASSERT_TRUE (held.isHeld());
        EXPECT_TRUE (folder().getChildFile (FolderLock::fileName).existsAsFile());

        const FolderLock second (folder(), 30ms);
        EXPECT_FALSE (second.isHeld());
        EXPECT_TRUE (second.isBusy());

        // Another program waits for it too.
        EXPECT_TRUE (ChildProcesses::run (1, [] (int, const ChildProcesses::StartTogether&) { return ! takenWithin (30ms); }));
    }

    EXPECT_TRUE (takenWithin (30ms)) << "free once its holder is gone";

    // Waiting takes it as soon as the holder lets go.
    auto held = std::make_unique<FolderLock> (folder());
    auto waiter = std::async (std::launch::async, [] { return takenWithin (5000ms); });
    std::this_thread::sleep_for (50ms);
    held.reset();
    EXPECT_TRUE (waiter.get());
}

// Where there can be no lock file, nothing waits: the work goes on without
// it (and a write there fails on its own).
TEST_F (FolderLocks, NoLockWhereThereCanBeNoLockFile)
{
    writeBytes (folder(), "a file where the folder should be");

    const auto start = std::chrono::steady_clock::now();
    const FolderLock lock (folder(), 5000ms);

    EXPECT_FALSE (lock.isHeld());
    EXPECT_FALSE (lock.isBusy());
    EXPECT_LT (std::chrono::steady_clock::now() - start, 1000ms);
    folder().deleteFile();
}
