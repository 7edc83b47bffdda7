#pragma once

#include <cmath>

namespace InputStage
{
    // The input stage before the engine: a sample that is no finite number (a
    // fault further up the chain) is taken as silence. The tape and the reverb
    // would otherwise keep it, and every later output sample would be NaN.
    inline void silenceNonFiniteSamples (float* samples, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            if (! std::isfinite (samples[i]))
                samples[i] = 0.0f;
    }
}
