#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A slider of a parameter control. The right button belongs to the MIDI-learn
// menu listening to the same control: a gesture begun with it moves nothing
// and tells nobody, as on the switches.
class ParameterSlider : public juce::Slider
{
public:
    explicit ParameterSlider (const juce::String& name = {});
    ~ParameterSlider() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;

private:
    // Set by a press with the right button, until the next press: the
    // double click of a right double click comes after its release.
    bool rightButtonGesture = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterSlider)
};
