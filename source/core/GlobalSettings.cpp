/*
 * Holds the global settings table and turns an output level into a linear gain.
 */
#include "GlobalSettings.h"

#include <cmath>
#include <limits>

const GlobalSettingDescriptor GlobalSettings::globalSettingDescriptors[numGlobalSettings] = {
    { "glb_olv", "Output Level",         0, 4, 2 },
    { "glb_stt", "Show Tool Tips",       0, 1, 1 },
    { "glb_rpc", "Receive MIDI Program", 0, 1, 0 },
};

float GlobalSettings::outputGainForLevel (int outputLevel) noexcept
{
    // Level 2 gives (3 - 3) / 6 = 0, so a gain of 1. Level 4 gives 0.5, so a gain of about 1.414.
    const float exponent = ((float) outputLevel * 1.5f - 3.0f) / 6.0f;
    const float gain = std::pow (2.0f, exponent);

    // An infinite gain would turn silence into NaN (infinity times zero).
    return std::isfinite (gain) ? gain : std::numeric_limits<float>::max();
}
