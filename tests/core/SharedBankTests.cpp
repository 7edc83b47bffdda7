// Every copy of the plug-in (instances in a host, standalone programs) shares
// the default bank file: what one copy stores is never lost to another's
// write, each copy takes up what the others stored, and a write that failed
// says so.

#include "ParameterIndex.h"
#include "PluginProcessor.h"
#include "../support/ChildProcesses.h"
#include "../support/ProgramTestSupport.h"
#include "../support/SharedBankSupport.h"

#include <gtest/gtest.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wshadow-field-in-constructor")
#include <pluginterfaces/vst/ivstunits.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace ProgramTestSupport;
using namespace ScratchSettings;
using namespace SharedBankSupport;

namespace P = ParameterIndex;

namespace
{
    using SharedBank = SharedBankSupport::Fixture;

    // A VST3 host's component handler, as far as the program list goes: it
    // notes each notice that the list changed.
    class HostHandler : public Steinberg::Vst::IUnitHandler
    {
    public:
        struct Notice
        {
            Steinberg::Vst::ProgramListID listId;
            Steinberg::int32 programIndex;
            bool onMessageThread;
        };

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID wanted, void** object) override
        {
            if (std::memcmp (wanted, Steinberg::Vst::IUnitHandler_iid, sizeof (Steinberg::TUID)) == 0
                || std::memcmp (wanted, Steinberg::FUnknown_iid, sizeof (Steinberg::TUID)) == 0)
            {
                addRef();
                *object = this;
                return Steinberg::kResultOk;
            }

            *object = nullptr;
            return Steinberg::kNoInterface;
        }

        Steinberg::uint32 PLUGIN_API addRef() override  { return (Steinberg::uint32) ++references; }
        Steinberg::uint32 PLUGIN_API release() override { return (Steinberg::uint32) --references; }

        Steinberg::tresult PLUGIN_API notifyUnitSelection (Steinberg::Vst::UnitID) override { return Steinberg::kResultOk; }

        Steinberg::tresult PLUGIN_API notifyProgramListChange (Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex) override
        {
            notices.push_back ({ listId, programIndex, juce::MessageManager::getInstance()->isThisTheMessageThread() });
            return Steinberg::kResultOk;
        }

        std::atomic<int> references { 1 };
        std::vector<Notice> notices;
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
    const auto exportedBank = scratch.file ("b.ZK417Bank");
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
        // An older backup imported later would take program 5 back from every copy.
        { "exporting the bank", nothing, [&exportedBank] (Zk417_ex9AudioProcessor& p)
            {
                p.saveBankFile (exportedBank.getFullPathName());
                const auto bytes = fileBytes (exportedBank);
                return bytes.getSize() == sizeof (ProgramBank) ? nameOf (static_cast<const ProgramBank*> (bytes.getData())->programs[5])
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

//==============================================================================
// Store 8 failed (a full disk), store 9 worked: program 8 never reached the
// file, and the shut-down report was silenced. The next write that works,
// of one program or of the whole bank, carries every record still waiting;
// a rename by the host alone is no store and goes only with the whole bank.
TEST_F (SharedBank, AFailedStoreIsWrittenByTheNextWriteThatWorks)
{
    const struct { const char* what; std::function<bool (Zk417_ex9AudioProcessor&)> nextWrite; const char* program6; } cases[] = {
        { "storing another program", [] (Zk417_ex9AudioProcessor& p) { return storeMarked (p, 9, "Stored next", 44); }, "Dirty Sound on Sound" },
        { "writing the whole bank", [] (Zk417_ex9AudioProcessor& p) { return p.saveBankFile (p.defaultBankPath); }, "Renamed by the host" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        bankFile().deleteFile();

        Zk417_ex9AudioProcessor mine;
        mine.changeProgramName (6, "Renamed by the host");
        EXPECT_FALSE (mine.hasBankChangesNotSaved()) << "a rename alone is nothing to report";

        {
            const ShortWrites fullDisk (1000);
            EXPECT_FALSE (storeMarked (mine, 8, "Not saved at first", 33));
            EXPECT_FALSE (storeMarked (mine, 7, "Not saved either", 22));
        }

        EXPECT_EQ (nameInFile (8), "Self-oscillation (LOUD!)");
        EXPECT_TRUE (mine.hasBankChangesNotSaved());

        ASSERT_TRUE (c.nextWrite (mine));

        EXPECT_EQ (nameInFile (8), "Not saved at first");
        EXPECT_EQ (nameInFile (7), "Not saved either");
        EXPECT_EQ (nameInFile (6), c.program6);
        EXPECT_FALSE (mine.hasBankChangesNotSaved()) << "nothing left for the shut-down report";

        Zk417_ex9AudioProcessor next;
        next.setCurrentProgram (8);
        EXPECT_EQ (liveValues (next)[P::intensity], 33);
    }
}

//==============================================================================
// After A stored program 1, B's host list still showed the old name and a
// MIDI program change in B loaded the old program, until someone opened B's
// list. B's watch takes it up within about a second and tells the host, on
// the message thread, that the program names changed, once.
TEST_F (SharedBank, CopiesTakeUpOthersProgramsWithoutTheirEditor)
{
    HostHandler host;

    {
        Zk417_ex9AudioProcessor b;
        b.setIComponentHandler (&host);

        {
            Zk417_ex9AudioProcessor a;
            ASSERT_TRUE (storeMarked (a, 1, "Stored by A", 99));
        }

        EXPECT_TRUE (runMessagesUntil ([&] { return nameHeld (b, 1) == "Stored by A"; }, 3000));
        EXPECT_TRUE (runMessagesUntil ([&] { return ! host.notices.empty(); }, 1000));

        ASSERT_EQ (host.notices.size(), 1u);
        EXPECT_EQ (host.notices[0].listId, (Steinberg::Vst::ProgramListID) 0x70727374) << "the list JUCE's wrapper announces";
        EXPECT_EQ (host.notices[0].programIndex, Steinberg::Vst::kAllProgramInvalid);
        EXPECT_TRUE (host.notices[0].onMessageThread);

        runMessagesUntil ([] { return false; }, 1200);
        EXPECT_EQ (host.notices.size(), 1u) << "nothing more while nothing changes";

        std::thread audio ([&b]
        {
            const auto scope = b.enterAudioCallback();
            b.setCurrentProgram (1);
        });
        audio.join();

        EXPECT_EQ (liveValues (b)[P::intensity], 99);
    }

    EXPECT_EQ (host.references.load(), 1) << "the processor let go of the host's handler";
}

