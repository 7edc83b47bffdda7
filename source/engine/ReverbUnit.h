#pragma once

#include "DelayLine.h"
#include "ModulatedDelay.h"
#include "ResonantLowpass.h"
#include "ReverbResonator.h"

#include <cstdint>
#include <memory>

// Eight parallel feedback combs behind a lowpass and two highpass stages,
// followed by a long delay whose read point a 7 Hz resonator swings.
class ReverbUnit
{
public:
    static constexpr int numCombs = 8;

    explicit ReverbUnit (float rate);

    ReverbUnit (const ReverbUnit&) = delete;
    ReverbUnit& operator= (const ReverbUnit&) = delete;

    static std::int32_t combLength (int comb, float rate) noexcept;

    float process (float x) noexcept
    {
        float b = inputFilter.processFixed (x);

        for (int i = 0; i < highpassStages; ++i)
        {
            float& s = highpassState[i];
            const float out = b - s;
            s = s - (s - b) * highpassCoefficient;
            b = out;
        }

        b = b * 0.75f;

        resonator->step (x);

        if (blockPosition == blockLength)
            advanceCombBlock();

        combInputs[blockPosition] = b;
        const float sum = combSums[blockPosition];
        ++blockPosition;

        return outputDelay.process (sum, resonator->position);
    }

    // Silences the unit and stills the resonator.
    void clear() noexcept;

    // The combs run a block at a time, since a comb's output over a block no
    // longer than the comb is already in its buffer when the block starts.
    static constexpr std::int32_t maxBlockLength = 256;

    float rateRatio;
    DelayLine combs[numCombs];
    ModulatedDelay outputDelay;
    std::unique_ptr<ReverbResonator> resonator;
    ResonantLowpass inputFilter;
    float highpassCoefficient;
    float highpassState[4] = {};
    std::int32_t highpassStages = 2;

private:
    void advanceCombBlock() noexcept;

    // The sum over the combs for each frame of the block, and the inputs of
    // the frames taken so far; the combs' buffers and positions are those of
    // the block's start.
    std::int32_t blockLength = 1;
    std::int32_t blockPosition = 0;
    float combSums[maxBlockLength] = {};
    float combInputs[maxBlockLength] = {};
};
