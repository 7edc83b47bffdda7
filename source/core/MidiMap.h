#pragma once

// How an incoming controller value moves a mapped parameter.
namespace MidiMap
{
    // The parameter value 0..127 that controller value gives for an entry's
    // min and max: min..max spans the whole parameter, values outside it hold
    // the nearest end, and max below min inverts the direction. -1 when min
    // equals max (the entry moves nothing). Safe for any two ints, however far apart.
    int scaleControllerValue (int min, int max, int controllerValue) noexcept;
}
