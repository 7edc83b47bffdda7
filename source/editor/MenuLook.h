#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The look of the editor's popup menus: JUCE's own on a near-black, slightly
// translucent ground. One is made for each opening of a menu.
class MenuLook : public juce::LookAndFeel_V4
{
public:
    MenuLook()
    {
        setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xf0101010));
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuLook)
};
