#pragma once

#include <juce_graphics/juce_graphics.h>

// The cream parameter knob (97 positions) and the mode selector (12 detents).
namespace artwork
{
    juce::Image paintSmallKnobStrip();   // 75 x 7275, ARGB
    juce::Image paintModeSelectorStrip(); // 90 x 1080, ARGB

    // The printed scale around a parameter knob, on the panel.
    void paintKnobScale (juce::Graphics& g, juce::Point<float> centre);

    // The printed detent numbers 1..12 around the mode selector.
    void paintModeScale (juce::Graphics& g, juce::Point<float> centre);
}
