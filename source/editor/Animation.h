#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A passive picture: one frame of a film strip drawn at an opacity. Frame
// index numFrames lies past the strip and draws nothing, which the meter uses
// to hide its lamp.
class Animation : public juce::Component
{
public:
    Animation();
    ~Animation() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void setImage (const juce::Image& strip, int frames);
    void setOpacity (float newOpacity);

    // Position 0 shows frame 1 and position 1 frame numFrames (nothing).
    void setPosition (float position);

    int getNumFrames() const noexcept { return numFrames; }
    int getCurrentFrame() const noexcept { return currentFrame; }
    int getFrameWidth() const noexcept { return frameWidth; }
    int getFrameHeight() const noexcept { return frameHeight; }
    float getOpacity() const noexcept { return opacity; }

private:
    juce::Image filmStrip;
    int numFrames = 0;
    int currentFrame = 0;
    int frameWidth = 0;
    int frameHeight = 0;
    float opacity = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Animation)
};
