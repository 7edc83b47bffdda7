/*
 * Checks the hum waveshape evaluator, which by the test's exact formula is tanh(sin 2p) + tanh(12
 * sin p), against the standard library result. evaluate must equal fromLibrary bit for bit for
 * random, edge and engine-stepped phases, with and without denormal flushing. evaluateFast gives a
 * quick value and a per-phase flag that is false where it declines and leaves the result to the
 * library. The tests bound its error, require every supported instruction set to agree with the
 * baseline, require few declines, and require a decline where the library result sits almost
 * halfway between two floats.
 */
#include "HumShape.h"
#include "RandomGenerator.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace
{
    using HumShape::InstructionSet;

    // This is 2 pi rounded to float, slightly above the true value, and it is the bound for the
    // phases kept below.
    constexpr float twoPi = 6.2831855f;

    // On a CPU without AVX2 only the baseline remains, so those runs compare the baseline with
    // itself.
    std::vector<InstructionSet> supportedInstructionSets()
    {
        std::vector<InstructionSet> sets;

        for (auto set : { InstructionSet::baseline, InstructionSet::avx2 })
            if (HumShape::isSupported (set))
                sets.push_back (set);

        return sets;
    }

    bool sameBits (float a, float b)
    {
        // Comparing bits tells -0 from +0 and counts identical NaNs as equal, which == would not.
        return std::memcmp (&a, &b, sizeof (a)) == 0;
    }

    // Phases in [0, 2 pi) spread over the whole turn, then the edges and
    // values outside it.
    std::vector<float> testPhases()
    {
        std::vector<float> phases;
        RandomGenerator random (5);

        // Two draws are joined with a 15-bit shift and scaled by twoPi / 2^30.
        for (int n = 0; n < 100000; ++n)
            phases.push_back ((float) ((random.next() << 15) | random.next()) * (twoPi / 1073741824.0f));

        // The fast-path bound test later removes every value outside [0, twoPi), including
        // infinity and NaN.
        const float edges[] = { 0.0f, -0.0f, std::numeric_limits<float>::denorm_min(), 1.0e-30f, 1.0e-7f,
                                3.1415925f, 3.1415927f, 3.141593f, std::nextafter (twoPi, 0.0f), twoPi,
                                -1.0f, 7.0f, 1.0e30f, std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::quiet_NaN() };

        phases.insert (phases.end(), std::begin (edges), std::end (edges));
        return phases;
    }

    // The phases the engine steps through, for hum at 50 and 60 Hz.
    std::vector<float> enginePhases (float rate, float frequency, int frames)
    {
        std::vector<float> phases;
        float phase = 0.0f;

        for (int n = 0; n < frames; ++n)
        {
            // An oscillator steps and wraps once by subtracting twoPi; for example, 60 Hz at 44100
            // steps about 0.008549 per frame.
            phase = phase + frequency * (1.0f / rate) * twoPi;

            if (phase >= twoPi)
                phase = phase - twoPi;

            phases.push_back (phase);
        }

        return phases;
    }

    int countDifferencesFromLibrary (const std::vector<float>& phases)
    {
        std::vector<float> shapes (phases.size());
        // One evaluate call fills every shape, and each is then compared with the library value
        // for the same phase.
        HumShape::evaluate (phases.data(), shapes.data(), (int) phases.size());
        int differences = 0;

        for (size_t i = 0; i < phases.size(); ++i)
            differences += sameBits (shapes[i], HumShape::fromLibrary (phases[i])) ? 0 : 1;

        return differences;
    }

    // Flushes denormals to zero in its scope, as the plug-in's audio callback does.
    struct FlushedDenormals
    {
        // The previous control word is kept and restored on destruction, so the flush holds only
        // inside the scope.
        FlushedDenormals() : saved (_mm_getcsr()) { _mm_setcsr (saved | 0x8040); }
        ~FlushedDenormals() { _mm_setcsr (saved); }
        const unsigned int saved;
    };
}

TEST (HumShape, EqualsTheLibraryBitForBit)
{
    const auto phases = testPhases();
    // Run twice, the second time with denormals flushed, since phases such as denorm_min could
    // otherwise be handled differently.
    EXPECT_EQ (countDifferencesFromLibrary (phases), 0);

    {
        FlushedDenormals flushed;
        EXPECT_EQ (countDifferencesFromLibrary (phases), 0);
    }

    for (float rate : { 44100.0f, 48000.0f })
        for (float frequency : { 50.0f, 60.0f })
            EXPECT_EQ (countDifferencesFromLibrary (enginePhases (rate, frequency, 2 * (int) rate)), 0) << rate << " " << frequency;
}

TEST (HumShape, FastValueStaysWithinItsErrorBound)
{
    // The exact value, to far better than the bound, in long double; the
    // single-precision sin is the library's in both.
    const auto exact = [] (float phase)
    {
        // sin(2 * phase) is taken in long double, while sin(phase) * 12 stays in float as in the
        // evaluated formula, so only that part shares the library's rounding.
        return std::tanh (std::sin (2.0L * phase)) + std::tanh ((long double) (std::sin (phase) * 12.0f));
    };

    auto phases = testPhases();
    // Only phases in [0, twoPi) are kept; NaN fails both comparisons and drops out as well.
    phases.erase (std::remove_if (phases.begin(), phases.end(), [] (float p) { return ! (p >= 0.0f && p < twoPi); }),
                  phases.end());

    std::vector<float> shapes (phases.size());
    std::vector<double> unrounded (phases.size());
    const auto sure = std::make_unique<bool[]> (phases.size());

    for (auto set : supportedInstructionSets())
    {
        // The error is measured on the values written to unrounded, not on the float shapes.
        HumShape::evaluateFast (phases.data(), shapes.data(), sure.get(), (int) phases.size(), set, unrounded.data());
        long double largest = 0.0L;

        for (size_t i = 0; i < phases.size(); ++i)
            largest = std::max (largest, std::fabs ((long double) unrounded[i] - exact (phases[i])));

        EXPECT_LE (largest, (long double) HumShape::fastErrorBound) << "instruction set " << (int) set;
    }
}

TEST (HumShape, InstructionSetsAgreeAndSettleAlmostEveryEnginePhase)
{
    for (float rate : { 44100.0f, 48000.0f })
    {
        // One second of 60 Hz phases per rate.
        const auto phases = enginePhases (rate, 60.0f, (int) rate);
        const int count = (int) phases.size();
        std::vector<float> baselineShapes (phases.size()), shapes (phases.size());
        const auto baselineFlags = std::make_unique<bool[]> (phases.size());
        const auto flags = std::make_unique<bool[]> (phases.size());
        HumShape::evaluateFast (phases.data(), baselineShapes.data(), baselineFlags.get(), count, InstructionSet::baseline);

        int declined = 0;

        // Fewer than count / 1000 may decline; for example, fewer than 44 of 44100 phases.
        for (std::size_t i = 0; i < phases.size(); ++i)
            declined += baselineFlags[i] ? 0 : 1;

        // The library is the slow way; it should be a rare guest.
        EXPECT_LT (declined, count / 1000) << rate;

        for (auto set : supportedInstructionSets())
        {
            HumShape::evaluateFast (phases.data(), shapes.data(), flags.get(), count, set);
            int differences = 0;

            // A set differs if it declines elsewhere, or gives other bits where both accept;
            // phases where both decline are not compared.
            for (std::size_t i = 0; i < phases.size(); ++i)
                differences += flags[i] != baselineFlags[i] || (flags[i] && ! sameBits (shapes[i], baselineShapes[i])) ? 1 : 0;

            EXPECT_EQ (differences, 0) << rate << " instruction set " << (int) set;
        }
    }
}

TEST (HumShape, NearTheMiddleBetweenTwoFloatsTheLibraryDecides)
{
    // Phases whose library result lies within 2^-44 of the middle between two
    // floats (found by tools/hum_check): the fast evaluation must not decide.
    const float phases[] = { 0x1.e00a18p-11f, 0x1.e034fp-11f, 0x1.a0044ap-11f, 0x1.c014d4p-11f, 0x1.a1e70ep-11f };

    for (float phase : phases)
    {
        // The library value in double: 2 * phase and sin(phase) * 12 are rounded to float first,
        // as in the evaluated formula.
        const double library = std::tanh (std::sin ((double) (2.0f * phase))) + std::tanh ((double) (std::sin (phase) * 12.0f));
        const auto below = (float) library;
        // above is the float neighbour on the side where library lies, so below and above bracket
        // the double value.
        const float above = library > (double) below ? std::nextafter (below, 1.0f) : std::nextafter (below, -1.0f);
        const double middle = ((double) below + (double) above) / 2.0;
        // Fails if a listed phase does not actually sit within 2^-44 of the midpoint, which would
        // make the expectations below meaningless.
        ASSERT_LT (std::fabs (library - middle), 0x1.0p-44) << phase;

        for (auto set : supportedInstructionSets())
        {
            float shape = 0.0f;
            bool sure = true;
            HumShape::evaluateFast (&phase, &shape, &sure, 1, set);
            EXPECT_FALSE (sure) << phase << " instruction set " << (int) set;
        }

        float shape = 0.0f;
        // Even where the fast path declines, evaluate must still return the library's bits.
        HumShape::evaluate (&phase, &shape, 1);
        EXPECT_TRUE (sameBits (shape, HumShape::fromLibrary (phase))) << phase;
    }
}
