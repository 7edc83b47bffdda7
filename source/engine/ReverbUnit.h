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

        float sum = 0.0f;

        for (auto& comb : combs)
            sum = sum + comb.processFeedback (b);

        return outputDelay.process (sum, resonator->position);
    }

    // Silences the unit; the resonator keeps swinging.
    void clear() noexcept;

    float rateRatio;
    DelayLine combs[numCombs];
    ModulatedDelay outputDelay;
    std::unique_ptr<ReverbResonator> resonator;
    ResonantLowpass inputFilter;
    float highpassCoefficient;
    float highpassState[4] = {};
    std::int32_t highpassStages = 2;
};
