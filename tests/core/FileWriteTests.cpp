// How the plug-in writes its files: a read-only file is not replaced, what a
// killed writer leaves is cleared away (but never what a living writer still
// writes), and keeping a file aside never deletes a file another copy put there.

#include "BinaryFile.h"
#include "PluginProcessor.h"
#include "UnusableFile.h"
#include "UpdateCheck.h"
#include "../support/ChildProcesses.h"
#include "../support/ScratchSettings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstddef>
#include <functional>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <random>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <ucontext.h>
#include <unistd.h>

using namespace ScratchSettings;

namespace
{
    void writeTodaysStamp()
    {
        writeBytes (file ("tmp.bin"), UpdateCheck::getTodayText().toStdString());
    }

    mode_t modeOf (const juce::File& f)
    {
        struct stat info;
        return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & 07777) : 0;
    }

    // The writers' hidden temporaries: ".<name>-<hex>.tmp".
    // True when a writer holds the temporary: only then may nobody take it.
    // (Between its creation and its lock, a cleaner may take it, and the
    // writer then starts again under another name.)
    bool isHeldByItsWriter (const juce::String& name)
    {
        const auto fd = ::open (folder().getChildFile (name).getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);

        if (fd < 0)
            return false;

        const bool held = ::flock (fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close (fd);
        return held;
    }

    juce::StringArray temporaries()
    {
        juce::StringArray names;

        for (const auto& name : childNames())
            if (name.startsWithChar ('.') && name.endsWith (".tmp")
                && name.upToLastOccurrenceOf (".tmp", false, false).fromLastOccurrenceOf ("-", false, false)
                       .containsOnly ("0123456789abcdef"))
                names.add (name);

        return names;
    }

    using FileWrites = Fixture;
}

//==============================================================================
// A bank file made read-only (chmod 444) was replaced on WRITE and became
// 644, while "Program stored." showed. The mode is respected now, also for
// root, and the write says it failed.
TEST_F (FileWrites, AFileWhoseModeForbidsWritingIsNotReplaced)
{
    writeTodaysStamp();
    { Zk417_ex9AudioProcessor first; } // writes the bank, the settings and the map

    Zk417_ex9AudioProcessor processor;
    const auto exported = file ("Exported.ZK417Program");
    ASSERT_TRUE (processor.exportProgram (exported.getFullPathName()));

    // Each write changes what it writes.
    const struct { const char* name; std::function<bool()> write; } cases[] = {
        { "ZK417_DefaultBank.ZK417Bank", [&] { return processor.storeProgram (3, "Stored"); } },
        { "Settings.xml",                [&] { processor.globalSettings[outputLevelSetting] = (processor.globalSettings[outputLevelSetting] + 1) % 5;
                                               return processor.saveSettings(); } },
        { "MidiMap.xml",                 [&] { processor.midiMap[0].cc = 7; return processor.saveMidiMap (processor.midiMapPath); } },
        { "Exported.ZK417Program",       [&] { return processor.exportProgram (exported.getFullPathName()); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto target = file (c.name);

        for (const mode_t mode : { mode_t (0444), mode_t (0400) })
        {
            const auto before = readBytes (target);
            ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), mode), 0);

            EXPECT_FALSE (c.write());
            EXPECT_EQ (modeOf (target), mode);
            EXPECT_TRUE (readBytes (target) == before);
        }

        for (const mode_t mode : { mode_t (0644), mode_t (0200) })
        {
            ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), mode), 0);
            EXPECT_TRUE (c.write()) << mode;
        }
    }

    EXPECT_TRUE (temporaries().isEmpty());
}

//==============================================================================
namespace
{
    const std::vector<char> bankSizedData (857088, 'b');

    // Programs writing the file over and over, each killed at some moment;
    // at least the given number of them, and until one left its temporary.
    void killWritersOnTheWay (const juce::File& target, int times)
    {
        std::mt19937 random (29);

        for (int i = 0; i < times || (temporaries().isEmpty() && i < 20 * times); ++i)
        {
            const auto pid = ::fork();

            if (pid == 0)
                for (;;)
                    BinaryFile::replace (target, bankSizedData.data(), bankSizedData.size());

            std::this_thread::sleep_for (std::chrono::microseconds (2000 + random() % 8000));
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
        }
    }
}

// A copy killed while writing left its hidden temporary (up to 857 KB) for
// good: 17 of them after 20 kills. The next start or write removes them.
TEST_F (FileWrites, WhatKilledWritersLeftIsRemovedByTheNextStartOrWrite)
{
    const auto target = file ("ZK417_DefaultBank.ZK417Bank");

    const struct { const char* what; std::function<void()> next; } cases[] = {
        { "a start", [] { Zk417_ex9AudioProcessor processor; } },
        { "a write", [&] { ASSERT_TRUE (BinaryFile::replace (target, "x", 1)); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        folder().deleteRecursively();
        writeTodaysStamp();
        killWritersOnTheWay (target, 20);
        ASSERT_FALSE (temporaries().isEmpty()) << "no writer was killed while writing";

        c.next();
        EXPECT_TRUE (temporaries().isEmpty()) << temporaries().joinIntoString (", ");
    }
}

// The clearing must never take the temporary of a writer that is still at
// work: its write would then fail. A writer stopped in the middle of its
// write (SIGSTOP) keeps its temporary through other writes and starts, and
// every one of its writes succeeds.
TEST_F (FileWrites, ATemporaryStillBeingWrittenIsLeftToItsWriter)
{
    writeTodaysStamp();
    const auto target = file ("Export.ZK417Bank");
    const auto stop = file ("stop");
    const std::vector<char> large (8 * 1024 * 1024, 'l');

    const auto writer = ::fork();

    if (writer == 0)
    {
        bool allWritten = true;

        while (! stop.exists())
            allWritten = BinaryFile::replace (target, large.data(), large.size()) && allWritten;

        ::_exit (allWritten ? 0 : 1);
    }

    for (int round = 0; round < 3; ++round)
    {
        // Stopped while its temporary is there.
        for (int attempt = 0; attempt < 1000; ++attempt)
        {
            ::kill (writer, SIGSTOP);
            ::waitpid (writer, nullptr, WUNTRACED);

            const auto found = temporaries();

            if (found.size() == 1 && isHeldByItsWriter (found[0]))
                break;

            ::kill (writer, SIGCONT);
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        const auto during = temporaries();
        ASSERT_EQ (during.size(), 1);

        EXPECT_TRUE (BinaryFile::replace (target, "other", 5));
        EXPECT_EQ (temporaries(), during) << "after the write, round " << round;
        { Zk417_ex9AudioProcessor processor; }
        EXPECT_EQ (temporaries(), during) << "after the start, round " << round;

        ::kill (writer, SIGCONT);
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    ASSERT_TRUE (stop.create().wasOk());
    int status = 0;
    ::waitpid (writer, &status, 0);
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << "a write of the stopped writer failed";
}

//==============================================================================
#if defined (__x86_64__)
namespace
{
    // Where rename cannot be told not to replace (some network and FUSE file
    // systems), a file is moved by a hard link and the removal of its old
    // name. Here another copy puts its new file at the old name exactly
    // between the two: every unlink() stops first and lets that copy write.
    juce::File* racedName = nullptr;
    bool raceDone = false;

    void writeAsAnotherCopy (int, siginfo_t*, void* context)
    {
        auto& registers = static_cast<ucontext_t*> (context)->uc_mcontext.gregs;

        if (! raceDone)
        {
            raceDone = true;
            BinaryFile::replace (*racedName, "another copy's", 14);
        }

        // The unlink itself, through a call the filter lets pass.
        const auto* path = reinterpret_cast<const char*> (registers[REG_RDI]);
        registers[REG_RAX] = ::syscall (SYS_unlinkat, AT_FDCWD, path, 0) == 0 ? 0 : -errno;
    }

    bool filterRenamesAndUnlinks()
    {
        struct sigaction action {};
        action.sa_sigaction = &writeAsAnotherCopy;
        action.sa_flags = SA_SIGINFO;

        if (::sigaction (SIGSYS, &action, nullptr) != 0)
            return false;

        sock_filter filter[] = {
            BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, arch)),
            BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
            BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, nr)),
            BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, SYS_unlink, 0, 1),
            BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_TRAP),
            BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat2, 0, 2),
            BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, args[4])),
            BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, 0, 0, 1),
            BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EINVAL & SECCOMP_RET_DATA)),
        };
        sock_fprog program { (unsigned short) std::size (filter), filter };

        return ::prctl (PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
                && ::prctl (PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
    }
}

// The link-and-unlink way removed the old name whatever was there by then,
// so another copy's new file was deleted.
TEST_F (FileWrites, MovingByLinkNeverDeletesAFileAnotherCopyPutThere)
{
    const auto target = file ("Settings.xml");
    writeBytes (target, "refused");

    EXPECT_TRUE (ChildProcesses::run (1, [&target] (int, const ChildProcesses::StartTogether&)
    {
        juce::File name (target);
        racedName = &name;

        if (! filterRenamesAndUnlinks())
            return false;

        const auto refused = BinaryFile::readStart (target, 100).identity;
        return UnusableFile::keepAside (target, refused);
    }));

    EXPECT_EQ (readBytes (UnusableFile::keptName (target, 1)), "refused");
    EXPECT_EQ (readBytes (target), "another copy's");
    EXPECT_EQ (childNames(), juce::StringArray ({ "Settings.unusable-1.xml", "Settings.xml" }));
}
#endif
