// Settings.xml and MidiMap.xml are shared by every copy of the plug-in: a
// copy's close keeps what other copies saved, a file that broke is kept
// before anything replaces it, a file that cannot be read is no damage, and
// another program holding the folder's lock keeps no copy waiting long.

#include "FolderLock.h"
#include "ParameterIndex.h"
#include "PluginProcessor.h"
#include "UnusableFile.h"
#include "UpdateCheck.h"
#include "../support/ChildProcesses.h"
#include "../support/ScratchSettings.h"
#include "../support/StoppedLockHolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace ScratchSettings;
namespace P = ParameterIndex;

namespace
{
    using Clock = std::chrono::steady_clock;

    const char* const settingsName = "Settings.xml";
    const char* const mapName = "MidiMap.xml";

    void writeTodaysStamp()
    {
        writeBytes (file ("tmp.bin"), UpdateCheck::getTodayText().toStdString());
    }

    std::array<int, 3> settingsOf (const Zk417_ex9AudioProcessor& processor)
    {
        return { processor.globalSettings[0].load(), processor.globalSettings[1].load(), processor.globalSettings[2].load() };
    }

    // Learns a controller the way MIDI learn does.
    void learn (Zk417_ex9AudioProcessor& processor, int parameter, int channel, int controller)
    {
        processor.midiLearnTarget = parameter;
        processor.handleMidiInput (juce::MidiMessage::controllerEvent (channel, controller, 64));
        processor.midiLearnTarget = -1;
    }

    std::array<int, 2> mappingOf (const Zk417_ex9AudioProcessor& processor, int parameter)
    {
        return { processor.midiMap[(size_t) parameter].cc.load(), processor.midiMap[(size_t) parameter].channel.load() };
    }

    const std::string userSettings = "<ZK417SETTINGS><SETTING ID=\"glb_olv\" Value=\"4\"/><SETTING ID=\"glb_stt\" Value=\"0\"/></ZK417SETTINGS>";
    const std::string userMap = "<ZK417MIDIMAP><PARAM ID=\"eq_bass\" CC=\"71\" Channel=\"3\" Min=\"0\" Max=\"127\"/></ZK417MIDIMAP>";

    double secondsSince (Clock::time_point start)
    {
        return std::chrono::duration<double> (Clock::now() - start).count();
    }

    using SharedSettings = Fixture;
}

//==============================================================================
// Copy B changed the output level and learnt a controller; copy A, closed
// after B, wrote its own old files and both changes were gone. Each copy now
// writes only what it changed, into the files as they are.
TEST_F (SharedSettings, ACopysCloseNeverUndoesWhatAnotherSaved)
{
    for (const bool firstClosesFirst : { true, false })
    {
        SCOPED_TRACE (firstClosesFirst ? "A closes first" : "B closes first");
        folder().deleteRecursively();
        writeTodaysStamp();

        {
            auto a = std::make_unique<Zk417_ex9AudioProcessor>();
            auto b = std::make_unique<Zk417_ex9AudioProcessor>();

            b->globalSettings[outputLevelSetting] = 4;
            learn (*b, P::treble, 2, 74);

            a->globalSettings[showToolTipsSetting] = 0;
            learn (*a, P::bass, 5, 20);
            EXPECT_TRUE (a->saveSettings()); // A's editor closes first

            if (firstClosesFirst)
                a.reset();

            b.reset();
        }

        Zk417_ex9AudioProcessor next;
        EXPECT_EQ (settingsOf (next), (std::array<int, 3> { 4, 0, 0 }));
        EXPECT_EQ (mappingOf (next, P::treble), (std::array<int, 2> { 74, 2 }));
        EXPECT_EQ (mappingOf (next, P::bass), (std::array<int, 2> { 20, 5 }));
    }
}

// Programs that close at once, each with its own learnt controller; also
// with a lock file that is no regular file.
TEST_F (SharedSettings, ProgramsClosingAtOnceKeepEachOthersChanges)
{
    constexpr int programs = 4;

    for (const bool lockFileIsAFolder : { false, true })
    {
        SCOPED_TRACE (lockFileIsAFolder ? "lock file a folder" : "no lock file");
        folder().deleteRecursively();
        writeTodaysStamp();

        if (lockFileIsAFolder)
            folder().getChildFile (FolderLock::fileName).createDirectory();

        EXPECT_TRUE (ChildProcesses::run (programs, [] (int index, const ChildProcesses::StartTogether& startTogether)
        {
            for (int round = 0; round < 3; ++round)
            {
                Zk417_ex9AudioProcessor processor;
                learn (processor, P::inputLeft + index, 1 + index, 10 * round + index);
                startTogether();
            }

            return true;
        }));

        Zk417_ex9AudioProcessor after;

        for (int index = 0; index < programs; ++index)
            EXPECT_EQ (mappingOf (after, P::inputLeft + index), (std::array<int, 2> { 20 + index, 1 + index })) << index;
    }
}

//==============================================================================
// A file damaged while the copies run (a sync tool, another program) was
// written over at close. It is kept aside first now.
TEST_F (SharedSettings, AFileDamagedMeanwhileIsKeptBeforeTheCloseReplacesIt)
{
    writeTodaysStamp();
    writeBytes (file (settingsName), userSettings);
    writeBytes (file (mapName), userMap);

    {
        Zk417_ex9AudioProcessor processor;
        writeBytes (file (settingsName), "<ZK417SETTINGS><SETTING ID=\"glb_olv\" Va");
        writeBytes (file (mapName), "garbage");
        processor.globalSettings[receiveProgramChangesSetting] = 1;
    }

    EXPECT_EQ (readBytes (UnusableFile::keptName (file (settingsName), 1)), "<ZK417SETTINGS><SETTING ID=\"glb_olv\" Va");
    EXPECT_EQ (readBytes (UnusableFile::keptName (file (mapName), 1)), "garbage");

    // The copy's own values take their place, with its change.
    Zk417_ex9AudioProcessor next;
    EXPECT_EQ (settingsOf (next), (std::array<int, 3> { 4, 0, 1 }));
    EXPECT_EQ (mappingOf (next, P::bass), (std::array<int, 2> { 71, 3 }));
}

//==============================================================================
// With no descriptor free (a big session near the limit), the files were
// taken for damage: moved aside, and the defaults written at close. A file
// that cannot be opened is left as it is; only what the copy changed is
// written into it once it can be read again.
TEST_F (SharedSettings, FilesThatCannotBeOpenedAreNoDamage)
{
    writeTodaysStamp();
    writeBytes (file (settingsName), userSettings);
    writeBytes (file (mapName), userMap);

    EXPECT_TRUE (ChildProcesses::run (1, [] (int, const ChildProcesses::StartTogether&)
    {
        std::vector<int> filler;

        for (int fd = ::open ("/dev/null", O_RDONLY | O_CLOEXEC); fd >= 0; fd = ::open ("/dev/null", O_RDONLY | O_CLOEXEC))
            filler.push_back (fd);

        auto processor = std::make_unique<Zk417_ex9AudioProcessor>();

        for (const auto fd : filler)
            ::close (fd);

        // Read nothing: works from the defaults in memory.
        const bool defaults = settingsOf (*processor) == std::array<int, 3> { 2, 1, 0 } && mappingOf (*processor, P::bass)[0] == -1;
        processor->globalSettings[receiveProgramChangesSetting] = 1;
        learn (*processor, P::treble, 2, 74);
        processor.reset();
        return defaults;
    }));

    EXPECT_FALSE (UnusableFile::keptName (file (settingsName), 1).exists());
    EXPECT_FALSE (UnusableFile::keptName (file (mapName), 1).exists());

    Zk417_ex9AudioProcessor next;
    EXPECT_EQ (settingsOf (next), (std::array<int, 3> { 4, 0, 1 }));
    EXPECT_EQ (mappingOf (next, P::bass), (std::array<int, 2> { 71, 3 }));
    EXPECT_EQ (mappingOf (next, P::treble), (std::array<int, 2> { 74, 2 }));
}

//==============================================================================
// A program stopped while it held the lock made a start wait 5 s for each
// unusable file, and a close 5 s for each file (plus the editor's write).
// A start that only reads waits for nothing; a close waits at most 2 s in all.
TEST_F (SharedSettings, AStoppedLockHolderKeepsNoCopyWaitingLong)
{
    writeTodaysStamp();

    const auto timedStart = [] (bool unusable)
    {
        writeBytes (file (settingsName), unusable ? "broken" : userSettings);
        writeBytes (file (mapName), unusable ? "broken" : userMap);

        std::unique_ptr<Zk417_ex9AudioProcessor> processor;
        double seconds = 0;

        {
            const StoppedLockHolder holder (folder());
            EXPECT_TRUE (holder.isHolding());
            const auto start = Clock::now();
            processor = std::make_unique<Zk417_ex9AudioProcessor>();
            seconds = secondsSince (start);
        }

        processor.reset(); // closed once the holder is gone
        return seconds;
    };

    // The bank's start is the same in both.
    const auto usableStart = timedStart (false);
    const auto unusableStart = timedStart (true);
    EXPECT_LT (unusableStart - usableStart, 1.0) << usableStart << " s with usable files";

    const auto timedClose = [] (bool held)
    {
        folder().deleteRecursively();
        writeTodaysStamp();
        auto processor = std::make_unique<Zk417_ex9AudioProcessor>();
        { Zk417_ex9AudioProcessor other; } // the files are there
        processor->globalSettings[outputLevelSetting] = 0;
        learn (*processor, P::treble, 2, 74);

        const auto holder = held ? std::make_unique<StoppedLockHolder> (folder()) : nullptr;
        const auto start = Clock::now();

        // The editor closes, then the processor.
        EXPECT_EQ (processor->saveSettings(), ! held);
        processor.reset();
        return secondsSince (start);
    };

    const auto freeClose = timedClose (false);
    const auto heldClose = timedClose (true);
    EXPECT_LT (heldClose - freeClose, (double) FolderLock::defaultWait.count() / 1000.0 + 1.5) << freeClose << " s when free";

    // What could not be written stays unwritten: nothing was written without the lock.
    Zk417_ex9AudioProcessor next;
    EXPECT_EQ (settingsOf (next)[outputLevelSetting], 2);
    EXPECT_EQ (mappingOf (next, P::treble)[0], -1);

    // A store waits no longer either.
    const StoppedLockHolder holder (folder());
    const auto start = Clock::now();
    EXPECT_FALSE (FolderLock (folder()).isHeld());
    EXPECT_LT (secondsSince (start), (double) FolderLock::defaultWait.count() / 1000.0 + 1.5);
}
