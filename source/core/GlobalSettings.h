#pragma once

#include <array>
#include <cstdint>

// One row of the global settings table; the row number is the index into the
// processor's globalSettings.
struct GlobalSettingDescriptor
{
    char id[16];
    char label[64];
    int32_t min;
    int32_t max;
    int32_t defaultValue;
};

constexpr int numGlobalSettings = 3;

// Rows of globalSettingDescriptors.
enum GlobalSettingIndex
{
    outputLevelSetting = 0,         // glb_olv: 0..4 for -3, -1.5, 0, +1.5, +3 dB
    showToolTipsSetting = 1,        // glb_stt
    receiveProgramChangesSetting = 2 // glb_rpc
};

namespace GlobalSettings
{
    // The three values, in table order.
    using Values = std::array<int, numGlobalSettings>;

    extern const GlobalSettingDescriptor globalSettingDescriptors[numGlobalSettings];

    // The linear output gain for an output level: 2 ^ ((1.5 level - 3) / 6), in
    // single precision. Levels outside 0..4 are honoured; a level so high that the
    // power overflows gives the largest finite gain instead of infinity.
    float outputGainForLevel (int outputLevel) noexcept;
}
