#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

// The callback benchmarks' input: a stereo sine computed once, so that the
// measured loop only copies a block of it into the host's buffer (as a host
// hands over a block it has) and the cost of making the input does not grow
// with the device rate.
class CallbackInput
{
public:
    static constexpr int blockSize = 512;

    CallbackInput() : samples (2, numBlocks * blockSize)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < samples.getNumSamples(); ++i)
                samples.setSample (channel, i, 0.3f * std::sin (0.01f * (float) i + (float) channel));
    }

    void copyBlock (int block, juce::AudioBuffer<float>& buffer) const
    {
        const int start = (block % numBlocks) * blockSize;

        for (int channel = 0; channel < 2; ++channel)
            buffer.copyFrom (channel, 0, samples, channel, start, blockSize);
    }

private:
    static constexpr int numBlocks = 64;
    juce::AudioBuffer<float> samples;
};
