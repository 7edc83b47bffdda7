/*
 * Implements the rocker switch. Releases go to flipSwitchOnRelease, which toggles the state and
 * notifies listeners. paintButton redraws from the toggle state and the two state words, using the
 * same grey for the bar outline and the lit half.
 */
#include "VRdRockerSwitch.h"
#include "SwitchRelease.h"

namespace
{
    const juce::Colour barColour { 0xffa0a0a0 };
    const juce::Colour wordColour { 0xff000000 };
}

VRdRockerSwitch::VRdRockerSwitch (const juce::String& name)
    : juce::ToggleButton (name)
{
}

VRdRockerSwitch::~VRdRockerSwitch() = default;

void VRdRockerSwitch::mouseUp (const juce::MouseEvent& event)
{
    flipSwitchOnRelease (*this, event);
}

void VRdRockerSwitch::setStateTexts (const juce::String& off, const juce::String& on)
{
    offText = off;
    onText = on;
}

float VRdRockerSwitch::fontHeightFor (int height)
{
    // 75% of the height, capped at 15. A height of 16 gives 12, and a height of 24 gives 18, which
    // the cap cuts to 15.
    return juce::jmin (0.75f * (float) height, 15.0f);
}

void VRdRockerSwitch::paintButton (juce::Graphics& g, bool, bool)
{
    const auto h = getHeight();
    const auto fontHeight = fontHeightFor (h);
    g.setFont (fontHeight);

    g.setColour (barColour);
    // The outline spans x 10 to 90, with 2 pixels kept clear at the top and bottom.
    g.drawRect (juce::Rectangle<float> (10.0f, 2.0f, 80.0f, (float) (h - 4)), 1.0f);

    const auto on = getToggleState();
    // The lit half is 40 pixels wide, on the left at x 10 when off and on the right at x 50 when
    // on.
    g.fillRect (juce::Rectangle<int> (on ? 50 : 10, 2, 40, h - 4));

    g.setColour (wordColour);
    // The word starts 10 pixels into the lit half, with its baseline at the font height plus 2. A
    // height of 16 puts it at y 14.
    g.drawSingleLineText (on ? onText : offText, on ? 60 : 20, (int) (fontHeight + 2.0f),
                          juce::Justification::left);
}
