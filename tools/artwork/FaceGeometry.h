#pragma once

#include "EditorControls.h"

#include <juce_graphics/juce_graphics.h>

// Geometry that the strips and the printed panel must agree on: pointer
// angles (radians, 0 up, clockwise positive) and the meter's pivot.
namespace artwork::geometry
{
    constexpr float degrees = juce::MathConstants<float>::pi / 180.0f;

    // Parameter knobs: 97 positions over a 270 degree sweep.
    constexpr int knobFrames = 97;
    constexpr float knobStartAngle = -135.0f * degrees;
    constexpr float knobSweep = 270.0f * degrees;

    inline float knobAngle (int frame)
    {
        return knobStartAngle + knobSweep * (float) frame / (float) (knobFrames - 1);
    }

    // Mode selector: 12 detents, 27 degrees apart.
    constexpr int modeFrames = 12;
    constexpr float modeStep = 27.0f * degrees;

    inline float modeAngle (int mode)
    {
        return (-5.5f + (float) mode) * modeStep;
    }

    // VU needle: 97 positions from rest to full scale, pivot below the window.
    constexpr int needleFrames = 97;
    constexpr float needleStartAngle = -47.0f * degrees;
    constexpr float needleSweep = 94.0f * degrees;
    const juce::Point<float> meterPivot { 60.5f, 80.0f };

    inline float needleAngle (float proportion)
    {
        return needleStartAngle + needleSweep * proportion;
    }

    // The VU scale is proportional to the signal's amplitude, full scale +3 VU.
    inline float vuProportion (float decibels)
    {
        return std::pow (10.0f, decibels / 20.0f) / std::pow (10.0f, 3.0f / 20.0f);
    }

    inline const EditorControl& control (const char* name)
    {
        for (const auto& c : editorControls)
            if (juce::String (c.control) == name)
                return c;

        jassertfalse;
        return editorControls[0];
    }

    inline juce::Rectangle<int> bounds (const EditorControl& c)
    {
        return { c.x, c.y, c.frameWidth, c.frameHeight };
    }

    inline juce::Point<float> centre (const EditorControl& c)
    {
        return bounds (c).toFloat().getCentre();
    }

    // Peak-level LED: the middle of its glow picture.
    inline juce::Point<float> ledCentre()
    {
        return centre (control ("peak-level LED"));
    }
}
