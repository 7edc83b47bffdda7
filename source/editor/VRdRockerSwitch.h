#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A two-state switch drawn with plain graphics: an outlined bar whose lit
// half carries the state word. Any release but the right button's flips it.
class VRdRockerSwitch : public juce::ToggleButton
{
public:
    explicit VRdRockerSwitch (const juce::String& name = {});
    ~VRdRockerSwitch() override;

    void mouseUp (const juce::MouseEvent& event) override;

    // Set before the switch is first shown; does not repaint.
    void setStateTexts (const juce::String& off, const juce::String& on);

    // Height of the state word's font for a switch of the given height.
    static float fontHeightFor (int height);

protected:
    void paintButton (juce::Graphics& g, bool isHighlighted, bool isDown) override;

private:
    juce::String offText;
    juce::String onText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VRdRockerSwitch)
};
