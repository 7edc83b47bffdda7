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

    // A block of processFeedback() calls in two steps, for a block no longer
    // than the line: no call would read what an earlier one wrote, so first
    // add the block's outputs to sum, then take its inputs. Each sample sees
    // the same arithmetic as in processFeedback().
    void addNextOutputs (float* sum, std::int32_t frames) const noexcept
    {
        const auto first = std::min (frames, wrapLength - position);
        addTo (sum, buffer.data() + position, first);
        addTo (sum + first, buffer.data(), frames - first);
    }

    void takeFeedbackInputs (const float* x, std::int32_t frames) noexcept
    {
        const auto first = std::min (frames, wrapLength - position);
        feedBack (buffer.data() + position, x, first);
        feedBack (buffer.data(), x + first, frames - first);
        position += frames;

        if (position >= wrapLength)
            position -= wrapLength;
    }

    void setGain (float newGain) noexcept { gain = newGain; }
    float getGain() const noexcept { return gain; }

    std::vector<float> buffer;
    std::int32_t length = 0;
    std::int32_t wrapLength = 0;
    std::int32_t position = 0;
    float feedback = 0.0f;

private:
    static void addTo (float* __restrict sum, const float* __restrict y, std::int32_t frames) noexcept
    {
        for (std::int32_t i = 0; i < frames; ++i)
            sum[i] = sum[i] + y[i];
    }

    void feedBack (float* __restrict y, const float* __restrict x, std::int32_t frames) const noexcept
    {
        for (std::int32_t i = 0; i < frames; ++i)
            y[i] = y[i] * feedback + x[i];
    }

    float gain = 1.0f;
};
