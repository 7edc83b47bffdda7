/*
 * Builds five 257-entry wave tables for each oscillator, all scaled to -0.5..0.5, and turns a
 * frequency in hertz into the step that next() adds to the 8.24 phase each sample; the triangle
 * table stays selected until selectWaveform() picks another.
 */
#include "LfoOscillator.h"

#include <cmath>
#include <initializer_list>

LfoOscillator::LfoOscillator (float rate, RandomGenerator& randomSource)
    : sampleRate (rate), random (randomSource)
{
    initTables();
    setFrequency (1.0f);
    table = triangleTable;
}

void LfoOscillator::setFrequency (float hz) noexcept
{
    // One cycle is 2^32 phase units, so the step is hz * 2^32 / sampleRate: 1 Hz at 48000 Hz gives
    // about 89478.
    const float increment = hz * 256.0f / sampleRate * 16777216.0f;
    phaseIncrement = (std::int32_t) (std::int64_t) increment;
}

void LfoOscillator::initTables() noexcept
{
    for (int i = 0; i < 64; ++i)
        triangleTable[i] = (float) i / 64.0f;

    for (int i = 64; i < 128; ++i)
        triangleTable[i] = (float) (128 - i) / 64.0f;

    for (int i = 128; i < 192; ++i)
        triangleTable[i] = -(float) (i - 128) / 64.0f;

    for (int i = 192; i < 256; ++i)
        triangleTable[i] = (float) (i - 256) / 64.0f;

    triangleTable[256] = 0.0f;

    for (int i = 0; i <= 256; ++i)
        sineTable[i] = (float) std::sin ((double) ((float) i * 0.00390625f * 6.2831855f));

    for (int j = 0; j < 256; ++j)
    {
        rampUpTable[j] = ((float) j / 255.0f) * 2.0f - 1.0f;
        rampDownTable[j] = -rampUpTable[j];
    }

    rampUpTable[256] = -1.0f;
    rampDownTable[256] = 1.0f;

    for (int i = 0; i < 256; ++i)
        squareTable[i] = i < 128 ? 1.0f : -1.0f;

    squareTable[256] = 1.0f;

    // The halving brings every table from -1..1 to the -0.5..0.5 that next() returns; the
    // triangle's peak of 1 at entry 64 becomes 0.5.
    for (auto* t : { sineTable, triangleTable, squareTable, rampUpTable, rampDownTable })
        for (int i = 0; i <= 256; ++i)
            t[i] *= 0.5f;
}
