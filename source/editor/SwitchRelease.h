#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Mouse release on a two-state switch: the right button belongs to the
// MIDI-learn menu listening to the same control, so it changes nothing; any
// other release flips the switch and tells the listeners at once.
void flipSwitchOnRelease (juce::Button& button, const juce::MouseEvent& event);
