#pragma once

#include <cstddef>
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

// The row whose id is exactly the length bytes at id (compared byte for byte,
// no terminator needed); -1 when none. Allocates nothing: the audio thread
// uses it when it loads a program.
int findParameterRow (const char* id, size_t length) noexcept;
