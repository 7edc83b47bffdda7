/*
 * One-pole smoother whose coefficient depends on whether the input rises or falls.
 */
#pragma once

#include "CoefficientForTime.h"

// Follows a signal with separate rise and fall times.
class EnvelopeFollower
{
public:
    void setTimes (float riseMilliseconds, float fallMilliseconds, float rate) noexcept
    {
        riseCoefficient = coefficientForTime (riseMilliseconds, rate);
        fallCoefficient = coefficientForTime (fallMilliseconds, rate);
    }

    float next (float x) noexcept
    {
        const float g = x > state ? riseCoefficient : fallCoefficient;
        // Keeps the fraction g of the gap between state and x; until setTimes runs, g is 0 and the
        // state jumps to x.
        state = (state - x) * g + x;
        return state;
    }

    float state = 0.0f;
    float riseCoefficient = 0.0f;
    float fallCoefficient = 0.0f;
};
