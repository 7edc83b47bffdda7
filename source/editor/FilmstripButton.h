#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A push button drawn from a 2-frame strip: frame 0 while up, frame 1 while
// held down. Mouse handling, repeat and clicks are the base button's.
class FilmstripButton : public juce::Button
{
public:
    explicit FilmstripButton (const juce::String& name = {});
    ~FilmstripButton() override;

    void setImage (const juce::Image& strip);

    int getNumFrames() const noexcept { return numFrames; }
    int getFrameWidth() const noexcept { return frameWidth; }
    int getFrameHeight() const noexcept { return frameHeight; }

protected:
    void paintButton (juce::Graphics& g, bool isHighlighted, bool isDown) override;

private:
    juce::Image filmStrip;
    int numFrames = 0;
    int frameWidth = 0;
    int frameHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilmstripButton)
};
