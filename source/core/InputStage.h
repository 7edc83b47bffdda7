#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace InputStage
{
    // The largest input sample passed on: +24 dBFS, more than any real signal
    // reaches, so real audio passes bit for bit. A corrupt sample beyond it
    // (one near the float's limit sat in the reverb and on the tape for over
    // a minute, at full scale for tens of seconds) is held here and fades
    // within seconds, like any loud click.
    constexpr float maxMagnitude = 16.0f;

    // The input stage before the engine. A sample that is no finite number (a
    // fault further up the chain) is taken as silence; a finite one beyond
    // maxMagnitude is held to it. Infinity or NaN would stay in the tape and
    // the reverb and make every later output sample NaN.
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
