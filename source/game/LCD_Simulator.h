#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

// Shows the game's 320 x 240 frame buffer at twice its size with hard pixel
// edges, runs the game 30 frames a second and takes every key while it has
// the focus (it gets the focus whenever the game window is activated).
// The frame buffer and the game are process-wide, so only one display exists
// at a time (the game window sees to that).
class LCD_Simulator : public juce::AnimatedAppComponent,
                      public juce::KeyListener
{
public:
    LCD_Simulator();
    ~LCD_Simulator() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void update() override;

    using juce::Component::keyPressed;
    using juce::Component::keyStateChanged;
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    bool keyStateChanged (bool isKeyDown, juce::Component* originatingComponent) override;

    int playerStep = 0;     // -2, 0 or +2 pixels per frame, from the arrows

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LCD_Simulator)
};
