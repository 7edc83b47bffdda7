#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>

// The face as the editor shows it: the background with one frame of every
// strip at its place, for looking at the artwork as a whole.
namespace artwork
{
    using StripSet = std::map<juce::String, juce::Image>;

    struct FaceState
    {
        float knobValues[10] = { 0.5f, 0.5f, 1.0f, 0.45f, 0.62f, 0.5f, 0.4f, 0.7f, 0.2f, 0.0f };
        int mode = 6;
        bool dryOn = true;
        bool mainsOn = true;
        bool syncOn = false;
        float level = 0.55f;
        juce::String programName = "Classic Slapback";
    };

    juce::Image composeFace (const StripSet& strips, const FaceState& state);
}
