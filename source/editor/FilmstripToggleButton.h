#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A two-state switch drawn from a 2-frame strip: frame 0 while off, frame 1
// while on. Any release but the right button's flips it.
class FilmstripToggleButton : public juce::ToggleButton
{
public:
    explicit FilmstripToggleButton (const juce::String& name = {});
    ~FilmstripToggleButton() override;

    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    void setImage (const juce::Image& strip);

    int getNumFrames() const noexcept { return numFrames; }
    int getFrameWidth() const noexcept { return frameWidth; }
    int getFrameHeight() const noexcept { return frameHeight; }

private:
    juce::Image filmStrip;
    int numFrames = 0;
    int frameWidth = 0;
    int frameHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilmstripToggleButton)
};
