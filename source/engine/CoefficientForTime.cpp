#include "CoefficientForTime.h"

#include <cmath>

float coefficientForTime (float milliseconds, float rate) noexcept
{
    // Single-precision log and exp on purpose: the figures depend on it.
    return std::exp (std::log (0.01f) / (rate * milliseconds * 0.001f));
}
