#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace ProgramText
{
    // The text of a stored program name field (zero-terminated, at most the
    // field's size). The editor writes names as UTF-8, so they read back as
    // UTF-8; bytes that are no valid UTF-8 are taken one character each
    // (ISO 8859-1), as the host sees them.
    juce::String programNameText (const char* field, size_t fieldSize);
}
