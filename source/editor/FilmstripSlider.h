#pragma once

#include "ParameterSlider.h"

// A knob drawn as one frame of a vertical film strip, chosen by its value:
// the lowest value shows frame 0, the highest the last frame.
class FilmstripSlider : public ParameterSlider
{
public:
    explicit FilmstripSlider (const juce::String& name = {});
    ~FilmstripSlider() override;

    void paint (juce::Graphics& g) override;

    // The popup bubble shows the display text kept in the value suffix alone.
    juce::String getTextFromValue (double value) override;

    void setImage (const juce::Image& strip, int frames);

    int getNumFrames() const noexcept { return numFrames; }
    int getFrameWidth() const noexcept { return frameWidth; }
    int getFrameHeight() const noexcept { return frameHeight; }

    // The frame that paint draws for the current value, -1 without a strip.
    int getFrameForValue() const;

private:
    juce::Image filmStrip;
    int numFrames = 0;
    int frameWidth = 0;
    int frameHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilmstripSlider)
};
