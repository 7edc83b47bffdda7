#pragma once

// State-variable filter with unit damping: returns the low band; the caller
// takes input minus low as the upper part.
class ToneCrossover
{
public:
    explicit ToneCrossover (float rate) noexcept
        : frequencyCoefficient ((1.0f / rate) * 1000.0f * 4.0f)
    {
    }

    float process (float x) noexcept
    {
        low = low + frequencyCoefficient * band;
        const float high = x - low - band;
        band = band + frequencyCoefficient * high;
        return low;
    }

    void reset() noexcept { low = band = 0.0f; }

    float frequencyCoefficient;
    float low = 0.0f;
    float band = 0.0f;
};
