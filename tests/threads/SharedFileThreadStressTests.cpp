#include "AudioThread.h"
#include "ParameterIndex.h"
#include "../support/StartBarrier.h"

#include <gtest/gtest.h>

// Copies in one process write the shared settings and MIDI map at once (the
// settings panel's write, then each copy's close) while their audio threads
// learn controllers: each write carries only its own copy's changes, taken
// from the map while the audio thread changes it, and every change is kept.
TEST (ThreadStressSharedFiles, CopiesWriteAndCloseAtOnceWhileTheyLearn)
{
    constexpr int copies = 3;

    RunningCopies running (copies, [] (Zk417_ex9AudioProcessor& processor, int c) -> AudioThread::MidiFiller
    {
        processor.midiLearnTarget = ParameterIndex::inputLeft + c;

        // Controller 30 + c on channel 1 + c, in every block.
        return [c] (juce::MidiBuffer& midi)
        {
            midi.addEvent (juce::MidiMessage::controllerEvent (1 + c, 30 + c, 64), 0);
        };
    });

    runTogether (copies, [&] (int c)
    {
        for (int round = 0; round < 20; ++round)
        {
            running[c].globalSettings[(size_t) c] = round % 2;
            running[c].saveSettings();
        }
    });

    running.stopAudio();

    // The copies close at once.
    runTogether (copies, [&] (int c) { running.processors[(size_t) c].reset(); });

    Zk417_ex9AudioProcessor next;

    for (int c = 0; c < copies; ++c)
    {
        const auto& entry = next.midiMap[(size_t) (ParameterIndex::inputLeft + c)];
        EXPECT_EQ (entry.cc.load(), 30 + c) << c;
        EXPECT_EQ (entry.channel.load(), 1 + c) << c;
        EXPECT_EQ (next.globalSettings[(size_t) c].load(), 1) << c;
    }
}
