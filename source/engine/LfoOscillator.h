#pragma once

#include "RandomGenerator.h"

#include <cstdint>

// Table-driven low-frequency oscillator with an 8.24 fixed-point phase, plus a
// sample-and-hold noise mode that draws one new value per cycle.
class LfoOscillator
{
public:
    static constexpr int tableSize = 256;
    static constexpr std::int32_t firstNoiseWaveform = 5;

    // The generator is the owning engine's; it must outlive the oscillator.
    LfoOscillator (float rate, RandomGenerator& random);

    void setFrequency (float hz) noexcept;

    void selectWaveform (std::int32_t newWaveform, const float* newTable) noexcept
    {
        waveform = newWaveform;
        table = newTable;
    }

    // One value in -0.5..0.5.
    float next() noexcept
    {
        const auto increment = (std::uint32_t) phaseIncrement;
        const std::uint32_t p = phase;
        phase = p + increment;

        if (waveform < firstNoiseWaveform)
        {
            const std::uint32_t i = p >> 24;
            const float f = (float) (p & 0xFFFFFFu) * fractionScale;
            return (1.0f - f) * table[i] + f * table[i + 1];
        }

        // A new value whenever the phase wrapped (or starts at zero).
        if (phase > increment)
            return heldValue;

        heldValue = (float) (random.next() & 0x7FFF) * 3.051757e-5f - 0.5f;
        return heldValue;
    }

    std::int32_t getPhaseIncrement() const noexcept { return phaseIncrement; }

    float sampleRate;
    float fractionScale = 5.9604645e-8f;
    float heldValue = 0.0f;
    std::int32_t waveform = 0;
    std::uint32_t phase = 0;
    const float* table = nullptr;

    // 256 steps and a guard entry equal to the first.
    float sineTable[tableSize + 1];
    float triangleTable[tableSize + 1];
    float squareTable[tableSize + 1];
    float rampUpTable[tableSize + 1];
    float rampDownTable[tableSize + 1];

private:
    void initTables() noexcept;

    std::int32_t phaseIncrement = 0;
    RandomGenerator& random;
};
