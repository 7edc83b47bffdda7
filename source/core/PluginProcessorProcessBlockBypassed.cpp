#include "InputStage.h"
#include "PluginProcessor.h"

#include <algorithm>

namespace
{
    // While bypassed the engine rests, but the resampler's filters go on
    // taking the input, the engine's place left empty. Processing then resumes
    // in time: its first frames carry the bypassed input, delayed as ever.
    void keepResamplerInStep (BandLimitedResampler& resampler, const float* left, const float* right, int numFrames) noexcept
    {
        if (resampler.getFactor() == 1)
            return;

        constexpr int chunkSize = 64;
        float chunkLeft[chunkSize], chunkRight[chunkSize];

        for (int start = 0; start < numFrames; start += chunkSize)
        {
            const int n = std::min (chunkSize, numFrames - start);
            std::copy (left + start, left + start + n, chunkLeft);
            InputStage::holdSamplesInRange (chunkLeft, n);

            if (right != nullptr)
            {
                std::copy (right + start, right + start + n, chunkRight);
                InputStage::holdSamplesInRange (chunkRight, n);
            }

            resampler.process (chunkLeft, right != nullptr ? chunkRight : nullptr, n, [] (float&, float&) {});
        }
    }
}

// The host's bypass: the input leaves unchanged but for the latency that the
// processed path has, so switching never moves the audio in time. MIDI is
// handled as in a processed block (mapped controllers and program changes
// still act, echoes still leave) and incoming MIDI is not passed on.
void Zk417_ex9AudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    const auto audioThread = enterAudioCallback();
    juce::ScopedNoDenormals noDenormals;

    const int numFrames = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    beginBlock (buffer, midiMessages);

    if (numChannels == 0)
        return;

    auto* left = buffer.getWritePointer (0);
    auto* right = numChannels == 2 ? buffer.getWritePointer (1) : nullptr;

    // Holding the engine keeps the resampler and the delay from being
    // reconfigured under this block, as in processBlock.
    if (const auto dsp = engine.use())
    {
        keepResamplerInStep (resampler, left, right, numFrames);
        bypassDelay.process (left, right, numFrames);
    }
    else
    {
        juce::FloatVectorOperations::clear (left, numFrames);

        if (right != nullptr)
            juce::FloatVectorOperations::clear (right, numFrames);
    }
}
