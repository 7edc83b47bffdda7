#pragma once

#include <juce_graphics/juce_graphics.h>

// The product's nameplate and the maker's badge.
namespace artwork
{
    // Brushed-aluminium plate with "ZK-417 Ex9" and a tag line, fitted to `area`.
    void paintProductLogo (juce::Graphics& g, juce::Rectangle<float> area);

    // A line of text leaning like italics, from its baseline start.
    void drawSlanted (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Point<float> baselineStart);

    // "Vardelo" in an oval, fitted to `area`.
    void paintMakerLogo (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour);
}
