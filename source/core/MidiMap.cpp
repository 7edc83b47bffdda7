#include "MidiMap.h"

#include <juce_core/juce_core.h>

#include <cstdlib>

int MidiMap::scaleControllerValue (int min, int max, int controllerValue) noexcept
{
    // In 64 bits, because a map file may hold any two ints.
    const juce::int64 difference = (juce::int64) max - (juce::int64) min;

    if (difference == 0)
        return -1;

    const float scale = 127.0f / (float) std::llabs (difference) + 1.0e-8f;
    const juce::int64 low = juce::jmin (min, max);
    const float scaled = (float) ((juce::int64) controllerValue - low) * scale;

    // Truncated toward zero and limited to 0..127, without ever converting a
    // float that does not fit an int.
    int value = 0;

    if (scaled >= 127.0f)
        value = 127;
    else if (scaled > 0.0f)
        value = (int) scaled;

    return difference < 0 ? 127 - value : value;
}
