#pragma once

#include "EditorControls.h"

#include <juce_graphics/juce_graphics.h>

// The rubber push buttons of the top bar: frame 0 up, frame 1 held down
// (pressed in, its symbol lit). No alpha channel: each frame carries the
// panel that lies under the button.
namespace artwork
{
    enum class ButtonSymbol { write, file, previous, next, edit, settings, help };

    juce::Image paintButtonStrip (const juce::Image& background, const EditorControl& control, ButtonSymbol symbol);

    // The recessed well that holds a row of buttons, on the panel.
    void paintButtonWell (juce::Graphics& g, juce::Rectangle<int> buttons);
}
