#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// Colours, fonts and image helpers shared by every painter of the face.
namespace artwork
{
    namespace colours
    {
        const juce::Colour panelTop { 0xff2b2926 };
        const juce::Colour panelBottom { 0xff1a1917 };
        const juce::Colour barFill { 0xff141312 };
        const juce::Colour silkscreen { 0xffeadfc4 };
        const juce::Colour silkscreenDim { 0xffa89e86 };
        const juce::Colour accent { 0xffe0702e };
        const juce::Colour amber { 0xffffb547 };
        const juce::Colour lampRed { 0xffff3a1c };
        const juce::Colour displayGlass { 0xff0b0d07 };
        const juce::Colour displayText { 0xffabab2a };
        const juce::Colour chromeLight { 0xffeceae4 };
        const juce::Colour chromeMid { 0xff9d9a94 };
        const juce::Colour chromeDark { 0xff3c3a37 };
        const juce::Colour cream { 0xfff2e8cd };
        const juce::Colour creamShade { 0xffbfb08c };
    }

    // Angle conventions: radians, 0 pointing up, clockwise positive.
    juce::Point<float> pointOnCircle (juce::Point<float> centre, float radius, float angle);

    juce::Font sansFont (float height, bool bold);
    juce::Font labelFont (float height);

    // A cleared image; ARGB when it needs an alpha channel, RGB otherwise.
    juce::Image makeImage (int width, int height, bool withAlpha);

    // A copy of an area of an image in the given pixel format.
    juce::Image copyArea (const juce::Image& source, juce::Rectangle<int> area, bool withAlpha);

    // Frames of equal size stacked top to bottom into one strip.
    juce::Image stackFrames (const std::vector<juce::Image>& frames, bool withAlpha);

    void gaussianBlur (juce::Image& image, float radius);

    // Fine grain for painted metal and wood, deterministic for a given seed.
    void addNoise (juce::Image& image, juce::Rectangle<int> area, int amplitude, juce::int64 seed);

    // Dims and cools an image towards black, keeping its alpha.
    void multiplyImage (juce::Image& image, float factor);

    void drawLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                    float height, juce::Colour colour, juce::Justification justification);

    // Writes through a temporary file, so an interrupted run leaves the old file.
    bool writePng (const juce::Image& image, const juce::File& file);

    // A small flat-head screw, the slot at the given angle.
    void drawScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle);
}
