#pragma once

#include <juce_core/juce_core.h>

// One line per parameter id (and sync_div): "|id|long name|description".
extern const char* const parameterHelpText;

// The description of an id, for the tooltips of the parameter controls;
// "No help for this parameter..." when no line has that id.
juce::String getParameterHelpText (const juce::String& id);
