#pragma once

#include "ParameterTable.h"

#include <array>

// How an incoming controller value moves a mapped parameter.
namespace MidiMap
{
    // The fields of one MidiMapEntry, as read at one moment.
    struct EntryValues
    {
        int cc = -1, channel = 0, min = 0, max = 127;

        bool operator== (const EntryValues& other) const noexcept
        {
            return cc == other.cc && channel == other.channel && min == other.min && max == other.max;
        }

        bool operator!= (const EntryValues& other) const noexcept { return ! operator== (other); }
    };

    // The whole map, in table order.
    using Values = std::array<EntryValues, numParameters>;

    // The parameter value 0..127 that controller value gives for an entry's
    // min and max: min..max spans the whole parameter, values outside it hold
    // the nearest end, and max below min inverts the direction. -1 when min
    // equals max (the entry moves nothing). Safe for any two ints, however far apart.
    int scaleControllerValue (int min, int max, int controllerValue) noexcept;
}
