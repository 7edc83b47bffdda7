#include "AudioThread.h"
#include "ParameterIndex.h"
#include "../support/StartBarrier.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

// Copies in one process write the shared settings and MIDI map at once (the
// settings panel's write, then each copy's close) while their audio threads
// learn controllers: each write carries only its own copy's changes, taken
// from the map while the audio thread changes it, and every change is kept.
TEST (ThreadStressSharedFiles, CopiesWriteAndCloseAtOnceWhileTheyLearn)
{
    constexpr int copies = 3;
    std::vector<std::unique_ptr<Zk417_ex9AudioProcessor>> processors;
    std::vector<std::unique_ptr<AudioThread>> audioThreads;

    for (int c = 0; c < copies; ++c)
    {
        processors.push_back (std::make_unique<Zk417_ex9AudioProcessor>());
        auto& processor = *processors.back();
        processor.prepareToPlay (44100.0, 64);
        processor.midiLearnTarget = ParameterIndex::inputLeft + c;

        // Controller 30 + c on channel 1 + c, in every block.
        audioThreads.push_back (std::make_unique<AudioThread> (processor, [c] (juce::MidiBuffer& midi)
        {
            midi.addEvent (juce::MidiMessage::controllerEvent (1 + c, 30 + c, 64), 0);
        }));
    }

    StartBarrier barrier (copies);
    std::vector<std::thread> editors;

    for (int c = 0; c < copies; ++c)
    {
        editors.emplace_back ([&, c]
        {
            auto& processor = *processors[(size_t) c];
            barrier.arriveAndWait();

            for (int round = 0; round < 20; ++round)
            {
                processor.globalSettings[(size_t) c] = round % 2;
                processor.saveSettings();
            }
        });
    }

    for (auto& editor : editors)
        editor.join();

    audioThreads.clear();

    // The copies close at once.
    std::vector<std::thread> closers;

    for (auto& processor : processors)
        closers.emplace_back ([&processor] { processor.reset(); });

    for (auto& closer : closers)
        closer.join();

    Zk417_ex9AudioProcessor next;

    for (int c = 0; c < copies; ++c)
    {
        const auto& entry = next.midiMap[(size_t) (ParameterIndex::inputLeft + c)];
        EXPECT_EQ (entry.cc.load(), 30 + c) << c;
        EXPECT_EQ (entry.channel.load(), 1 + c) << c;
        EXPECT_EQ (next.globalSettings[(size_t) c].load(), 1) << c;
    }
}
