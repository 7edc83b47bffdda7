#include "AudioThread.h"
#include "PluginProcessor.h"
#include "../support/ProgramRecordsProbe.h"
#include "../support/StartBarrier.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

// Program changes from MIDI on the audio thread while the editor reads program
// names and the clipboard, the host saves and restores state and switches
// programs, and the menus store, export, import and load banks.
TEST (ThreadStressPrograms, MidiProgramChangesDuringStateSavesAndNameReads)
{
    Zk417_ex9AudioProcessor processor;
    processor.prepareToPlay (44100.0, 64);
    processor.globalSettings[2] = 1; // receive MIDI program changes

    const auto scratch = juce::File::createTempFile ("");
    scratch.createDirectory();
    const auto programFile = scratch.getChildFile ("p.ZK417Program").getFullPathName();
    const auto bankFile = scratch.getChildFile ("b.ZK417Bank").getFullPathName();
    ASSERT_TRUE (processor.saveBankFile (bankFile));

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 }, badSamples { 0 }, badBlobs { 0 }, badNumbers { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        int program = 0;

        while (running)
        {
            program = (program + 5) % numPrograms;
            buffer.clear();
            midi.clear();
            midi.addEvent (juce::MidiMessage::programChange (1, program), 0);
            processor.processBlock (buffer, midi);

            // The same kind of change made straight from the audio thread, as
            // the MIDI handler does it.
            {
                const auto scope = processor.enterAudioCallback();
                processor.setCurrentProgram ((program * 3) % numPrograms);
            }

            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (0, i)))
                    ++badSamples;

            ++blocks;
        }
    });

    std::vector<std::thread> others;

    // Editor: program names, the current program's name, the clipboard.
    others.emplace_back ([&]
    {
        const ProgramRecordsProbe records (processor);

        for (int round = 0; round < 300; ++round)
        {
            for (int i = 0; i < numPrograms; ++i)
                processor.getProgramName (i);

            processor.getStoredProgramNames();
            processor.getCurrentProgramName();
            processor.copyProgramToClipboard();

            if (round % 10 == 0)
                processor.pasteProgramFromClipboard();

            const auto held = records.hold();

            if (strnlen (records.currentProgram.name, sizeof (ProgramRecord::name)) >= sizeof (ProgramRecord::name))
                ++badBlobs;
        }
    });

    // Host: state saves and restores, program switches.
    others.emplace_back ([&]
    {
        for (int round = 0; round < 300; ++round)
        {
            juce::MemoryBlock state;
            processor.getStateInformation (state);

            if (juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize()) == nullptr)
                ++badBlobs;

            if (round % 3 == 0)
                processor.setStateInformation (state.getData(), (int) state.getSize());

            processor.setCurrentProgram ((round * 11) % numPrograms);
            processor.lastStateRestoreMs = 0; // keep program changes loading

            const int number = processor.getCurrentProgram();
            if (number < 0 || number >= numPrograms)
                ++badNumbers;
        }
    });

    // Menus: store, rename, export, import, load a bank.
    others.emplace_back ([&]
    {
        for (int round = 0; round < 20; ++round)
        {
            processor.storeProgram (round % numPrograms, "Stored " + juce::String (round));
            processor.changeProgramName ((round * 7) % numPrograms, "Renamed");
            processor.exportProgram (programFile);
            processor.importProgram (programFile);

            if (round % 5 == 0)
                processor.loadBankFile (bankFile);
        }
    });

    for (auto& t : others)
        t.join();

    const int target = blocks + 50;

    while (blocks < target)
        std::this_thread::yield();

    running = false;
    audio.join();

    // With the other threads gone, one more block applies whatever was pending.
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    EXPECT_EQ (processor.pendingProgram.load(), -1);
    EXPECT_EQ (badSamples.load(), 0);
    EXPECT_EQ (badBlobs.load(), 0);
    EXPECT_EQ (badNumbers.load(), 0);
    scratch.deleteRecursively();
}

// Two copies in one process, each with its audio thread taking MIDI program
// changes, store programs into the bank file they share and read it again,
// all at once: the writes race for nothing in memory, and every program
// stored is in the file afterwards.
TEST (ThreadStressPrograms, TwoCopiesStoreIntoTheSharedBankAtOnce)
{
    constexpr int copies = 2;
    constexpr int rounds = 8;

    RunningCopies running (copies, [] (Zk417_ex9AudioProcessor& processor, int) -> AudioThread::MidiFiller
    {
        processor.globalSettings[2] = 1; // receive MIDI program changes

        return [program = 0] (juce::MidiBuffer& midi) mutable
        {
            program = (program + 7) % numPrograms;
            midi.addEvent (juce::MidiMessage::programChange (1, program), 0);
        };
    });

    const auto nameFor = [] (int copy, int round) { return "Copy " + juce::String (copy) + " round " + juce::String (round); };
    const auto numberFor = [] (int copy, int round) { return copy * 64 + round; };

    runTogether (copies, [&] (int c)
    {
        for (int round = 0; round < rounds; ++round)
        {
            running[c].storeProgram (numberFor (c, round), nameFor (c, round));
            running[c].getStoredProgramNames();
            running[c].setCurrentProgram (numberFor (1 - c, round));
        }
    });

    running.stopAudio();

    for (int c = 0; c < copies; ++c)
    {
        const auto names = running[c].getStoredProgramNames();

        for (int copy = 0; copy < copies; ++copy)
            for (int round = 0; round < rounds; ++round)
                EXPECT_EQ (names[(size_t) numberFor (copy, round)], nameFor (copy, round)) << "as copy " << c << " reads it";
    }
}

// Two copies export programs and banks at the same moment, outside the
// settings folder (no lock orders them): each names its temporary files
// without touching anything the other uses.
TEST (ThreadStressPrograms, TwoCopiesExportAtOnce)
{
    constexpr int copies = 2;
    constexpr int rounds = 8;
    const auto scratch = juce::File::createTempFile ("");
    scratch.createDirectory();

    std::vector<std::unique_ptr<Zk417_ex9AudioProcessor>> processors;

    for (int c = 0; c < copies; ++c)
        processors.push_back (std::make_unique<Zk417_ex9AudioProcessor>());

    std::atomic<int> failures { 0 };

    runTogether (copies, [&] (int c)
    {
        auto& processor = *processors[(size_t) c];
        const auto folder = scratch.getChildFile ("copy " + juce::String (c));

        for (int round = 0; round < rounds; ++round)
        {
            if (! processor.exportProgram (folder.getChildFile (juce::String (round) + ".ZK417Program").getFullPathName()))
                ++failures;

            if (! processor.saveBankFile (folder.getChildFile ("Bank.ZK417Bank").getFullPathName()))
                ++failures;
        }
    });

    EXPECT_EQ (failures.load(), 0);

    for (int c = 0; c < copies; ++c)
        EXPECT_EQ (scratch.getChildFile ("copy " + juce::String (c)).getNumberOfChildFiles (juce::File::findFiles, "*"), rounds + 1);

    scratch.deleteRecursively();
}

// Hosts make processors on any thread and destroy them on any thread, while
// the message thread runs each one's watch on the bank file, which the
// processors keep changing: no watch outlives its processor's use, and none
// races with it.
TEST (ThreadStressPrograms, ProcessorsComeAndGoOnAnyThreadWhileTheirWatchesLook)
{
    constexpr int hosts = 3;
    constexpr int rounds = 5;
    std::atomic<int> hostsDone { 0 };
    std::vector<std::thread> threads;

    // One made on the message thread and destroyed on another.
    auto madeHere = std::make_unique<Zk417_ex9AudioProcessor>();
    threads.emplace_back ([&madeHere]
    {
        juce::Thread::sleep (700);
        madeHere.reset();
    });

    for (int h = 0; h < hosts; ++h)
    {
        threads.emplace_back ([&hostsDone, h]
        {
            juce::Random random (h + 1);

            for (int round = 0; round < rounds; ++round)
            {
                auto processor = std::make_unique<Zk417_ex9AudioProcessor>();
                processor->storeProgram (h * 10 + round, "Host " + juce::String (h) + " round " + juce::String (round));
                juce::Thread::sleep (100 + random.nextInt (500));
                processor->getStoredProgramNames();
                processor.reset();
            }

            ++hostsDone;
        });
    }

    while (hostsDone.load() < hosts)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    for (auto& thread : threads)
        thread.join();

    // The watches of processors destroyed elsewhere end here.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (madeHere, nullptr);
}
