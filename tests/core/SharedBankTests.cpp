// Every copy of the plug-in (instances in a host, standalone programs) shares
// the default bank file: what one copy stores is never lost to another's
// write, each copy takes up what the others stored, and a write that failed
// says so.

#include "ParameterIndex.h"
#include "PluginProcessor.h"
#include "UpdateCheck.h"
#include "../support/ChildProcesses.h"
#include "../support/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <thread>

using namespace ProgramTestSupport;
using namespace ScratchSettings;

namespace P = ParameterIndex;

namespace
{
    // Today's stamp in place, so that the copies built here start no update check.
    void writeTodaysStamp()
    {
        writeBytes (file ("tmp.bin"), UpdateCheck::getTodayText().toStdString());
    }

    juce::File bankFile()
    {
        return file ("ZK417_DefaultBank.ZK417Bank");
    }

    // The name of a record of the default bank file.
    juce::String nameInFile (int number)
    {
        const auto bytes = fileBytes (bankFile());

        if (bytes.getSize() != sizeof (ProgramBank))
            return "(no bank file)";

        return nameOf (static_cast<const ProgramBank*> (bytes.getData())->programs[number]);
    }

    // Stores a program whose intensity tells the copy that stored it.
    void storeMarked (Zk417_ex9AudioProcessor& processor, int number, const juce::String& name, int intensity)
    {
        setLiveValue (processor, P::intensity, intensity);
        processor.storeProgram (number, name);
    }

    class SharedBank : public Fixture
    {
    protected:
        void SetUp() override
        {
            Fixture::SetUp();
            writeTodaysStamp();
        }
    };
}

//==============================================================================
// Each copy kept the whole bank in memory and wrote all of it when it stored
// one program: the second copy's write put its stale program 0 back.
TEST_F (SharedBank, ProgramsStoredByTwoCopiesAreBothKept)
{
    Zk417_ex9AudioProcessor a;
    Zk417_ex9AudioProcessor b;
    const ProgramRecordsProbe recordsOfA (a);
    const ProgramRecordsProbe recordsOfB (b);

    storeMarked (a, 0, "From A", 11);
    b.setCurrentProgram (1);
    storeMarked (b, 1, "From B", 22);

    EXPECT_EQ (nameInFile (0), "From A");
    EXPECT_EQ (nameInFile (1), "From B");

    // Writing took up what the other copy had stored.
    EXPECT_EQ (nameOf (recordsOfB.bank[0]), "From A");

    // The other copy reads the file again before it lists the names ...
    const auto currentOfA = bytesOf (&recordsOfA.currentProgram, sizeof (ProgramRecord));
    const auto liveOfA = liveValues (a);
    EXPECT_EQ (a.getStoredProgramNames()[1], "From B");

    // ... and leaves the program being played alone.
    EXPECT_EQ (bytesOf (&recordsOfA.currentProgram, sizeof (ProgramRecord)), currentOfA);
    EXPECT_EQ (liveValues (a), liveOfA);
    EXPECT_EQ (a.getCurrentProgram(), 0);

    // Loading by number loads what the other copy stored.
    a.setCurrentProgram (1);
    EXPECT_EQ (liveValues (a)[P::intensity], 22);
    EXPECT_EQ (a.getCurrentProgramName(), "From B");
}

// Every way a copy reaches the stored programs of the bank sees what another
// copy stored since it last read the file.
TEST_F (SharedBank, EachCopyTakesUpWhatTheOthersStored)
{
    ScratchFolder scratch;
    const auto exported = scratch.file ("p.ZK417Program");
    using Step = std::function<void (Zk417_ex9AudioProcessor&)>;
    const Step nothing = [] (Zk417_ex9AudioProcessor&) {};
    const Step loadProgram5 = [] (Zk417_ex9AudioProcessor& p) { p.setCurrentProgram (5); };

    // What the reader does before the other copy stores, and then what gives the name.
    const struct { const char* what; Step before; std::function<juce::String (Zk417_ex9AudioProcessor&)> nameOfProgram5; } cases[] = {
        { "listing the names", nothing, [] (Zk417_ex9AudioProcessor& p) { return p.getStoredProgramNames()[5]; } },
        { "loading by number", nothing, [] (Zk417_ex9AudioProcessor& p) { p.setCurrentProgram (5); return p.getCurrentProgramName(); } },
        { "copying to the clipboard", loadProgram5, [] (Zk417_ex9AudioProcessor& p)
            {
                p.copyProgramToClipboard();
                p.pasteProgramFromClipboard();
                return p.getCurrentProgramName();
            } },
        { "exporting", loadProgram5, [&exported] (Zk417_ex9AudioProcessor& p)
            {
                p.exportProgram (exported.getFullPathName());
                const auto bytes = fileBytes (exported);
                return bytes.getSize() == sizeof (ProgramRecord) ? nameOf (*static_cast<const ProgramRecord*> (bytes.getData()))
                                                                 : juce::String();
            } },
        { "storing another program", nothing, [] (Zk417_ex9AudioProcessor& p)
            {
                p.storeProgram (6, "Mine");
                return p.getStoredProgramName (5);
            } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        bankFile().deleteFile();

        Zk417_ex9AudioProcessor reader;
        c.before (reader);

        {
            Zk417_ex9AudioProcessor other;
            other.storeProgram (5, "Stored elsewhere");
        }

        EXPECT_EQ (c.nameOfProgram5 (reader), "Stored elsewhere");
    }
}

// The audio thread loads bank programs (MIDI program changes) and never reads
// a file: it loads the program as this copy last read it.
TEST_F (SharedBank, TheAudioThreadNeverReadsTheFile)
{
    Zk417_ex9AudioProcessor reader;
    Zk417_ex9AudioProcessor writer;
    writer.storeProgram (5, "Stored elsewhere");

    std::thread audio ([&reader]
    {
        const auto scope = reader.enterAudioCallback();
        reader.setCurrentProgram (5);
    });
    audio.join();

    EXPECT_EQ (reader.getCurrentProgramName(), "Needs service");
    EXPECT_EQ (reader.getStoredProgramNames()[5], "Stored elsewhere") << "taken up on the next non-audio read";
}

// Records changed here that the file does not hold survive a read of the
// file: a rename from the host, a write that could not be saved.
TEST_F (SharedBank, ChangesNotInTheFileAreKeptWhenItIsReadAgain)
{
    Zk417_ex9AudioProcessor mine;
    Zk417_ex9AudioProcessor other;
    const auto fileBefore = fileBytes (bankFile());

    mine.changeProgramName (7, "Renamed by the host");

    {
        const ShortWrites fullDisk (1000);
        setLiveValue (mine, P::intensity, 33);
        EXPECT_FALSE (mine.storeProgram (8, "Not saved"));
    }

    EXPECT_EQ (fileBytes (bankFile()), fileBefore) << "the failed write left the file whole";
    EXPECT_EQ (nameInFile (8), "Self-oscillation (LOUD!)");

    ASSERT_TRUE (other.storeProgram (9, "From the other copy"));
    ASSERT_TRUE (other.storeProgram (8, "Also from the other copy"));

    const auto names = mine.getStoredProgramNames();
    EXPECT_EQ (names[7], "Renamed by the host");
    EXPECT_EQ (names[8], "Not saved");
    EXPECT_EQ (names[9], "From the other copy");

    // Once the disk has room, writing it again saves it.
    mine.setCurrentProgram (8);
    EXPECT_EQ (liveValues (mine)[P::intensity], 33);
    EXPECT_TRUE (mine.storeProgram (8, "Not saved"));
    EXPECT_EQ (nameInFile (8), "Not saved");
    EXPECT_EQ (nameInFile (9), "From the other copy");
}

// The whole-bank operations replace the whole file, and say whether it was saved.
TEST_F (SharedBank, WholeBankOperationsReplaceTheWholeFile)
{
    ScratchFolder scratch;
    const auto imported = scratch.file ("Other.ZK417Bank");

    const struct { const char* what; std::function<bool (Zk417_ex9AudioProcessor&)> replace; const char* program3; } cases[] = {
        { "reset whole bank", [] (Zk417_ex9AudioProcessor& p) { return p.initBank(); }, "Init Program 3" },
        { "reload factory bank", [] (Zk417_ex9AudioProcessor& p) { return p.installFactoryBank (true); }, "Just springs" },
        { "import bank, then save", [&imported] (Zk417_ex9AudioProcessor& p)
            {
                return p.loadBankFile (imported.getFullPathName()) && p.saveBankFile (p.defaultBankPath);
            }, "Imported 3" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        bankFile().deleteFile();

        Zk417_ex9AudioProcessor mine;
        Zk417_ex9AudioProcessor other;

        {
            const ProgramRecordsProbe records (mine);
            ProgramBank bank;
            std::memcpy (&bank, &records.bank, sizeof (bank));
            std::strcpy (bank[3].name, "Imported 3");
            ASSERT_TRUE (imported.replaceWithData (&bank, sizeof (bank)));
        }

        ASSERT_TRUE (other.storeProgram (3, "Stored elsewhere"));

        {
            const ShortWrites fullDisk (1000);
            EXPECT_FALSE (c.replace (mine));
        }

        EXPECT_EQ (nameInFile (3), "Stored elsewhere");
        EXPECT_EQ (mine.getStoredProgramNames()[3], c.program3) << "kept in memory";

        EXPECT_TRUE (c.replace (mine));
        EXPECT_EQ (fileBytes (bankFile()), bankImage (ProgramRecordsProbe (mine).bank));
        EXPECT_EQ (other.getStoredProgramNames()[3], c.program3);
    }
}

//==============================================================================
// Separate programs on one home, each storing its own program at the same
// moment: every program stored is in the file afterwards.
TEST_F (SharedBank, ProgramsStoredByProgramsRunningAtOnceAreAllKept)
{
    constexpr int copies = 4;

    for (int round = 0; round < 5; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        bankFile().deleteFile();
        { Zk417_ex9AudioProcessor first; }

        const auto nameFor = [round] (int index) { return "Round " + juce::String (round) + " copy " + juce::String (index); };

        ASSERT_TRUE (ChildProcesses::run (copies, [&] (int index, const ChildProcesses::StartTogether& startTogether)
        {
            Zk417_ex9AudioProcessor processor;
            startTogether();
            processor.storeProgram (10 + index, nameFor (index));
            return true;
        }));

        for (int index = 0; index < copies; ++index)
            EXPECT_EQ (nameInFile (10 + index), nameFor (index));
    }
}
