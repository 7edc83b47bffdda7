#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace InputStage
{
    // The largest input sample passed on, 360 dB above full scale: no real
    // signal comes near it, yet the engine's largest gain from its input to
    // any sum (the reverb's, below 1000) leaves every value far below the
    // float's limit of 3.4e38, as does even the square of such a sample.
    constexpr float maxMagnitude = 1.0e18f;

    // The input stage before the engine. A sample that is no finite number (a
    // fault further up the chain) is taken as silence; a finite one beyond
    // maxMagnitude is held to it. Either would otherwise reach the tape and
    // the reverb as infinity or NaN and stay there, and every later output
    // sample would be NaN.
    inline void holdSamplesInRange (float* samples, int numSamples) noexcept
    {
        // A float's bits without the sign order like its magnitude, with the
        // infinities and NaNs above every finite value: one integer compare a
        // sample finds every one to change (a float compare of the magnitude
        // costs a copy of each sample, to keep its sign).
        std::uint32_t limitBits;
        std::memcpy (&limitBits, &maxMagnitude, sizeof (limitBits));

        for (int i = 0; i < numSamples; ++i)
        {
            std::uint32_t bits;
            std::memcpy (&bits, samples + i, sizeof (bits));

            if ((bits << 1) > (limitBits << 1))
                samples[i] = std::isfinite (samples[i]) ? std::copysign (maxMagnitude, samples[i]) : 0.0f;
        }
    }
}
