#include "myToolTipWindow.h"

myToolTipWindow::myToolTipWindow()
    : juce::TooltipWindow (nullptr, 700)
{
    lookAndFeel.setColour (juce::TooltipWindow::outlineColourId, juce::Colour (0xff2d0f02));
    lookAndFeel.setColour (juce::TooltipWindow::backgroundColourId, juce::Colour (0xffe2dd20));
    lookAndFeel.setColour (juce::TooltipWindow::textColourId, juce::Colour (0xff101010));
    setLookAndFeel (&lookAndFeel);
}

myToolTipWindow::~myToolTipWindow()
{
    // The look and feel dies before the base window: let go of it first.
    setLookAndFeel (nullptr);
}

juce::String myToolTipWindow::getTipFor (juce::Component& component)
{
    if (! showTips)
        return {};

    return juce::TooltipWindow::getTipFor (component);
}
