// The default bank file that every copy shares, when it breaks: deleted or
// damaged by a sync tool, unreadable for want of a file descriptor, or locked
// by another program that stopped. The programs the running copies hold are
// never lost, and nothing the user had is overwritten.

#include "BinaryFile.h"
#include "FolderLock.h"
#include "UnusableFile.h"
#include "../support/ChildProcesses.h"
#include "../support/NoFreeDescriptors.h"
#include "../support/SharedBankSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <memory>

using namespace ProgramTestSupport;
using namespace ScratchSettings;
using namespace SharedBankSupport;

namespace P = ParameterIndex;

namespace
{
    using BankFileLoss = SharedBankSupport::Fixture;

    juce::File keptBank (int number)
    {
        return UnusableFile::keptName (bankFile(), number);
    }

    // A copy of the plug-in that has been running, holding programs that
    // were stored in it.
    std::unique_ptr<Zk417_ex9AudioProcessor> runningCopyWith (int number, const juce::String& name, int intensity)
    {
        auto copy = std::make_unique<Zk417_ex9AudioProcessor>();
        EXPECT_TRUE (storeMarked (*copy, number, name, intensity));
        return copy;
    }

    int intensityOf (Zk417_ex9AudioProcessor& processor, int number)
    {
        processor.setCurrentProgram (number);
        return liveValues (processor)[P::intensity];
    }
}

//==============================================================================
// A new copy that finds no usable file writes the factory bank in its place.
// The copies already running took it up and lost the programs only they held
// (everywhere, once one of them wrote). Now they keep them and write them
// back, and the new copy takes them up; with no new copy, the running ones
// put the bank back themselves. A damaged file is kept aside first.
TEST_F (BankFileLoss, RunningCopiesKeepTheirProgramsAndWriteThemBack)
{
    const juce::String held ("Held by the running copies");

    for (const auto& loss : losses())
    {
        for (const bool newCopyStarts : { true, false })
        {
            SCOPED_TRACE (juce::String (loss.what) + (newCopyStarts ? ", then a new copy starts" : ", no new copy"));
            folder().deleteRecursively();
            writeTodaysStamp();

            auto first = runningCopyWith (3, held, 33);
            Zk417_ex9AudioProcessor second;
            ASSERT_EQ (second.getStoredProgramNames()[3], held);

            const auto left = inflict (loss);
            std::unique_ptr<Zk417_ex9AudioProcessor> newCopy;

            if (newCopyStarts)
            {
                newCopy = std::make_unique<Zk417_ex9AudioProcessor>();
                ASSERT_EQ (nameInFile (3), "Just springs") << "the new copy found no usable file";
            }

            EXPECT_EQ (first->getStoredProgramNames()[3], held);
            EXPECT_EQ (second.getStoredProgramNames()[3], held);

            // The watches write the bank back, within about a second.
            EXPECT_TRUE (runMessagesUntil ([&] { return nameInFile (3) == held; }));

            if (newCopy != nullptr)
            {
                EXPECT_EQ (newCopy->getStoredProgramNames()[3], held);
                EXPECT_EQ (intensityOf (*newCopy, 3), 33);
            }

            Zk417_ex9AudioProcessor later;
            EXPECT_EQ (intensityOf (later, 3), 33);
            EXPECT_FALSE (first->hasBankChangesNotSaved());

            if (! loss.deleted)
            {
                EXPECT_TRUE (readBytes (keptBank (1)) == left) << "the damaged file is kept";
            }

            EXPECT_FALSE (keptBank (loss.deleted ? 1 : 2).exists());
        }
    }
}

// What may come between the loss and the write back: a store into the
// factory bank that a new copy wrote (by the new copy or by the running
// one), or a store by the running copy before any new copy starts. Each
// program stored is kept, and so is each one the running copy held.
TEST_F (BankFileLoss, StoresAfterTheLossKeepEveryProgram)
{
    const struct { const char* what; bool newCopyFirst; bool newCopyStores; } cases[] = {
        { "the new copy stores into the factory bank it wrote", true, true },
        { "the running copy stores into the factory bank the new copy wrote", true, false },
        { "the running copy stores before a new copy starts", false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        folder().deleteRecursively();
        writeTodaysStamp();

        auto running = runningCopyWith (3, "Held by the running copy", 33);
        bankFile().deleteFile();
        std::unique_ptr<Zk417_ex9AudioProcessor> newCopy;

        if (c.newCopyFirst)
            newCopy = std::make_unique<Zk417_ex9AudioProcessor>();

        ASSERT_TRUE (storeMarked (c.newCopyStores ? *newCopy : *running, 5, "Stored after the loss", 55));

        if (newCopy == nullptr)
            newCopy = std::make_unique<Zk417_ex9AudioProcessor>();

        const auto names = running->getStoredProgramNames();
        EXPECT_EQ (names[3], "Held by the running copy");
        EXPECT_EQ (names[5], "Stored after the loss");

        EXPECT_TRUE (runMessagesUntil ([] { return nameInFile (3) == "Held by the running copy"; }));
        EXPECT_EQ (nameInFile (5), "Stored after the loss");
        EXPECT_EQ (newCopy->getStoredProgramNames()[3], "Held by the running copy");
        EXPECT_EQ (intensityOf (*newCopy, 5), 55);
    }
}

// Separate programs: two have been running with programs of their own when
// the file is deleted and a third starts. Their next stores carry their
// programs back, and the third takes them all up.
TEST_F (BankFileLoss, ProgramsRunningWhenTheFileIsDeletedKeepTheirPrograms)
{
    { Zk417_ex9AudioProcessor first; }

    const auto nameFor = [] (int index, int store) { return "Program " + juce::String (index) + " store " + juce::String (store); };

    EXPECT_TRUE (ChildProcesses::run (3, [&] (int index, const ChildProcesses::StartTogether& startTogether)
    {
        bool allGood = true;
        const auto check = [&allGood] (bool ok, const char* what)
        {
            if (! ok)
                std::cerr << what << std::endl;

            allGood = allGood && ok;
        };

        if (index < 2)
        {
            Zk417_ex9AudioProcessor running;
            check (running.storeProgram (10 + index, nameFor (index, 1)), "first store");
            startTogether();   // both stored
            startTogether();   // the file is gone and a new program has started
            check (running.getStoredProgramNames()[(size_t) (10 + index)] == nameFor (index, 1), "kept its program");
            check (running.storeProgram (20 + index, nameFor (index, 2)), "second store");
            startTogether();   // both stored again
            return allGood;
        }

        startTogether();
        bankFile().deleteFile();
        Zk417_ex9AudioProcessor newCopy;
        startTogether();
        startTogether();

        const auto names = newCopy.getStoredProgramNames();

        for (int running = 0; running < 2; ++running)
        {
            check (names[(size_t) (10 + running)] == nameFor (running, 1), "took up a program a running copy held");
            check (names[(size_t) (20 + running)] == nameFor (running, 2), "took up a program a running copy stored");
        }

        return allGood;
    }));
}

//==============================================================================
// A write over a file that cannot be used (cut short, a byte too long,
// garbage) replaced it without keeping it, though records 0-74 of a cut file
// were still good. The store and the whole-bank write keep it aside first.
TEST_F (BankFileLoss, AWriteOverADamagedFileKeepsItAsideFirst)
{
    const struct { const char* what; std::function<bool (Zk417_ex9AudioProcessor&)> write; } writes[] = {
        { "storing a program", [] (Zk417_ex9AudioProcessor& p) { return storeMarked (p, 5, "Stored over the damage", 55); } },
        { "resetting the whole bank", [] (Zk417_ex9AudioProcessor& p) { return p.initBank(); } },
    };

    for (const auto& loss : losses())
    {
        if (loss.deleted)
            continue;

        for (const auto& write : writes)
        {
            SCOPED_TRACE (juce::String (loss.what) + ", " + write.what);
            folder().deleteRecursively();
            writeTodaysStamp();

            auto copy = runningCopyWith (3, "Held", 33);
            const auto left = inflict (loss);

            EXPECT_TRUE (write.write (*copy));

            EXPECT_TRUE (readBytes (keptBank (1)) == left);
            EXPECT_EQ (fileBytes (bankFile()), bankImage (ProgramRecordsProbe (*copy).bank));
        }
    }
}

//==============================================================================
// With no file descriptor free (a big session near its limit), the start
// moved the user's bank aside as unusable and showed the factory bank. A file
// that cannot be opened is no damage: it stays as it is, nothing is written
// over it, and the copy takes it up once it can read it.
TEST_F (BankFileLoss, ABankFileThatCannotBeOpenedIsLeftAsItIs)
{
    {
        Zk417_ex9AudioProcessor user;
        ASSERT_TRUE (storeMarked (user, 3, "The user's", 33));
    }

    const auto before = fileBytes (bankFile());

    // This test is about the bank: the other files are not there to be read.
    file ("Settings.xml").deleteFile();
    file ("MidiMap.xml").deleteFile();

    std::unique_ptr<Zk417_ex9AudioProcessor> copy;

    {
        const NoFreeDescriptors full;
        ASSERT_TRUE (full.isFull());

        copy = std::make_unique<Zk417_ex9AudioProcessor>();

        EXPECT_FALSE (storeMarked (*copy, 5, "Stored while full", 55));
        EXPECT_FALSE (copy->saveBankFile (copy->defaultBankPath)) << "no whole bank over it either";
        EXPECT_TRUE (copy->getBankWriteProblem().contains ("could not be read"));
    }

    EXPECT_EQ (fileBytes (bankFile()), before);
    EXPECT_FALSE (keptBank (1).exists());

    // Once the file can be read, the copy takes it up, and the next write
    // that works carries what waited.
    EXPECT_EQ (copy->getStoredProgramNames()[3], "The user's");
    EXPECT_TRUE (copy->hasBankChangesNotSaved());
    EXPECT_TRUE (storeMarked (*copy, 6, "Stored later", 66));
    EXPECT_EQ (nameInFile (3), "The user's");
    EXPECT_EQ (nameInFile (5), "Stored while full");
    EXPECT_EQ (nameInFile (6), "Stored later");
    EXPECT_FALSE (copy->hasBankChangesNotSaved());
}

//==============================================================================
// Another program holding the lock (a debugger, a frozen host) made every
// start wait 5 s. A start that only reads waits for nothing; one that finds
// no file waits briefly, works from the factory bank and writes nothing.
TEST_F (BankFileLoss, AStartWaitsForNoLockWhenItOnlyReads)
{
    using Clock = std::chrono::steady_clock;

    { Zk417_ex9AudioProcessor first; } // every file in place

    const auto timedStart = [] (std::unique_ptr<Zk417_ex9AudioProcessor>& into)
    {
        const auto started = Clock::now();
        into = std::make_unique<Zk417_ex9AudioProcessor>();
        return std::chrono::duration<double, std::milli> (Clock::now() - started).count();
    };

    std::unique_ptr<Zk417_ex9AudioProcessor> base, reading, findingNoFile;
    const auto baseMs = timedStart (base);
    base.reset();

    double readingMs = 0, findingNoFileMs = 0;

    {
        const FolderLock heldElsewhere (folder());
        ASSERT_TRUE (heldElsewhere.isHeld());

        readingMs = timedStart (reading);
        bankFile().deleteFile();
        findingNoFileMs = timedStart (findingNoFile);

        EXPECT_FALSE (bankFile().exists()) << "nothing is written without the lock";
        EXPECT_EQ (nameHeld (*findingNoFile, 1), "EchoGamma");
    }

    // The margin is for a loaded machine; the lock's own wait was 5 s.
    EXPECT_LT (readingMs, baseMs + 1000.0);
    EXPECT_LT (findingNoFileMs, baseMs + 2500.0);
    EXPECT_EQ (nameHeld (*reading, 3), "Just springs");

    // Once the lock is free, the next write makes the file.
    EXPECT_TRUE (storeMarked (*findingNoFile, 5, "Stored after", 55));
    EXPECT_EQ (nameInFile (5), "Stored after");
}
