#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

// Fixed delay element: a feedback comb in the reverb, a short feedforward
// (azimuth) line at each tape head.
class DelayLine
{
public:
    DelayLine() = default;

    // One spare element past the used range, kept at zero.
    void setSize (std::int32_t newLength)
    {
        length = newLength;
        wrapLength = newLength;
        buffer.assign ((size_t) newLength + 1, 0.0f);
        position = 0;
    }

    void clear() noexcept
    {
        std::fill (buffer.begin(), buffer.end(), 0.0f);
        position = 0;
    }

    // Returns the sample stored wrapLength calls earlier.
    float processFeedback (float x) noexcept
    {
        const float y = buffer[(size_t) position];
        buffer[(size_t) position] = y * feedback + x;

        if (++position == wrapLength)
            position = 0;

        return y;
    }

    // x[n] + gain * x[n - (wrapLength - 1)].
    float processFeedforward (float x) noexcept
    {
        buffer[(size_t) position] = x;

        if (++position == wrapLength)
            position = 0;

        return buffer[(size_t) position] * gain + x;
    }

    void setGain (float newGain) noexcept { gain = newGain; }
    float getGain() const noexcept { return gain; }

    std::vector<float> buffer;
    std::int32_t length = 0;
    std::int32_t wrapLength = 0;
    std::int32_t position = 0;
    float feedback = 0.0f;

private:
    float gain = 1.0f;
};
