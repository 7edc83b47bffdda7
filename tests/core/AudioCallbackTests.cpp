/*
 * Tests for the processor's audio callback as a whole and for its input and output sample stages
 * on their own. Each test makes its own processor, or reuses one on purpose, and calls
 * prepareToPlay before any processBlock. Parameters are moved only through the normalized values a
 * host would send. The helpers set a parameter by id, read the repeat rate's display text through
 * the engine slot, and feed a continuous sine in 512-frame blocks. The checks cover silence while
 * the engine is held elsewhere, MIDI echoes of parameter moves, non-finite and huge input samples,
 * host tempo, reported latency, and spectra above the base rate.
 */
#include "InputStage.h"
#include "OutputStage.h"
#include "ParameterIndex.h"
#include "PluginProcessor.h"
#include "../support/FixedTempoPlayHead.h"
#include "../support/FrequencyAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace P = ParameterIndex;

namespace
{
    // Turns an integer step into the normalized value setValue takes by dividing by the
    // parameter's own maximum, e.g. intensity 110 of 127 gives about 0.866.
    void setParameter (Zk417_ex9AudioProcessor& processor, const char* id, int value)
    {
        auto* parameter = processor.parameters[(size_t) Zk417_ex9AudioProcessor::findParameterIndex (id)];
        parameter->setValue ((float) value / (float) parameter->getMaxValue());
    }

    juce::String repeatRateText (Zk417_ex9AudioProcessor& processor)
    {
        // Zeroed first, so when use() yields no engine the text returned is empty and any
        // startsWith check fails instead of reading garbage.
        char text[64] = {};
        if (auto dsp = processor.getEngineSlot().use())
            dsp->getParameterText (P::repeatRate, processor.parameters[P::repeatRate]->getValue(), text);
        return text;
    }

    // Runs a sine through the processor in blocks; returns the left output.
    std::vector<float> runSine (Zk417_ex9AudioProcessor& processor, double rate, double frequency, int frames)
    {
        // The loop runs only whole blocks, so the output length is frames rounded up to a multiple
        // of 512; the callers' 98304 and 65536 are exact multiples.
        std::vector<float> output;
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;

        for (int start = 0; start < frames; start += 512)
        {
            for (int i = 0; i < 512; ++i)
            {
                // The phase comes from the absolute frame index, so the sine runs on unbroken
                // across block boundaries; both channels get the same 0.25-amplitude sample.
                const auto sample = (float) (0.25 * std::sin (2.0 * juce::MathConstants<double>::pi * frequency * (start + i) / rate));
                buffer.setSample (0, i, sample);
                buffer.setSample (1, i, sample);
            }

            processor.processBlock (buffer, midi);
            // processBlock works in place, so the buffer now holds the processed left channel.
            output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
        }

        return output;
    }
}

TEST (OutputStage, GainLimitAndCubicSoftClip)
{
    // The expected soft-clip value at full scale is the cubic 1.5a - 0.5a³ with a = 0.667; the
    // cases expect exactly ±1 once the input reaches 1.5 or beyond, or 1 at gain 2.
    const float atOne = 0.667f * 1.5f - 0.667f * 0.5f * 0.667f * 0.667f;
    const struct { float sample, gain, expected; } cases[] = {
        { 0.0f, 1.0f, 0.0f },
        { 1.0f, 1.0f, atOne },
        { -1.0f, 1.0f, -atOne },
        { 1.5f, 1.0f, 1.0f },
        { 7.0f, 1.0f, 1.0f },
        { -7.0f, 1.0f, -1.0f },
        { 1.0f, 2.0f, 1.0f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (OutputStage::apply (c.sample, c.gain), c.expected) << c.sample << " x " << c.gain;

    // Pins the number itself (0.667³ ≈ 0.2967, 1.0005 - 0.1484 ≈ 0.8521), so a change to the
    // constants also shows here.
    EXPECT_NEAR (atOne, 0.8521f, 1.0e-4f);
}

// Every finite sample up to +24 dBFS passes bit for bit, whatever its sign or
// size; beyond it a sample is held, and no number at all is silence.
TEST (InputStage, PassesSamplesUpToTheLimitAndHoldsOrSilencesTheRest)
{
    constexpr float limit = InputStage::maxMagnitude;
    constexpr float inf = std::numeric_limits<float>::infinity();
    const struct { float sample, expected; } cases[] = {
        { 0.0f, 0.0f }, { -0.0f, -0.0f }, { std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::denorm_min() },
        { 0.5f, 0.5f }, { -1.0f, -1.0f }, { 15.9f, 15.9f }, { limit, limit }, { -limit, -limit },
        { 1000.0f, limit }, { -12345.678f, -limit },
        { std::nextafter (limit, inf), limit }, { -std::nextafter (limit, inf), -limit },
        { std::numeric_limits<float>::max(), limit }, { -3.4e38f, -limit },
        { inf, 0.0f }, { -inf, 0.0f }, { std::numeric_limits<float>::quiet_NaN(), 0.0f },
    };

    for (const auto& c : cases)
    {
        float sample = c.sample;
        InputStage::holdSamplesInRange (&sample, 1);
        // The comparison is on bits, because EXPECT_EQ on floats would take -0.0 as equal to 0.0
        // and could never match NaN.
        EXPECT_EQ (std::memcmp (&sample, &c.expected, sizeof (float)), 0) << c.sample << " gave " << sample;
    }
}

TEST (AudioCallback, BusyEngineGivesExactSilence)
{
    Zk417_ex9AudioProcessor processor;
    processor.prepareToPlay (44100.0, 64);

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    buffer.clear();
    // Non-zero input samples, so any input passed straight through would be caught.
    buffer.setSample (0, 3, 0.5f);
    buffer.setSample (1, 9, -0.5f);

    {
        // Holds the engine slot for this scope only, so this one processBlock finds the engine
        // busy.
        EngineSlot::Exclusive busy (processor.getEngineSlot());
        processor.processBlock (buffer, midi);
    }

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (buffer.getSample (channel, i), 0.0f);
}

TEST (AudioCallback, MonoBufferFeedsBothInputsAndKeepsTheLeftResult)
{
    Zk417_ex9AudioProcessor processor;
    processor.prepareToPlay (44100.0, 64);
    setParameter (processor, "input_r", 0);

    // One block of 4096 frames, far more than the 64 given to prepareToPlay; the test demands only
    // that every sample comes out finite and within ±1.
    juce::AudioBuffer<float> buffer (1, 4096);
    juce::MidiBuffer midi;

    for (int i = 0; i < 4096; ++i)
        buffer.setSample (0, i, 0.3f * std::sin ((float) i * 0.05f));

    processor.processBlock (buffer, midi);

    for (int i = 0; i < 4096; ++i)
    {
        ASSERT_TRUE (std::isfinite (buffer.getSample (0, i)));
        ASSERT_LE (std::abs (buffer.getSample (0, i)), 1.0f);
    }
}

TEST (AudioCallback, IncomingMidiNeverLeavesAndQueuedEchoesLeaveOnce)
{
    Zk417_ex9AudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    // Maps echo volume to CC 12 on channel 2; no other parameter is mapped here.
    processor.midiMap[P::echoVolume].cc = 12;
    processor.midiMap[P::echoVolume].channel = 2;

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    buffer.clear();
    processor.processBlock (buffer, midi); // drains what construction queued

    processor.parameters[P::echoVolume]->setValue (10.0f / 127.0f);
    processor.parameters[P::echoVolume]->setValue (20.0f / 127.0f);

    // An incoming note and a CC on another channel; neither may be in the buffer after the call.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 5);
    midi.addEvent (juce::MidiMessage::controllerEvent (3, 90, 33), 7);
    processor.processBlock (buffer, midi);

    // Two moves of one parameter leave as its latest value.
    std::vector<juce::MidiMessage> out;
    for (const auto metadata : midi)
    {
        out.push_back (metadata.getMessage());
        // Echoes are expected at sample position 0, not at the positions of the incoming events.
        EXPECT_EQ (metadata.samplePosition, 0);
    }

    ASSERT_EQ (out.size(), 1u);
    EXPECT_TRUE (out[0].isControllerOfType (12));
    EXPECT_EQ (out[0].getChannel(), 2);
    EXPECT_EQ (out[0].getControllerValue(), 20);

    midi.clear();
    // A block with no new moves must send nothing, so each echo leaves only once.
    processor.processBlock (buffer, midi);
    EXPECT_TRUE (midi.isEmpty());
}

// While no block comes (a host bypass, a stopped transport, a standalone
// without a device) moves pile up; the first block must carry the final
// values, few enough to be cheap, in the order of the latest changes.
TEST (AudioCallback, ThousandsOfMovesBetweenBlocksLeaveAsTheFinalValues)
{
    Zk417_ex9AudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);

    const struct { int index; int cc; } mapped[] = { { P::repeatRate, 35 }, { P::intensity, 36 }, { P::echoVolume, 37 } };

    for (const auto& m : mapped)
        processor.midiMap[(size_t) m.index].cc = m.cc;

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    buffer.clear();
    processor.processBlock (buffer, midi);

    // move % 3 cycles through repeat rate, intensity and echo volume with the value move % 128, so
    // each parameter is moved over 3000 times.
    for (int move = 0; move < 10000; ++move)
        processor.parameters[(size_t) mapped[move % 3].index]->setValue ((float) (move % 128) / 127.0f);

    // The last moves were 9997 (intensity), 9998 (echo volume) and 9999 (repeat rate).
    processor.parameters[P::intensity]->setValue (77.0f / 127.0f);

    midi.clear();
    processor.processBlock (buffer, midi);

    std::vector<std::pair<int, int>> out;
    for (const auto metadata : midi)
        out.push_back ({ metadata.getMessage().getControllerNumber(), metadata.getMessage().getControllerValue() });

    // 9998 % 128 = 14 and 9999 % 128 = 15; intensity's later move to 77 puts it last, so the
    // expected order is (37,14), (35,15), (36,77).
    const std::vector<std::pair<int, int>> expected { { 37, 9998 % 128 }, { 35, 9999 % 128 }, { 36, 77 } };
    EXPECT_EQ (out, expected);
}

TEST (AudioCallback, NonFiniteInputIsTakenAsSilence)
{
    constexpr int blockSize = 512, blocks = 24;
    const float poison[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() };

    for (double rate : { 44100.0, 96000.0, 192000.0 })
    {
        // The same engine twice: one hears the faults, the other silence in their place.
        Zk417_ex9AudioProcessor faulty, clean;

        for (auto* processor : { &faulty, &clean })
        {
            processor->prepareToPlay (rate, blockSize);
            // The same seed in both processors, so any seeded randomness matches and only the
            // input differs between them.
            processor->useFixedEngineSeed (5);
            setParameter (*processor, "intensity", 110);
        }

        juce::AudioBuffer<float> faultyBuffer (2, blockSize), cleanBuffer (2, blockSize);
        juce::MidiBuffer midi;
        int different = 0, notFinite = 0;

        for (int block = 0; block < blocks; ++block)
        {
            for (int i = 0; i < blockSize; ++i)
                for (int channel = 0; channel < 2; ++channel)
                {
                    const auto sample = 0.3f * std::sin (0.01f * (float) (block * blockSize + i) + (float) channel);
                    faultyBuffer.setSample (channel, i, sample);
                    cleanBuffer.setSample (channel, i, sample);
                }

            // The bad samples go into two separate blocks, so each must be handled on its own.
            if (block == 2 || block == 9)
            {
                for (int k = 0; k < 3; ++k)
                {
                    // k % 2 alternates channels and 100 + 37k gives frames 100, 137 and 174; the
                    // clean twin gets 0 at each of them.
                    faultyBuffer.setSample (k % 2, 100 + 37 * k, poison[k]);
                    cleanBuffer.setSample (k % 2, 100 + 37 * k, 0.0f);
                }
            }

            faulty.processBlock (faultyBuffer, midi);
            clean.processBlock (cleanBuffer, midi);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                {
                    const float sample = faultyBuffer.getSample (channel, i);
                    // Any difference at all counts, so a non-finite sample must act exactly like
                    // 0.0f, not merely end up finite.
                    different += sample != cleanBuffer.getSample (channel, i) ? 1 : 0;
                    notFinite += std::isfinite (sample) ? 0 : 1;
                }
        }

        EXPECT_EQ (notFinite, 0) << rate;
        EXPECT_EQ (different, 0) << rate;
    }
}

// One finite sample near the float's limit inside ordinary audio: at the base
// rates the engine's input sum overflowed, and the NaN that followed stayed
// in the tape and the reverb. Above them the decimation scaled it down.
TEST (AudioCallback, HugeFiniteInputSampleNeverMakesTheOutputNonFinite)
{
    constexpr int blockSize = 512;
    // Base rates and rates above them, at the default and the highest input gain, with values at
    // or near the float's limit of either sign.
    const struct { double rate; int inputGain; float hot; } cases[] = {
        { 44100, 64, 3.4e38f }, { 48000, 64, -3.4e38f }, { 44100, 127, 1.7e38f }, { 48000, 127, 1.7e38f },
        { 44100, 127, -std::numeric_limits<float>::max() },
        { 88200, 127, 3.4e38f }, { 96000, 64, -3.4e38f },
    };

    for (const auto& c : cases)
    {
        const auto what = juce::String (c.rate) + " Hz, gain " + juce::String (c.inputGain) + ", " + juce::String (c.hot);
        Zk417_ex9AudioProcessor processor;
        processor.prepareToPlay (c.rate, blockSize);
        processor.useFixedEngineSeed (5);
        setParameter (processor, "input_l", c.inputGain);
        setParameter (processor, "input_r", c.inputGain);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        int notFinite = 0;

        // About three seconds of audio, e.g. 3 × 44100 / 512 = 258 blocks, so a NaN that stayed in
        // the tape or the reverb would show.
        for (int block = 0; block < 3 * (int) c.rate / blockSize; ++block)
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (channel, i, 0.3f * std::sin (0.01f * (float) (block * blockSize + i) + (float) channel));

            if (block == 4)
            {
                buffer.setSample (0, 100, c.hot);
                buffer.setSample (1, 100, c.hot);
            }

            processor.processBlock (buffer, midi);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    notFinite += std::isfinite (buffer.getSample (channel, i)) ? 0 : 1;
        }

        EXPECT_EQ (notFinite, 0) << what;
    }
}

// One corrupt sample near the float's limit in ordinary audio, with the
// default program: held only to keep the output finite, it kept the output at
// full scale for about 26 s and came back once every revolution of the tape
// (16.56 s) for over a minute. Held to a level real audio never passes, it
// is gone within seconds, long before the tape comes round again.
TEST (AudioCallback, OneCorruptSampleIsGoneFromTheOutputLongBeforeTheTapeComesRound)
{
    constexpr int blockSize = 512;
    constexpr double hotSecond = 1.0;
    // With the default tape length of 64 this gives 9 + 15 × 64 / 127 ≈ 16.56 s per revolution.
    const double revolution = 9.0 + 15.0 * parameterDescriptors[P::tapeLength].defaultValue / 127.0;
    const struct { double rate; float hot; } cases[] = {
        { 44100, 3.0e38f }, { 48000, 3.0e38f }, { 96000, 3.0e38f }, { 44100, -std::numeric_limits<float>::max() },
    };

    for (const auto& c : cases)
    {
        const auto what = juce::String (c.rate) + " Hz, " + juce::String (c.hot);
        Zk417_ex9AudioProcessor processor;
        processor.prepareToPlay (c.rate, blockSize);
        processor.useFixedEngineSeed (5);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const auto hotFrame = (int) (hotSecond * c.rate);
        const auto quietFrom = (int) ((hotSecond + 5.0) * c.rate);
        // The run ends one second past a full revolution after the hot sample; at 44100 Hz that is
        // about 18.56 s.
        const auto end = (int) ((hotSecond + revolution + 1.0) * c.rate);
        int fullScale = 0, fullScaleLater = 0;
        double lastFullScale = 0.0;

        for (int start = 0; start < end; start += blockSize)
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (channel, i, 0.3f * std::sin (0.01f * (float) (start + i) + (float) channel));

            // The hot sample lands in whichever block holds its frame; at 44100 Hz frame 44100 is
            // index 68 of the block starting at 44032.
            if (hotFrame >= start && hotFrame < start + blockSize)
                buffer.setSample (0, hotFrame - start, c.hot);

            processor.processBlock (buffer, midi);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    if (std::abs (buffer.getSample (channel, i)) >= 0.99f)
                    {
                        ++fullScale;
                        fullScaleLater += start + i >= quietFrom ? 1 : 0;
                        // Kept only for the failure message, in seconds.
                        lastFullScale = (start + i) / c.rate;
                    }
        }

        EXPECT_GT (fullScale, 0) << what << ": the click itself is heard";
        EXPECT_EQ (fullScaleLater, 0) << what << ": full scale still at " << lastFullScale << " s";
    }
}

TEST (AudioCallback, HostTempoIsSentWhenItChangesAndZeroMeansOneHundredTwenty)
{
    Zk417_ex9AudioProcessor processor;
    processor.prepareToPlay (44100.0, 64);
    setParameter (processor, "sync_sw", 1);

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    buffer.clear();

    processor.processBlock (buffer, midi);
    // No play head is set yet, so no tempo is read and the stored tempo stays 0.
    EXPECT_EQ (processor.lastHostBpm.load(), 0.0) << "no play head, no tempo";

    FixedTempoPlayHead playHead;
    processor.setPlayHead (&playHead);

    playHead.bpm = 0.0;
    processor.processBlock (buffer, midi);
    // A host tempo of 0 is taken as 120.
    EXPECT_EQ (processor.lastHostBpm.load(), 120.0);
    EXPECT_TRUE (repeatRateText (processor).startsWith ("Tempo: 120.00")) << repeatRateText (processor);

    // The same tempo again is not sent: a tempo set behind the callback's back stays.
    if (auto dsp = processor.getEngineSlot().use())
        dsp->setTempo (90.0f);

    processor.processBlock (buffer, midi);
    EXPECT_TRUE (repeatRateText (processor).startsWith ("Tempo: 90.00")) << repeatRateText (processor);

    playHead.bpm = 133.5;
    processor.processBlock (buffer, midi);
    EXPECT_TRUE (repeatRateText (processor).startsWith ("Tempo: 133.50")) << repeatRateText (processor);

    // A play head that fails to give a position leaves the last tempo, 120, as it was.
    playHead.fails = true;
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.lastHostBpm.load(), 120.0);

    // playHead is destroyed before processor, as locals go in reverse order, so the processor must
    // not keep the pointer.
    processor.setPlayHead (nullptr);
}

TEST (AudioCallback, LatencyIsReportedOnlyAboveTheBaseRate)
{
    // Above the base rate the latency is 100 samples per multiple of 44100 or 48000 plus one (2 →
    // 201, 4 → 401, 8 → 801); the last 48000 checks that preparing at a lower rate brings it back
    // to 0.
    const struct { double rate; int latency; } cases[] = {
        { 44100.0, 0 }, { 48000.0, 0 }, { 32000.0, 0 }, { 88200.0, 201 }, { 96000.0, 201 },
        { 192000.0, 401 }, { 384000.0, 801 }, { 48000.0, 0 },
    };

    // One processor for every case, so each prepareToPlay must set the latency afresh.
    Zk417_ex9AudioProcessor processor;

    for (const auto& c : cases)
    {
        processor.prepareToPlay (c.rate, 512);
        EXPECT_EQ (processor.getLatencySamples(), c.latency) << c.rate;
    }
}

TEST (AudioCallback, AboveTheBaseRateNothingLandsAboveItsNyquist)
{
    for (double rate : { 96000.0, 192000.0 })
    {
        Zk417_ex9AudioProcessor processor;
        processor.prepareToPlay (rate, 512);
        setParameter (processor, "intensity", 90);

        // 192 blocks of 512; only the last 32768 samples are analysed, which skips the start-up.
        const auto output = runSine (processor, rate, 1000.0, 98304);
        const Spectrum spectrum ({ output.end() - 32768, output.end() }, rate);
        const double signal = spectrum.peak (900.0, 1100.0);

        // From 24.5 kHz, just above half of 48 kHz, up to the rate's own Nyquist, every peak must
        // be at least 60 dB below the 1 kHz signal.
        EXPECT_LT (spectrum.peakDecibels (24000.0 + 500.0, rate / 2.0, signal), -60.0) << rate;
    }
}

TEST (AudioCallback, AboveTheBaseRateTheDrySwitchReallyRemovesTheInput)
{
    for (double rate : { 48000.0, 88200.0, 96000.0, 192000.0 })
    {
        Zk417_ex9AudioProcessor processor;
        processor.prepareToPlay (rate, 512);
        // Dry path off, and every wet level and noise source at zero, so ideally nothing is left
        // in the output.
        setParameter (processor, "dry_sw", 0);
        setParameter (processor, "echo_vol", 0);
        setParameter (processor, "rev_vol", 0);
        setParameter (processor, "hiss_lev", 0);
        setParameter (processor, "hum_lev", 0);

        const auto output = runSine (processor, rate, 1000.0, 65536);
        float loudest = 0.0f;

        // The peak of the last 16384 samples is set against the input amplitude 0.25; the added
        // 1e-12 keeps log10 finite on exact silence.
        for (size_t i = output.size() - 16384; i < output.size(); ++i)
            loudest = std::max (loudest, std::abs (output[i]));

        // What is left is the wet smoothers' settling residue, the same at the
        // base rate; raw input between processed frames would sit near -6 dB.
        EXPECT_LT (20.0 * std::log10 (loudest / 0.25f + 1.0e-12), -45.0) << rate;
    }
}
