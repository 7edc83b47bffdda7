/*
 * Tests the small DSP building blocks: the random generator, the precomputed dropout runs,
 * time-to-coefficient conversion, plain and modulated delay lines, the resonant lowpass, the LFO
 * tables and noise mode, the smoother, the envelope follower, the head filter and the tone
 * crossover. Many tests read or write public members such as buffer, position, feedback and state
 * directly, so they pin down internal state as well as output. Several expected figures are exact
 * float results and are compared with EXPECT_EQ. DropoutRuns is checked against a reference that
 * takes one random draw per sample, and the two must leave the generator in the same place.
 */
#include "CoefficientForTime.h"
#include "DelayLine.h"
#include "DropoutRuns.h"
#include "EnvelopeFollower.h"
#include "HeadFilter.h"
#include "LfoOscillator.h"
#include "ModulatedDelay.h"
#include "ParameterSmoother.h"
#include "RandomGenerator.h"
#include "ResonantLowpass.h"
#include "ToneCrossover.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    // Deterministic test signal in -1..1.
    std::vector<float> testSignal (int n)
    {
        RandomGenerator random (1234);
        std::vector<float> x ((size_t) n);

        for (auto& v : x)
            v = (float) random.next() / 16384.0f - 1.0f;

        return x;
    }
}

//==============================================================================
TEST (RandomGenerator, SameSeedSameSequenceWithinRange)
{
    RandomGenerator a (42), b (42), c (43);
    bool differs = false;
    double sum = 0.0;
    constexpr int n = 100000;

    for (int i = 0; i < n; ++i)
    {
        const int va = a.next();
        ASSERT_EQ (va, b.next());
        ASSERT_GE (va, 0);
        ASSERT_LE (va, 0x7FFF);
        differs = differs || va != c.next();
        sum += va;
    }

    EXPECT_TRUE (differs);
    // The mean of a uniform draw from 0 to 32767 is 16383.5.
    EXPECT_NEAR (sum / n, 16383.5, 200.0);
}

TEST (RandomGenerator, HitsZeroAboutOnceIn32768Draws)
{
    // The dropout table relies on (r & 0x7FFF) == 0 occurring at that rate.
    RandomGenerator random (7);
    int zeros = 0;

    // 32768 * 64 draws should give about 64 zeros, and the bounds allow a wide margin either side.
    for (int i = 0; i < 32768 * 64; ++i)
        zeros += random.next() == 0 ? 1 : 0;

    EXPECT_GT (zeros, 32);
    EXPECT_LT (zeros, 110);
}

//==============================================================================
namespace
{
    // One byte per sample, drawn the way the runs are drawn.
    std::vector<float> dropoutFlagsDrawnOneByOne (std::int32_t length, std::int32_t runLength, RandomGenerator& random)
    {
        // A zero in the low 15 bits restarts the counter, and samples are flagged while it is
        // below runLength. A zero drawn inside a run therefore lengthens it: with runLength 3,
        // zeros at 10 and 11 flag samples 10 through 13.
        std::vector<float> flags ((size_t) length);
        // The counter starts at runLength, so no run is active before the first zero.
        std::int32_t counter = runLength;

        for (auto& flag : flags)
        {
            if ((random.next() & 0x7FFF) == 0)
                counter = 0;

            flag = counter < runLength ? 1.0f : 0.0f;

            if (counter < runLength)
                ++counter;
        }

        return flags;
    }
}

TEST (DropoutRuns, SameFlagsAndRandomDrawsAsOneFlagPerSample)
{
    struct Case { std::int32_t length, runLength; std::uint64_t seed; };

    // A 24 s tape at 48 kHz, a short tape whose runs often meet, no runs at all.
    for (const auto& c : { Case { 1152000, 2160, 3 }, Case { 200000, 30000, 9 }, Case { 5000, 0, 4 } })
    {
        RandomGenerator forRuns (c.seed), forFlags (c.seed);
        DropoutRuns runs (c.length, c.runLength, forRuns);
        const auto flags = dropoutFlagsDrawnOneByOne (c.length, c.runLength, forFlags);

        // The generator goes on where the one-by-one drawing left it.
        EXPECT_EQ (forRuns.next(), forFlags.next());

        int mismatches = 0;

        // Forward as the tape moves, with the wrap back to the start.
        for (int pass = 0; pass < 2; ++pass)
            for (std::int32_t i = 0; i < c.length; ++i)
                mismatches += runs.at (i) != flags[(size_t) i] ? 1 : 0;

        // Backwards and in jumps.
        for (std::int32_t i = c.length - 1; i >= 0; i -= 7)
            mismatches += runs.at (i) != flags[(size_t) i] ? 1 : 0;

        RandomGenerator jumps (11);

        for (int n = 0; n < 100000; ++n)
        {
            // Two 15-bit draws form a 30-bit value, which the modulo brings to an index from 0 to
            // length - 1.
            const auto i = (std::int32_t) (((std::int64_t) jumps.next() << 15 | jumps.next()) % c.length);
            mismatches += runs.at (i) != flags[(size_t) i] ? 1 : 0;
        }

        EXPECT_EQ (mismatches, 0) << "length " << c.length;

        // Runs are kept apart: touching runs are one run.
        const auto& list = runs.getRuns();

        for (size_t r = 1; r < list.size(); ++r)
            EXPECT_LT (list[r - 1].end, list[r].start);
    }
}

//==============================================================================
TEST (CoefficientForTime, KnownFigures)
{
    struct Case { float ms, rate, expected; };

    // Each coefficient raised to the power N = ms * rate / 1000 gives 0.01. For example, 20 ms at
    // 44.1 kHz is 882 samples, and 0.01^(1/882) is about 0.994792.
    for (const auto& c : { Case { 20.0f, 44100.0f, 0.994792f },
                           Case { 3000.0f, 44100.0f, 0.999965f },
                           Case { 100.0f, 44100.0f, 0.998956f } })
        EXPECT_NEAR (coefficientForTime (c.ms, c.rate), c.expected, 1.0e-6f) << c.ms << " ms";
}

TEST (CoefficientForTime, DecaysToOnePercentInThatTime)
{
    const float k = coefficientForTime (50.0f, 48000.0f);
    float state = 1.0f;

    // 2400 samples is 50 ms at 48 kHz.
    for (int i = 0; i < 2400; ++i)
        state *= k;

    EXPECT_NEAR (state, 0.01f, 1.0e-4f);
}

//==============================================================================
TEST (DelayLine, FeedbackCombReturnsSampleFromLengthCallsAgoAndRecirculates)
{
    for (int length : { 1, 2, 44, 334 })
    {
        DelayLine line;
        line.setSize (length);
        line.feedback = 0.98f;

        // The buffer holds one slot more than the length.
        ASSERT_EQ (line.buffer.size(), (size_t) length + 1);

        std::vector<float> out;

        // An impulse at n = 0 comes back at length, 2 * length and 3 * length, losing a factor of
        // the 0.98 feedback each time.
        for (int n = 0; n < 3 * length + 1; ++n)
            out.push_back (line.processFeedback (n == 0 ? 1.0f : 0.0f));

        for (int n = 0; n < (int) out.size(); ++n)
        {
            const float expected = n == length ? 1.0f
                                 : n == 2 * length ? 0.98f
                                 : n == 3 * length ? 0.98f * 0.98f
                                 : 0.0f;
            EXPECT_EQ (out[(size_t) n], expected) << "length " << length << " n " << n;
        }

        // The extra slot past length must still be zero after the run.
        EXPECT_EQ (line.buffer[(size_t) length], 0.0f);
    }
}

TEST (DelayLine, FeedforwardAddsGainTimesSampleFromLengthMinusOneAgo)
{
    for (int length : { 2, 44, 48 })
    {
        DelayLine line;
        line.setSize (length);
        line.setGain (-0.25f);
        const auto x = testSignal (4 * length);

        for (int n = 0; n < (int) x.size(); ++n)
        {
            // The output is x[n] + gain * x[n - (length - 1)], so a length of 2 mixes in the
            // previous sample.
            const int back = n - (length - 1);
            const float expected = (back >= 0 ? x[(size_t) back] : 0.0f) * -0.25f + x[(size_t) n];
            ASSERT_EQ (line.processFeedforward (x[(size_t) n]), expected) << "length " << length << " n " << n;
        }
    }
}

//==============================================================================
class ModulatedDelayReads : public ::testing::TestWithParam<int> {};

TEST_P (ModulatedDelayReads, ReadOffsetSelectsSampleBack)
{
    const int length = GetParam();

    struct Case { float modulation; int samplesBack; float fraction; };

    // A modulation span of 1 covers the whole length, so an offset of 0.25 / length moves the read
    // by a quarter sample. Modulation -0.5 reads length - 1 samples back, and 0.5 reaches offset
    // length, which wraps back to the same spot.
    const float quarter = 0.25f / (float) length; // moves the read a quarter sample
    const Case cases[] = {
        { -0.5f, length - 1, 0.0f },               // the oldest sample
        { 0.0f, length - 1 - length / 2, (length % 2) * 0.5f }, // odd lengths land half way
        { 0.5f, length - 1, 0.0f },                // offset L wraps to 0
        { -0.5f + quarter, length - 1, 0.25f },    // a quarter toward the next newer
    };

    for (const auto& c : cases)
    {
        ModulatedDelay delay;
        delay.prepare (length);

        // Ramp input: the value written n calls before the newest is newest - n.
        float out = 0.0f;
        const int calls = 3 * length;

        for (int n = 1; n <= calls; ++n)
            out = delay.process ((float) n, c.modulation);

        // With the ramp input, the value written samplesBack calls before the last call is calls -
        // samplesBack, and the fraction moves the read toward the newer sample.
        const float expected = (float) (calls - c.samplesBack) + c.fraction;
        EXPECT_NEAR (out, expected, 1.0e-3f) << "length " << length << " modulation " << c.modulation;
    }
}

INSTANTIATE_TEST_SUITE_P (Lengths, ModulatedDelayReads, ::testing::Values (3, 220, 240, 7938));

TEST (ModulatedDelay, PreparedDelayStartsAtOneAndReturnsZerosUntilFilled)
{
    constexpr int length = 220;
    ModulatedDelay delay;
    delay.prepare (length);

    // prepare leaves position at 1 and sizes the buffer to length + 1.
    EXPECT_EQ (delay.position, 1);
    EXPECT_EQ (delay.buffer.size(), (size_t) length + 1);

    for (int n = 1; n < length; ++n)
        ASSERT_EQ (delay.process (1.0f + (float) n, -0.5f), 0.0f) << n;

    // The value written on the first call, 2, comes out length - 1 calls later, on call 220.
    EXPECT_EQ (delay.process (999.0f, -0.5f), 2.0f);
}

TEST (ModulatedDelay, ModulationOutsideRangeIsClampedAndNeverReadsOutside)
{
    struct Case { float given, clamped; };
    const Case cases[] = { { -0.7f, -0.5f }, { -3.0f, -0.5f }, { 0.9f, 0.5f }, { 40.0f, 0.5f },
                           { std::numeric_limits<float>::quiet_NaN(), -0.5f } };

    for (const auto& c : cases)
    {
        ModulatedDelay given, clamped;
        given.prepare (240);
        clamped.prepare (240);

        for (int n = 1; n < 1000; ++n)
        {
            const float a = given.process ((float) n, c.given);
            ASSERT_GE (given.readIndex, 0);
            // Both read indices must stay within 0..length, the valid slots of the length + 1
            // buffer.
            ASSERT_LE (given.readIndex, given.length);
            ASSERT_GE (given.nextIndex, 0);
            ASSERT_LE (given.nextIndex, given.length);
            ASSERT_EQ (a, clamped.process ((float) n, c.clamped)) << c.given;
        }
    }
}

TEST (ModulatedDelay, ClearZeroesEverything)
{
    ModulatedDelay delay;
    delay.prepare (50);

    for (int n = 0; n < 120; ++n)
        delay.process (1.0f, 0.1f);

    delay.clear();
    // clear leaves position at 0, whereas prepare leaves it at 1.
    EXPECT_EQ (delay.position, 0);

    for (float v : delay.buffer)
        EXPECT_EQ (v, 0.0f);
}

//==============================================================================
TEST (ResonantLowpass, CutoffOutsideRangeActsAsItsLimit)
{
    struct Case { float given, limit; };
    const auto x = testSignal (500);

    // The cutoff is held within 0.0001..0.9999, and 1.0 itself is clamped as well.
    for (const auto& c : { Case { 0.0f, 0.0001f }, Case { -1.0f, 0.0001f }, Case { 2.0f, 0.9999f }, Case { 1.0f, 0.9999f } })
    {
        ResonantLowpass given, limited;

        for (float v : x)
            ASSERT_EQ (given.process (v, c.given, 0.3f), limited.process (v, c.limit, 0.3f)) << c.given;
    }
}

TEST (ResonantLowpass, FeedbackIsRecomputedOnlyWhenACoefficientChanges)
{
    ResonantLowpass filter;
    filter.process (0.5f, 0.2f, 0.25f);
    // Feedback is q / (1 - cutoff) + q; with cutoff 0.2 and q 0.25 that is 0.3125 + 0.25 = 0.5625.
    EXPECT_FLOAT_EQ (filter.feedback, 0.25f / (1.0f - 0.2f) + 0.25f);

    // Any recomputation on the next call would overwrite this marker value.
    filter.feedback = 123.0f; // a recomputation would overwrite this
    filter.process (0.5f, 0.2f, 0.25f);
    EXPECT_EQ (filter.feedback, 123.0f);

    filter.process (0.5f, 0.2f, 0.3f);
    EXPECT_FLOAT_EQ (filter.feedback, 0.3f / (1.0f - 0.2f) + 0.3f);

    filter.feedback = 123.0f;
    // A change of cutoff alone must also recompute: 0.3 / 0.75 + 0.3 = 0.7.
    filter.process (0.5f, 0.25f, 0.3f);
    EXPECT_FLOAT_EQ (filter.feedback, 0.3f / (1.0f - 0.25f) + 0.3f);
}

TEST (ResonantLowpass, FixedFormMatchesPerCallForm)
{
    ResonantLowpass fixed, perCall;
    fixed.setFixed (0.12f, 0.87f);
    EXPECT_EQ (fixed.cutoff, 0.12f);

    // processFixed must give the same bits as process called with the same two values.
    for (float v : testSignal (2000))
        ASSERT_EQ (fixed.processFixed (v), perCall.process (v, 0.12f, 0.87f));
}

TEST (ResonantLowpass, PassesDcWithUnitGain)
{
    ResonantLowpass filter;
    float y = 0.0f;

    for (int n = 0; n < 20000; ++n)
        y = filter.process (1.0f, 0.05f, 0.2f);

    // At cutoff 0.05, 20000 samples of constant input must settle to within 1e-5 of that input.
    EXPECT_NEAR (y, 1.0f, 1.0e-5f);
}

//==============================================================================
TEST (LfoOscillator, TablesAfterHalving)
{
    RandomGenerator random (1);
    LfoOscillator lfo (44100.0f, random);

    struct Case { const float* table; int index; float expected; };
    // The tables span -0.5..0.5. Index 256 equals index 0 in every table. The triangle peaks at 64
    // and falls by 1/128 per step, the square is +0.5 for indices 0..127, and the ramps run from
    // one limit at 0 to the other at 255.
    const Case cases[] = {
        { lfo.triangleTable, 0, 0.0f }, { lfo.triangleTable, 64, 0.5f }, { lfo.triangleTable, 128, 0.0f },
        { lfo.triangleTable, 192, -0.5f }, { lfo.triangleTable, 65, 63.0f / 128.0f }, { lfo.triangleTable, 256, 0.0f },
        { lfo.squareTable, 0, 0.5f }, { lfo.squareTable, 127, 0.5f }, { lfo.squareTable, 128, -0.5f },
        { lfo.squareTable, 255, -0.5f }, { lfo.squareTable, 256, 0.5f },
        { lfo.rampUpTable, 0, -0.5f }, { lfo.rampUpTable, 255, 0.5f }, { lfo.rampUpTable, 256, -0.5f },
        { lfo.rampDownTable, 0, 0.5f }, { lfo.rampDownTable, 255, -0.5f }, { lfo.rampDownTable, 256, 0.5f },
        { lfo.sineTable, 0, 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.table[c.index], c.expected) << "index " << c.index;

    // The sine entries carry rounding, so they are compared within a tolerance.
    EXPECT_NEAR (lfo.sineTable[64], 0.5f, 1.0e-7f);
    EXPECT_NEAR (lfo.sineTable[192], -0.5f, 1.0e-7f);
    EXPECT_NEAR (lfo.sineTable[256], 0.0f, 1.0e-6f);
}

TEST (LfoOscillator, TriangleModeFollowsTableAtSetFrequency)
{
    RandomGenerator random (1);
    LfoOscillator lfo (48000.0f, random);
    lfo.setFrequency (4.0f);

    // The increment is a 32-bit fixed-point phase step, frequency * 2^32 / rate; 4 Hz at 48 kHz
    // gives about 357914.
    EXPECT_NEAR ((double) lfo.getPhaseIncrement(), 4.0 * 4294967296.0 / 48000.0, 1.0);

    // A quarter cycle (3000 samples) reaches the peak, half a cycle zero again.
    std::vector<float> out;

    // At 4 Hz one cycle is 12000 samples, so 3000 samples is a quarter cycle and 6000 is half.
    for (int n = 0; n <= 6000; ++n)
        out.push_back (lfo.next());

    EXPECT_EQ (out[0], 0.0f);
    EXPECT_NEAR (out[3000], 0.5f, 1.0e-3f);
    EXPECT_NEAR (out[6000], 0.0f, 1.0e-3f);
}

TEST (LfoOscillator, NoiseModeDrawsAtStartThenHoldsForOneCycle)
{
    constexpr std::uint64_t seed = 99;
    RandomGenerator random (seed), reference (seed);
    LfoOscillator lfo (44100.0f, random);
    lfo.selectWaveform (5, lfo.squareTable);

    // 3.051757e-5 is about 1/32768, so each noise value runs from -0.5 up to just under 0.5.
    const float first = (float) (reference.next() & 0x7FFF) * 3.051757e-5f - 0.5f;
    const float second = (float) (reference.next() & 0x7FFF) * 3.051757e-5f - 0.5f;
    ASSERT_NE (first, second);

    EXPECT_EQ (lfo.next(), first);

    int changedAt = -1;

    for (int n = 1; n < 50000 && changedAt < 0; ++n)
    {
        const float v = lfo.next();

        if (v != first)
        {
            changedAt = n;
            EXPECT_EQ (v, second);
        }
    }

    // The second value must appear about 44100 samples in, so here one cycle at the oscillator's
    // default frequency lasts that long.
    EXPECT_GE (changedAt, 44099);
    EXPECT_LE (changedAt, 44101);
}

TEST (LfoOscillator, NoiseValuesStayInRange)
{
    RandomGenerator random (5);
    LfoOscillator lfo (44100.0f, random);
    lfo.selectWaveform (5, lfo.squareTable);
    // At 4000 Hz a new value is drawn about every 11 samples, so the run covers many draws.
    lfo.setFrequency (4000.0f);

    for (int n = 0; n < 200000; ++n)
    {
        const float v = lfo.next();
        ASSERT_GE (v, -0.5f);
        ASSERT_LT (v, 0.5f);
    }
}

//==============================================================================
TEST (ParameterSmoother, CrossesHalfOnCall69AndSettlesAboveTarget)
{
    ParameterSmoother smoother;
    // 1 - 0.99 in float does not give exactly 0.01, and the test requires the smoother to use the
    // former.
    EXPECT_EQ (smoother.weight, 1.0f - 0.99f);
    EXPECT_NE (smoother.weight, 0.01f);

    int crossed = 0;

    for (int call = 1; call <= 100 && crossed == 0; ++call)
        if (smoother.next (1.0f) >= 0.5f)
            crossed = call;

    // A one-pole step with weight 0.01 reaches 1 - 0.99^n after n calls: 0.99^68 is about 0.505
    // and 0.99^69 about 0.4998, so 0.5 is first crossed on call 69.
    EXPECT_EQ (crossed, 69);

    float v = 0.0f;

    for (int n = 0; n < 5000; ++n)
        v = smoother.next (1.0f);

    // Rounding leaves the settled value slightly above the target, and the test pins that exact
    // figure.
    EXPECT_NEAR (v, 1.0000856f, 2.0e-6f);
}

//==============================================================================
TEST (EnvelopeFollower, RisesAndFallsWithTheirOwnCoefficients)
{
    EnvelopeFollower follower;
    follower.setTimes (50.0f, 3000.0f, 44100.0f);

    follower.state = 0.0f;
    follower.next (1.0f);
    // From 0 toward 1 the state becomes 1 - rise, and from 1 toward 0 it becomes fall, so each
    // coefficient is the weight kept on the old state. The longer fall time therefore gives the
    // larger coefficient.
    EXPECT_FLOAT_EQ (follower.state, 1.0f - follower.riseCoefficient);

    follower.state = 1.0f;
    follower.next (0.0f);
    EXPECT_FLOAT_EQ (follower.state, follower.fallCoefficient);
    EXPECT_GT (follower.fallCoefficient, follower.riseCoefficient);
}

//==============================================================================
TEST (HeadFilter, QualityZeroIsTransparentOthersTilt)
{
    HeadFilter flat, bright;

    for (float v : testSignal (3000))
    {
        // Quality 0 must return every input bit for bit.
        ASSERT_EQ (flat.process (v, 0.0f), v);
        // The output at quality 0.25 is not checked here; this loop only runs that setting.
        bright.process (v, 0.25f);
    }

    // Positive quality lowers DC and lifts the highest frequency (alternating signal).
    HeadFilter dc, nyquist;
    float dcOut = 0.0f, nyquistOut = 0.0f;

    for (int n = 0; n < 200; ++n)
    {
        dcOut = dc.process (1.0f, 0.25f);
        // An alternating signal of +1 and -1 sits at the Nyquist frequency.
        nyquistOut = nyquist.process ((n % 2) == 0 ? 1.0f : -1.0f, 0.25f);
    }

    EXPECT_LT (std::abs (dcOut), 1.0f);
    EXPECT_GT (std::abs (nyquistOut), 1.0f);
}

//==============================================================================
TEST (ToneCrossover, LowBandKeepsDcAndDropsNyquist)
{
    for (float rate : { 44100.0f, 48000.0f })
    {
        ToneCrossover dc (rate), nyquist (rate);
        // The coefficient must come out as exactly (1 / rate) * 1000 * 4, multiplied in that
        // order.
        EXPECT_EQ (dc.frequencyCoefficient, (1.0f / rate) * 1000.0f * 4.0f);
        float dcLow = 0.0f, nyquistLow = 0.0f;

        for (int n = 0; n < 20000; ++n)
        {
            dcLow = dc.process (1.0f);
            nyquistLow = nyquist.process ((n % 2) == 0 ? 1.0f : -1.0f);
        }

        EXPECT_NEAR (dcLow, 1.0f, 1.0e-4f);
        // After 20000 samples, the low band must hold DC at 1 and keep the Nyquist signal below
        // 0.02.
        EXPECT_LT (std::abs (nyquistLow), 0.02f);
    }
}
