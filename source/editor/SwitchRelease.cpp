/*
 * Shared release handling for two-state switches, called from the rocker switch's mouseUp.
 */
#include "SwitchRelease.h"

void flipSwitchOnRelease (juce::Button& button, const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        return;

    button.setToggleState (! button.getToggleState(), juce::sendNotification);
}
