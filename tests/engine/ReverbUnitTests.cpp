/*
 * Tests a reverb unit: an input filter, a chain of highpass stages, eight feedback combs summed,
 * and an output delay whose read point follows a resonator driven by the dry input. Construction
 * derives the comb and output delay lengths and the coefficients from the rate. process runs the
 * combs a block at a time, and processFrameByFrame restates the same chain, stepping each comb
 * every frame, as the bit-for-bit reference. Further tests check silence after construction and
 * after clear, impulse timing and decay, the fading of constant input, and the output delay's
 * indices under a strong low tone.
 */
#include "ReverbUnit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

TEST (ReverbUnit, CombAndOutputDelayLengths)
{
    struct Case { float rate; std::int32_t combs[8]; std::int32_t output; };
    const Case cases[] = {
        { 44100.0f, { 334, 397, 479, 506, 531, 595, 630, 648 }, 7938 },
        { 48000.0f, { 363, 432, 521, 551, 578, 648, 685, 705 }, 8640 },
    };

    // The output delay is 0.18 s at both rates: 7938 / 44100 = 8640 / 48000.
    for (const auto& c : cases)
    {
        ReverbUnit reverb (c.rate);

        for (int i = 0; i < 8; ++i)
        {
            EXPECT_EQ (reverb.combs[i].length, c.combs[i]) << c.rate << " comb " << i;
            EXPECT_EQ (reverb.combs[i].wrapLength, c.combs[i]);
            EXPECT_EQ (reverb.combs[i].feedback, 0.98f);
        }

        EXPECT_EQ (reverb.outputDelay.length, c.output);
        EXPECT_EQ (reverb.outputDelay.position, 1);
    }

    EXPECT_NEAR (ReverbUnit (44100.0f).highpassCoefficient, 0.170763f, 1.0e-6f);
    EXPECT_NEAR (ReverbUnit (48000.0f).highpassCoefficient, 0.156918f, 1.0e-6f);
    EXPECT_NEAR (ReverbUnit (44100.0f).resonator->cosine, 0.9999995f, 1.0e-7f);
    // The cutoff is 0.12 at 44100, scaled by 44100 / rate elsewhere, and compared exactly, so the
    // same expression is required.
    EXPECT_EQ (ReverbUnit (48000.0f).inputFilter.cutoff, 0.12f * (44100.0f / 48000.0f));
}

TEST (ReverbUnit, CombLengthIsAtLeastOneAtAnyRate)
{
    // Even rates as low as 1 Hz must not leave a comb with zero length.
    for (float rate : { 1.0f, 50.0f, 67.0f, 8000.0f })
        for (int i = 0; i < ReverbUnit::numCombs; ++i)
            EXPECT_GE (ReverbUnit::combLength (i, rate), 1) << rate;
}

namespace
{
    // The unit as it runs one frame at a time, every comb stepping on each
    // frame: the reference for the combs that run a block at a time.
    float processFrameByFrame (ReverbUnit& unit, float x)
    {
        // The order must match the unit's: input filter, highpass stages, the 0.75 scale,
        // resonator, comb sum, then the output delay. Any reordering changes rounding and fails
        // the bit-for-bit check.
        float b = unit.inputFilter.processFixed (x);

        for (int i = 0; i < unit.highpassStages; ++i)
        {
            float& s = unit.highpassState[i];
            // Each stage outputs its input minus a lowpass state, then moves that state toward the
            // input by highpassCoefficient.
            const float out = b - s;
            s = s - (s - b) * unit.highpassCoefficient;
            b = out;
        }

        b = b * 0.75f;
        // The resonator is driven by the dry x, not by the filtered b, and its position sets where
        // the output delay reads.
        unit.resonator->step (x);
        float sum = 0.0f;

        for (auto& comb : unit.combs)
            sum = sum + comb.processFeedback (b);

        return unit.outputDelay.process (sum, unit.resonator->position);
    }
}

TEST (ReverbUnit, CombBlocksGiveTheFrameByFrameOutputBitForBit)
{
    // Combs of 363 and more samples, of 60 and more (a block shorter than
    // the longest), and of one or two samples (blocks of one frame).
    for (float rate : { 48000.0f, 44100.0f, 8000.0f, 150.0f })
    {
        ReverbUnit blocks (rate), reference (rate);
        std::uint32_t noise = 99;
        int mismatches = 0;

        for (int n = 0; n < 5000; ++n)
        {
            // Bursts with silence between them; a clear in the middle of a block.
            noise = noise * 1664525u + 1013904223u;
            // The noise is the top 24 bits of the state scaled into [-1, 1), on for 700 frames and
            // silent for 700, alternating.
            const float x = (n / 700) % 2 == 0 ? (float) (noise >> 8) / 8388608.0f - 1.0f : 0.0f;

            // Both units are cleared on the same frame, so they stay comparable afterwards.
            if (n == 2345)
            {
                blocks.clear();
                reference.clear();
            }

            const float y = blocks.process (x);
            const float expected = processFrameByFrame (reference, x);
            // memcmp also catches a sign of zero or NaN bits that == would miss.
            mismatches += std::memcmp (&y, &expected, sizeof (y)) != 0 ? 1 : 0;
        }

        EXPECT_EQ (mismatches, 0) << rate;
    }
}

TEST (ReverbUnit, SilenceInSilenceOutAfterConstructionAndClear)
{
    ReverbUnit reverb (44100.0f);

    // Exactly zero is required, not merely small.
    for (int n = 0; n < 20000; ++n)
        ASSERT_EQ (reverb.process (0.0f), 0.0f) << n;

    for (int n = 0; n < 20000; ++n)
        reverb.process (std::sin ((float) n * 0.05f));

    // clear must reset every state, so exact zero follows at once rather than a decaying tail.
    reverb.clear();

    for (int n = 0; n < 20000; ++n)
        ASSERT_EQ (reverb.process (0.0f), 0.0f) << n;
}

TEST (ReverbUnit, ImpulseArrivesAfterShortestCombAndHalfTheOutputDelay)
{
    struct Case { float rate; int shortestComb; int outputDelay; };

    for (const auto& c : { Case { 44100.0f, 334, 7938 }, Case { 48000.0f, 363, 8640 } })
    {
        ReverbUnit reverb (c.rate);
        std::vector<float> out;

        for (int n = 0; n < 8 * (int) c.rate; ++n)
            out.push_back (reverb.process (n == 0 ? 1.0f : 0.0f));

        int first = -1;

        for (int n = 0; n < (int) out.size() && first < 0; ++n)
            if (out[(size_t) n] != 0.0f)
                first = n;

        // The read point sits L - 1 - L/2 samples behind the newest one; the
        // interpolation partner may bring the first sample in one frame early.
        const int expected = c.shortestComb + (c.outputDelay - 1 - c.outputDelay / 2);
        // For example, at 44100 the first sample is expected at 334 + (7938 - 1 - 3969) = 4302, or
        // at 4301.
        EXPECT_GE (first, expected - 1) << c.rate;
        EXPECT_LE (first, expected) << c.rate;

        // The tail decays: the slowest comb loses about 75 % per second.
        auto peak = [&] (int from, int count)
        {
            float p = 0.0f;

            for (int n = from; n < from + count; ++n)
                p = std::max (p, std::abs (out[(size_t) n]));

            return p;
        };

        // The windows are one second long, and the later one starts five seconds after the first
        // output.
        const int second = (int) c.rate;
        const float early = peak (first, second);
        const float late = peak (first + 5 * second, second);
        EXPECT_GT (early, 0.0f);
        EXPECT_GT (late, 0.0f);
        // At about 75 % lost per second, five seconds leave 0.25^5, roughly 0.001, under the 1 %
        // required.
        EXPECT_LT (late, early * 0.01f);
    }
}

TEST (ReverbUnit, ConstantInputLeavesNoLastingOutput)
{
    ReverbUnit reverb (48000.0f);
    float peakEarly = 0.0f, peakLate = 0.0f;

    // The highpass stages drive their output toward zero for a steady input, so after an early
    // response the last second must be near silent.
    for (int n = 0; n < 48000 * 12; ++n)
    {
        const float y = std::abs (reverb.process (0.5f));

        if (n < 48000)
            peakEarly = std::max (peakEarly, y);
        else if (n >= 48000 * 11)
            peakLate = std::max (peakLate, y);
    }

    EXPECT_GT (peakEarly, 0.01f);
    EXPECT_LT (peakLate, 1.0e-4f);
}

TEST (ReverbUnit, StrongSevenHertzInputKeepsOutputDelayReadInside)
{
    // A sustained 7 Hz tone of amplitude 2 swings the resonator below -0.5.
    ReverbUnit reverb (44100.0f);
    float lowest = 0.0f;

    for (int n = 0; n < 44100 * 30; ++n)
    {
        const float x = 2.0f * (float) std::sin (2.0 * M_PI * 7.0 * n / 44100.0);
        const float y = reverb.process (x);

        // The lowest resonator position is recorded to prove that the swing below -0.5 actually
        // happened.
        lowest = std::min (lowest, reverb.resonator->position);
        ASSERT_TRUE (std::isfinite (y)) << n;
        // The read index may reach length, and the next index likewise, but the read index must
        // never go negative.
        ASSERT_GE (reverb.outputDelay.readIndex, 0);
        ASSERT_LE (reverb.outputDelay.readIndex, reverb.outputDelay.length);
        ASSERT_LE (reverb.outputDelay.nextIndex, reverb.outputDelay.length);
    }

    EXPECT_LT (lowest, -0.5f);
}
