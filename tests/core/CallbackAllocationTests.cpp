/*
 * Checks that the audio callbacks never allocate memory. The first test shows that
 * AllocationCounter::Scope counts both a realloc, made when a MidiBuffer grows, and operator new.
 * The second test runs 400 blocks at four rates. Processed and bypassed blocks alternate in runs
 * of seven, and each block feeds in controllers, notes, occasional program changes and a changing
 * tempo. Only the allocations made inside each callback are added up.
 */
#include "PluginProcessor.h"
#include "../support/FixedTempoPlayHead.h"
#include "../support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (CallbackAllocations, CounterSeesMallocAndNew)
{
    AllocationCounter::Scope scope;
    juce::MidiBuffer buffer;
    buffer.addEvent (juce::MidiMessage::controllerEvent (1, 2, 3), 0); // grows through realloc
    auto value = std::make_unique<int> (3);
    // The count of 2 is one for the realloc and one for make_unique.
    EXPECT_EQ (scope.count(), 2);
    EXPECT_EQ (buffer.getNumEvents(), 1);
}

// Processed and bypassed blocks take turns, as when a host switches bypass.
TEST (CallbackAllocations, NoneWhileProcessingOrBypassedWithMidiInAndOut)
{
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        Zk417_ex9AudioProcessor processor;
        processor.prepareToPlay (rate, 256);

        // Parameter i is mapped to CC i, so the controller sent in each block moves some parameter
        // and its outgoing echo is exercised.
        for (int i = 0; i < numParameters; ++i)
            processor.midiMap[(size_t) i].cc = i;

        processor.globalSettings[2] = 1; // program changes obeyed

        FixedTempoPlayHead playHead;
        processor.setPlayHead (&playHead);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        // Space is reserved up front, so events the processor writes into the buffer do not need
        // it to grow during the callback.
        midi.ensureSize (8192);

        long total = 0;

        for (int block = 0; block < 400; ++block)
        {
            for (int i = 0; i < 256; ++i)
                for (int channel = 0; channel < 2; ++channel)
                    buffer.setSample (channel, i, 0.3f * std::sin (0.02f * (float) (block * 256 + i)));

            midi.clear();
            // Over successive blocks the controller number cycles through every mapped CC, and the
            // value cycles through 0 to 127.
            midi.addEvent (juce::MidiMessage::controllerEvent (1, block % numParameters, block % 128), 3);
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 10);

            // Every 50th block sends a program change, cycling through programs 0 to 3.
            if (block % 50 == 0)
                midi.addEvent (juce::MidiMessage::programChange (1, (block / 50) % 4), 20);

            playHead.bpm = 100.0 + block % 7;

            // The scope opens after the input and MIDI are prepared, so only allocations inside
            // the callback are counted.
            AllocationCounter::Scope scope;

            // (block / 7) % 2 processes blocks 0 to 6, bypasses blocks 7 to 13, and so on.
            if ((block / 7) % 2 == 1)
                processor.processBlockBypassed (buffer, midi);
            else
                processor.processBlock (buffer, midi);

            total += scope.count();
        }

        EXPECT_EQ (total, 0) << rate;
        // The play head is detached before the local playHead it points to goes out of scope.
        processor.setPlayHead (nullptr);
    }
}
