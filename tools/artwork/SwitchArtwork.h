#pragma once

#include "EditorControls.h"

#include <juce_graphics/juce_graphics.h>

// Chrome bat-lever toggles: the dry and tempo-sync switches, and the mains
// switch with its jewel pilot lamp. Their strips have no alpha channel, so
// each frame is painted over the panel that lies under the switch.
namespace artwork
{
    juce::Image paintToggleStrip (const juce::Image& background, const EditorControl& control);
    juce::Image paintMainsStrip (const juce::Image& background, const EditorControl& control);

    // ON / OFF printed beside the lever on the panel.
    void paintToggleMarks (juce::Graphics& g, const EditorControl& control);
    void paintMainsMarks (juce::Graphics& g, const EditorControl& control);
}
