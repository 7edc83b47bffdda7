#pragma once

#include <juce_graphics/juce_graphics.h>

// The VU meter (face, needle, glass) and the peak-level LED.
namespace artwork
{
    // The meter's face in a 121 x 61 area at `origin`: lit with a warm lamp,
    // or as it looks with the mains off.
    void paintMeterFace (juce::Graphics& g, juce::Point<int> origin, bool lit);

    juce::Image paintMeterStrip();      // 121 x 122, RGB: unlit, lit
    juce::Image paintNeedleStrip();     // 121 x 5917, ARGB: rest to full scale
    juce::Image paintGlassStrip();      // 121 x 122, ARGB: empty, glass
    juce::Image paintLedGlow();         // 93 x 96, ARGB

    void paintUnlitLed (juce::Graphics& g, juce::Point<float> centre);
}
