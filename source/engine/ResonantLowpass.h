#pragma once

#include "ClampCutoff.h"

// Two-pole lowpass with resonance. process() takes its coefficients per call
// and recomputes the feedback only when they change; setFixed()/processFixed()
// serve filters whose coefficients never move.
class ResonantLowpass
{
public:
    float process (float x, float newCutoff, float resonance) noexcept
    {
        const float a = clampCutoff (newCutoff);

        // != is also true for NaN, so a NaN never sticks in the cache.
        if (a != lastCutoff || resonance != lastResonance)
        {
            lastCutoff = a;
            lastResonance = resonance;
            feedback = resonance / (1.0f - a) + resonance;
        }

        return step (x, a);
    }

    void setFixed (float k, float resonance) noexcept
    {
        cutoff = clampCutoff (k);
        feedback = resonance / (1.0f - cutoff) + resonance;
    }

    float processFixed (float x) noexcept { return step (x, cutoff); }

    void reset() noexcept { y1 = y2 = 0.0f; }

    float cutoff = 0.0f;
    float feedback = 0.0f;
    float y1 = 0.0f;
    float y2 = 0.0f;
    float lastCutoff = 0.0f;
    float lastResonance = 0.0f;

private:
    float step (float x, float a) noexcept
    {
        y1 = ((y1 - y2) * feedback + (x - y1)) * a + y1;
        y2 = (y1 - y2) * a + y2;
        return y2;
    }
};
