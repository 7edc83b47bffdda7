#include "ReverbUnit.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr int combDivisors[ReverbUnit::numCombs] = { 132, 111, 92, 87, 83, 74, 70, 68 };
}

std::int32_t ReverbUnit::combLength (int comb, float rate) noexcept
{
    return std::max<std::int32_t> (1, (std::int32_t) (rate / (float) combDivisors[comb]));
}

ReverbUnit::ReverbUnit (float rate)
    : rateRatio (44100.0f / rate)
{
    for (int i = 0; i < numCombs; ++i)
        combs[i].setSize (combLength (i, rate));

    blockLength = maxBlockLength;

    for (auto& comb : combs)
    {
        comb.feedback = 0.98f;
        blockLength = std::min (blockLength, comb.wrapLength);
    }

    outputDelay.prepare ((std::int32_t) (rate * 0.18f));
    resonator = std::make_unique<ReverbResonator> (rate);
    highpassCoefficient = 2.0f * std::sin ((6.2831855f * 600.0f) / rate);
    inputFilter.setFixed (0.12f * rateRatio, 0.87f);
}

void ReverbUnit::clear() noexcept
{
    for (auto& comb : combs)
        comb.clear();

    outputDelay.clear();
    std::fill (std::begin (highpassState), std::end (highpassState), 0.0f);
    inputFilter.reset();
    resonator->reset();

    // The inputs taken meanwhile were silenced too.
    blockPosition = 0;
    std::fill (std::begin (combSums), std::end (combSums), 0.0f);
}

// The block's inputs go into the combs, then the next block's sums come out,
// added comb by comb in the order a single frame adds them.
void ReverbUnit::advanceCombBlock() noexcept
{
    for (auto& comb : combs)
        comb.takeFeedbackInputs (combInputs, blockPosition);

    std::fill (combSums, combSums + blockLength, 0.0f);

    for (auto& comb : combs)
        comb.addNextOutputs (combSums, blockLength);

    blockPosition = 0;
}

