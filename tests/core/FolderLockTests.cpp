// The lock every copy of the plug-in takes on the settings folder before it
// changes a file there.

#include "FolderLock.h"
#include "PluginProcessor.h"
#include "../support/ChildProcesses.h"
#include "../support/ScratchSettings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <future>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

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
        EXPECT_FALSE (folder().getChildFile (FolderLock::fileName).exists()) << "the folder itself is locked";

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

// Where there can be no folder, nothing waits, and nothing is held: the
// writes there fail.
TEST_F (FolderLocks, NoLockWhereThereCanBeNoFolder)
{
    writeBytes (folder(), "a file where the folder should be");

    const auto start = std::chrono::steady_clock::now();
    const FolderLock lock (folder(), 5000ms);

    EXPECT_FALSE (lock.isHeld());
    EXPECT_FALSE (lock.isBusy());
    EXPECT_LT (std::chrono::steady_clock::now() - start, 1000ms);
    folder().deleteFile();
}

//==============================================================================
namespace
{
    // What may lie at the lock file's name: none of it may leave a copy
    // without the lock, or let two copies hold it at once.
    struct LockFileCase
    {
        const char* what;
        std::function<void (const juce::File& lockFile)> make;
    };

    const LockFileCase lockFileCases[] = {
        { "a folder",    [] (const juce::File& f) { f.createDirectory(); } },
        { "a FIFO",      [] (const juce::File& f) { ::mkfifo (f.getFullPathName().toRawUTF8(), 0644); } },
        { "a link to a file elsewhere", [] (const juce::File& f)
          {
              const auto elsewhere = f.getParentDirectory().getSiblingFile ("elsewhere.lock");
              elsewhere.replaceWithText ("");
              ::symlink (elsewhere.getFullPathName().toRawUTF8(), f.getFullPathName().toRawUTF8());
          } },
        { "a dangling link", [] (const juce::File& f) { ::symlink ("/nonexistent/zk417.lock", f.getFullPathName().toRawUTF8()); } },
        // The copies below run as another user (nobody) when the tests run as root.
        { "another user's unreadable file", [] (const juce::File& f)
          {
              f.replaceWithText ("");
              ::chmod (f.getFullPathName().toRawUTF8(), 0);
          } },
    };

    // A folder every user may reach, for copies that run as another user.
    struct SharedFolder
    {
        SharedFolder()
        {
            char pattern[] = "/tmp/zk417-lock-XXXXXX";

            if (::mkdtemp (pattern) != nullptr)
            {
                parent = juce::File (pattern);
                ::chmod (pattern, 0777);
            }
        }

        ~SharedFolder() { parent.deleteRecursively(); }

        juce::File folder() const { return parent.getChildFile ("folder"); }

        juce::File parent;
    };

    // In a child: gives up root, as a copy of another user's would run.
    bool runAsAnotherUser()
    {
        return ::geteuid() != 0 || (::setgid (65534) == 0 && ::setuid (65534) == 0);
    }
}

// With .ZK417.lock a folder, a FIFO, a link or another user's unreadable
// file, no copy held the lock, and copies changed the files at once without
// saying so. The lock is the folder's now: every copy takes the same one.
TEST (FolderLockObjects, EveryCopyTakesTheSameLockWhateverLiesAtTheLockFile)
{
    for (const auto& c : lockFileCases)
    {
        SCOPED_TRACE (c.what);
        const SharedFolder shared;
        const auto folder = shared.folder();
        ASSERT_TRUE (folder.createDirectory().wasOk());
        ::chmod (folder.getFullPathName().toRawUTF8(), 0777);
        c.make (folder.getChildFile (FolderLock::fileName));

        // Copies in this process.
        {
            const FolderLock first (folder, std::chrono::milliseconds (0));
            EXPECT_TRUE (first.isHeld());

            const FolderLock second (folder, std::chrono::milliseconds (30));
            EXPECT_FALSE (second.isHeld());
            EXPECT_TRUE (second.isBusy());
        }

        // Copies in two programs of another user: one holds it, the other
        // finds it busy, then takes it once the first lets go.
        EXPECT_TRUE (ChildProcesses::run (2, [&folder] (int index, const ChildProcesses::StartTogether& startTogether)
        {
            if (! runAsAnotherUser())
                return false;

            bool right = true;
            auto lock = std::make_unique<FolderLock> (folder, std::chrono::milliseconds (0));

            if (index == 0)
                right = lock->isHeld();
            else
                lock.reset();

            startTogether();

            if (index == 1)
            {
                const FolderLock meanwhile (folder, std::chrono::milliseconds (30));
                right = ! meanwhile.isHeld() && meanwhile.isBusy();
            }

            startTogether();
            lock.reset();
            startTogether();

            if (index == 1)
                right = right && FolderLock (folder, std::chrono::milliseconds (0)).isHeld();

            return right;
        }));
    }
}

// The stores of several programs at once were lost when the lock file was
// unusable (14-26 of 32-60): each program is kept now.
TEST_F (FolderLocks, StoresAtOnceAreAllKeptWhateverLiesAtTheLockFile)
{
    constexpr int programs = 4, storesEach = 6;

    for (const auto& c : lockFileCases)
    {
        SCOPED_TRACE (c.what);
        folder().deleteRecursively();
        ASSERT_TRUE (folder().createDirectory().wasOk());
        c.make (folder().getChildFile (FolderLock::fileName));

        {
            Zk417_ex9AudioProcessor first; // the bank file is there before the stores start
        }

        EXPECT_TRUE (ChildProcesses::run (programs, [] (int index, const ChildProcesses::StartTogether& startTogether)
        {
            Zk417_ex9AudioProcessor processor;
            bool allStored = true;
            startTogether();

            for (int i = 0; i < storesEach; ++i)
            {
                const int number = 20 + index * storesEach + i;
                allStored = processor.storeProgram (number, "Stored " + juce::String (number)) && allStored;
            }

            return allStored;
        }));

        Zk417_ex9AudioProcessor after;
        const auto names = after.getStoredProgramNames();

        for (int number = 20; number < 20 + programs * storesEach; ++number)
            EXPECT_EQ (names[(size_t) number], "Stored " + juce::String (number));
    }

    folder().getSiblingFile ("elsewhere.lock").deleteFile();
}
