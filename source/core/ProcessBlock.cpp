/*
 * Runs each audio block: incoming MIDI goes to the handler, the queued output bytes replace the
 * buffer's MIDI, and the engine processes channels 0 and 1 in place through a cubic soft clip. A
 * changed host tempo then reaches the engine.
 */
#include "PluginProcessor.h"

void Zk417_ex9AudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    const auto audioThread = enterAudioCallback();
    juce::ScopedNoDenormals noDenormals;

    const int numFrames = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    for (int channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, numFrames);

    for (const auto metadata : midiMessages)
        handleMidiInput (metadata.getMessage());

    // Cleared first so the host gets back only the queued output events, each at offset 0.
    midiMessages.clear();

    midiOutQueue.drain ([&midiMessages] (const uint8_t (&bytes)[3])
    {
        midiMessages.addEvent (bytes, 3, 0);
    });

    if (numChannels == 0)
        return;

    auto dsp = engine.use();
    const float gain = outputGain.load (std::memory_order_relaxed);
    const int divider = rateDivider.load (std::memory_order_relaxed);
    auto* left = buffer.getWritePointer (0);
    auto* right = numChannels == 2 ? buffer.getWritePointer (1) : nullptr;
    int counter = 0;

    for (int j = 0; j < numFrames; ++j)
    {
        float l = left[j];
        // With one channel, the engine gets the left sample on both sides and only left is written
        // back.
        float r = right != nullptr ? right[j] : l;

        if (counter == 0)
        {
            if (! dsp)
            {
                l = r = 0.0f;
            }
            else
            {
                dsp->processSample (l, r);

                for (auto* sample : { &l, &r })
                {
                    // Cubic soft clip: gain 1 and sample 0.3 give y 0.2001 and output 0.296, and
                    // any y clamped to 1 ends at exactly 1.0.
                    const float y = juce::jlimit (-1.0f, 1.0f, gain * *sample * 0.667f);
                    *sample = y * 1.5f - y * 0.5f * y * y;
                }
            }
        }

        // The counter runs from 0 to divider, so with divider 1 the engine works on frames 0, 2, 4
        // and so on.
        if (++counter > divider)
            counter = 0;

        left[j] = l;

        if (right != nullptr)
            right[j] = r;
    }

    if (auto* playHead = getPlayHead())
    {
        // 120 is used when the host gives no tempo or zero, and the engine is told only when the
        // value changes.
        double bpm = 120.0;

        if (const auto position = playHead->getPosition())
            if (const auto hostBpm = position->getBpm())
                if (*hostBpm != 0.0)
                    bpm = *hostBpm;

        if (dsp && bpm != lastHostBpm.load())
        {
            lastHostBpm = bpm;
            dsp->setTempo ((float) bpm);
        }
    }
}
