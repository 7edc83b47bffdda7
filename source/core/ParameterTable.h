#pragma once

#include <cstdint>

// One row of the fixed parameter table; the row number is the parameter's
// index everywhere (processor, engine, programs, MIDI map, state, editor).
struct ParameterDescriptor
{
    char group[16];
    char id[16];
    char name[128];
    int32_t max;
    int32_t defaultValue;
    int32_t defaultCc;
    int32_t mainPanel;
};

constexpr int numParameters = 39;

extern const ParameterDescriptor parameterDescriptors[numParameters];
