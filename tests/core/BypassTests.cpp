/*
 * Tests that bypassed blocks pass the input through delayed by exactly the latency the processor
 * reports, at every listed sample rate and across switches in both directions, and that bypassed
 * blocks still act on incoming MIDI. The helpers set integer parameters by id, make seeded stereo
 * noise, and play a signal block by block. For each block a predicate picks processBlock or
 * processBlockBypassed, and the processed audio is gathered into one output. Each test builds a
 * fresh processor and calls prepareToPlay before it reads the latency or plays anything.
 */
#include "ParameterIndex.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

namespace P = ParameterIndex;

namespace
{
    void setParameter (Zk417_ex9AudioProcessor& processor, const char* id, int value)
    {
        // The id is turned into an index with findParameterIndex, so an id the processor does not
        // know is not caught here.
        auto* parameter = processor.parameters[(size_t) Zk417_ex9AudioProcessor::findParameterIndex (id)];
        // setValue takes a fraction, so the integer is divided by the parameter's maximum. A value
        // of 0, as keepOnlyTheDrySignal uses, gives 0 whatever the maximum is.
        parameter->setValue ((float) value / (float) parameter->getMaxValue());
    }

    // Leaves the dry signal alone: no repeats, reverb, hiss or hum.
    void keepOnlyTheDrySignal (Zk417_ex9AudioProcessor& processor)
    {
        for (const auto* id : { "echo_vol", "rev_vol", "hiss_lev", "hum_lev" })
            setParameter (processor, id, 0);
    }

    struct Signal
    {
        std::vector<float> left, right;
    };

    Signal noise (int frames)
    {
        // The fixed seed gives every run and every rate the same input, so a failure can be
        // repeated.
        std::mt19937 random (17);
        std::uniform_real_distribution<float> amplitude (-0.5f, 0.5f);
        Signal signal;

        for (int i = 0; i < frames; ++i)
        {
            // The two channels take turns drawing from one generator, so left and right differ,
            // and a swapped channel would show up as a wrong frame.
            signal.left.push_back (amplitude (random));
            signal.right.push_back (amplitude (random));
        }

        return signal;
    }

    // Plays the input in blocks; isBypassed tells, for each block, which call the host makes.
    Signal play (Zk417_ex9AudioProcessor& processor, const Signal& input, int blockSize,
                 const std::function<bool (int block)>& isBypassed)
    {
        Signal output;
        // The buffer is allocated once at the full block size; each block is then copied into it
        // and processed in place.
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const int frames = (int) input.left.size();

        // block counts the calls made, and isBypassed receives this count. Both tests use a frame
        // count that is a multiple of the block size, so every block is full.
        for (int start = 0, block = 0; start < frames; start += blockSize, ++block)
        {
            const int n = std::min (blockSize, frames - start);
            // The last argument avoids reallocating, so a short last block only shrinks the
            // buffer. For example, 100 frames in blocks of 97 end with a block of n = 3.
            buffer.setSize (2, n, false, false, true);
            buffer.copyFrom (0, 0, input.left.data() + start, n);
            buffer.copyFrom (1, 0, input.right.data() + start, n);

            if (isBypassed (block))
                processor.processBlockBypassed (buffer, midi);
            else
                processor.processBlock (buffer, midi);

            // Processing happens in place, so after either call the buffer's read pointers hold
            // that block's output.
            output.left.insert (output.left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
            output.right.insert (output.right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + n);
        }

        return output;
    }

    constexpr double everyRate[] = { 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0,
                                     176400.0, 192000.0, 352800.0, 384000.0 };
}

TEST (Bypass, BypassedBlocksPlayTheInputDelayedByExactlyTheReportedLatency)
{
    constexpr int blockSize = 97;
    const auto input = noise (40 * blockSize);

    // Processed, bypassed, processed again, bypassed again.
    const auto isBypassed = [] (int block) { return (block >= 10 && block < 25) || block >= 30; };

    for (double rate : everyRate)
    {
        Zk417_ex9AudioProcessor processor;
        processor.prepareToPlay (rate, blockSize);
        // The latency is read after prepareToPlay, because the expected delay is compared against
        // this value at each rate.
        const int latency = processor.getLatencySamples();
        const auto output = play (processor, input, blockSize, isBypassed);

        int wrong = 0;

        for (int t = 0; t < (int) input.left.size(); ++t)
        {
            // t / blockSize gives the block holding frame t; with 97 frames per block, t = 970 is
            // the first frame of block 10, the first bypassed block.
            if (! isBypassed (t / blockSize))
                continue;

            // The first bypassed frames come from processed blocks' input.
            const float left = t >= latency ? input.left[(size_t) (t - latency)] : 0.0f;
            // Frames earlier than the latency have no input frame behind them and must be silent.
            const float right = t >= latency ? input.right[(size_t) (t - latency)] : 0.0f;

            // The comparison is exact, so the bypass path must be a pure delay, with no gain,
            // interpolation or crossfade.
            if (output.left[(size_t) t] != left || output.right[(size_t) t] != right)
                ++wrong;
        }

        // Mismatches are counted rather than reported one by one, so a failure prints a single
        // line with the rate and the latency.
        EXPECT_EQ (wrong, 0) << rate << " Hz, latency " << latency;
    }
}

// An impulse on its way through one path when the host switches to the other
// leaves at the same moment it would have left without the switch.
TEST (Bypass, AnImpulseInFlightLeavesInTimeWhicheverWayBypassSwitches)
{
    constexpr int blockSize = 64;

    for (double rate : { 88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0 })
    {
        Zk417_ex9AudioProcessor processor;
        processor.prepareToPlay (rate, blockSize);
        // With echo, reverb, hiss and hum at zero, the processed path should carry only the
        // delayed input, so a single impulse can be followed through it.
        keepOnlyTheDrySignal (processor);
        const int latency = processor.getLatencySamples();

        // Into bypass: the impulse enters a processed block, bypass starts
        // before it has left.
        const int intoBypass = 200 * blockSize;
        // The impulse enters half a latency before bypass starts, so it is halfway through the
        // processed path at the switch. intoBypass is 200 × 64 = 12800.
        const int impulseBefore = intoBypass - latency / 2;

        // Out of bypass: the impulse enters a bypassed block, processing
        // resumes before it has left.
        const int outOfBypass = intoBypass + 40 * blockSize;
        // The second impulse enters half a latency before processing resumes, so it is halfway
        // through the bypass path at that switch.
        const int impulseDuring = outOfBypass - latency / 2;

        // The signal is 12800 + 2560 + 2560 = 17920 frames long, which leaves 40 processed blocks
        // after the switch back. The right channel starts empty and is copied from the left.
        Signal input { std::vector<float> ((size_t) (outOfBypass + 40 * blockSize)), {} };
        input.left[(size_t) impulseBefore] = 0.5f;
        input.left[(size_t) impulseDuring] = 0.5f;
        input.right = input.left;

        // Blocks 200 to 239 are bypassed, which is exactly the span from intoBypass to
        // outOfBypass.
        const auto output = play (processor, input, blockSize, [] (int block) { return block >= 200 && block < 240; });

        // This frame falls inside the bypassed stretch, which carries the input delayed by the
        // latency, so the value is exactly 0.5.
        EXPECT_EQ (output.left[(size_t) (impulseBefore + latency)], 0.5f) << rate;

        // Only the output after the return to processing is searched, so the first impulse cannot
        // be picked up as the loudest frame.
        int loudest = outOfBypass;

        for (int t = outOfBypass; t < (int) output.left.size(); ++t)
            if (std::abs (output.left[(size_t) t]) > std::abs (output.left[(size_t) loudest]))
                loudest = t;

        // Band-limiting spreads a one-frame impulse over about a resampling
        // factor of frames.
        const int factor = latency / (2 * BandLimitedResampler::halfLength);
        // The peak of the smeared impulse must sit exactly one latency after the impulse entered.
        EXPECT_EQ (loudest, impulseDuring + latency) << rate;
        // The threshold shrinks with the spread. For example, a latency of 64 with a halfLength of
        // 16 gives a factor of 2, so the peak must exceed 0.2.
        EXPECT_GT (std::abs (output.left[(size_t) loudest]), 0.4f / (float) factor) << rate;
    }
}

TEST (Bypass, BypassedBlocksHandleIncomingMidiAndSendTheEchoes)
{
    Zk417_ex9AudioProcessor processor;
    processor.prepareToPlay (96000.0, 64);
    // Mapping echoVolume to CC 20 makes incoming CC 20 set it, and a change to it is sent out as
    // CC 20.
    processor.midiMap[P::echoVolume].cc = 20;

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    buffer.clear();
    processor.processBlock (buffer, midi); // what construction queued
    // The output of the warm-up block is discarded, so only what the bypassed block produces is
    // checked.
    midi.clear();

    // repeatRate has no CC mapped, so changing it must add nothing to the outgoing MIDI.
    processor.parameters[P::repeatRate]->setValue (0.5f); // unmapped: no echo
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 3);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 100), 5);
    processor.processBlockBypassed (buffer, midi);

    // The bypassed block still applies incoming controllers: CC 20 with value 100 sets echoVolume
    // to 100.
    EXPECT_EQ (processor.parameters[P::echoVolume]->getIntegerValue(), 100);
    // Neither the note nor the incoming CC is passed through; the single event left must be the
    // echo.
    ASSERT_EQ (midi.getNumEvents(), 1) << "nothing of the incoming MIDI passes";

    const auto echo = (*midi.begin()).getMessage();
    EXPECT_TRUE (echo.isControllerOfType (20));
    EXPECT_EQ (echo.getControllerValue(), 100);
    // The echo is placed at sample 0, not at the incoming CC's position of 5.
    EXPECT_EQ ((*midi.begin()).samplePosition, 0);
}
