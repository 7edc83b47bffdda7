#pragma once

#include <cmath>

// Conversions between a parameter's integer value 0..max and its normalised
// value 0..1, in single precision and truncated toward zero (never rounded).
namespace ParameterValue
{
    inline float toNormalised (int value, int max) noexcept
    {
        return (float) value / (float) max;
    }

    // trunc (max * x). Values that do not fit an int (huge or NaN input from a
    // host) come back as -1, which every receiver drops like any negative value.
    inline int toInteger (int max, float normalised) noexcept
    {
        const float product = (float) max * normalised;

        if (! (product > -2147483520.0f && product < 2147483520.0f))
            return -1;

        return (int) std::trunc (product);
    }
}
