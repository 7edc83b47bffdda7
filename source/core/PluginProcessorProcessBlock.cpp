#include "InputStage.h"
#include "OutputStage.h"
#include "PluginProcessor.h"

void Zk417_ex9AudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    const auto audioThread = enterAudioCallback();
    juce::ScopedNoDenormals noDenormals;

    const int numFrames = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    beginBlock (buffer, midiMessages);

    auto dsp = engine.use();

    if (numChannels > 0)
    {
        auto* left = buffer.getWritePointer (0);
        auto* right = numChannels == 2 ? buffer.getWritePointer (1) : nullptr;

        if (! dsp)
        {
            // The engine is being built, rebuilt or cleared: silence.
            juce::FloatVectorOperations::clear (left, numFrames);

            if (right != nullptr)
                juce::FloatVectorOperations::clear (right, numFrames);
        }
        else
        {
            // The input as it came, so that a bypass starting later plays in time.
            bypassDelay.write (left, right, numFrames);

            InputStage::holdSamplesInRange (left, numFrames);

            if (right != nullptr)
                InputStage::holdSamplesInRange (right, numFrames);

            const float gain = outputGain.load (std::memory_order_relaxed);

            resampler.process (left, right, numFrames, [&dsp, gain] (float& l, float& r)
            {
                dsp->processSample (l, r);
                l = OutputStage::apply (l, gain);
                r = OutputStage::apply (r, gain);
            });

            // Interpolation can overshoot the soft clip's bound by a hair.
            if (resampler.getFactor() > 1)
            {
                juce::FloatVectorOperations::clip (left, left, -1.0f, 1.0f, numFrames);

                if (right != nullptr)
                    juce::FloatVectorOperations::clip (right, right, -1.0f, 1.0f, numFrames);
            }
        }
    }

    if (auto* host = getPlayHead())
    {
        double bpm = 120.0;

        if (const auto position = host->getPosition())
            if (const auto hostBpm = position->getBpm())
                if (*hostBpm != 0.0)
                    bpm = *hostBpm;

        if (dsp && bpm != lastHostBpm.load (std::memory_order_relaxed))
        {
            lastHostBpm = bpm;
            dsp->setTempo ((float) bpm);
        }
    }
}

void Zk417_ex9AudioProcessor::beginBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    for (int channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    exchangeBlockMidi (midiMessages);
}

void Zk417_ex9AudioProcessor::exchangeBlockMidi (juce::MidiBuffer& midiMessages)
{
    // Only program and controller changes mean anything here; longer events
    // (system exclusive) are passed over without building a message, which
    // would allocate.
    for (const auto metadata : midiMessages)
        if (metadata.numBytes <= 3)
            handleMidiInput (metadata.getMessage());

    midiMessages.clear();

    // At most one echo per parameter: JUCE's addEvent looks for its place from
    // the buffer's start, so the count must stay small.
    midiOutQueue.drain ([&midiMessages] (const uint8_t (&bytes)[3])
    {
        midiMessages.addEvent (bytes, 3, 0);
    });
}
