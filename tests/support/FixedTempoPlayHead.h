#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A play head that reports one tempo, or fails its position query.
struct FixedTempoPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (fails)
            return {};

        PositionInfo info;
        info.setBpm (bpm);
        return info;
    }

    double bpm = 120.0;
    bool fails = false;
};
