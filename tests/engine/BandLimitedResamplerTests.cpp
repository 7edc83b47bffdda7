/*
 * Tests a resampler that runs a per-frame process at a base rate of the device rate divided by a
 * factor, then brings the result back to the device rate. The tests check that the process runs
 * once per group of factor frames and that the passband arrives delayed by the reported latency.
 * They check that nothing above the base Nyquist frequency gets into the process or comes back out
 * of it. They also check that the output does not change with block size or channel pairing, and
 * that reset clears all history. Filter quality is measured on the tap sets against fixed limits.
 * The eight-lane and four-lane summing kernels must agree to the bit.
 */
#include "BandLimitedResampler.h"
#include "ResamplingKernels.h"
#include "../support/FrequencyAnalysis.h"
#include "../support/ResamplerResponse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
    const double pi = 3.14159265358979323846;

    // Generates amplitude * sin(2 pi f n / rate) for n from 0 to length - 1.
    std::vector<float> sine (double frequency, double rate, int length, double amplitude = 0.5)
    {
        std::vector<float> samples ((size_t) length);

        for (int n = 0; n < length; ++n)
            samples[(size_t) n] = (float) (amplitude * std::sin (2.0 * pi * frequency * n / rate));

        return samples;
    }

    using ResamplerResponse::run;

    // Returns the last length samples, so length must not exceed the vector's size.
    std::vector<float> tail (const std::vector<float>& samples, int length)
    {
        return { samples.end() - length, samples.end() };
    }

    // Leaves every frame as it is, for tests where only the filters matter.
    auto identity = [] (float&, float&) {};

    // What the single windowed-sinc filter of 2 factor halfLength + 1 taps at
    // the device rate reached (rounded up in the last digit); the filters must
    // do at least as well. A grid of 1024 points per base rate finds the
    // largest ripples within about 0.1 dB.
    struct QualityCase
    {
        int factor;
        // Each measured figure must be at or below its limit. For the stopband this means a figure
        // in dB that is at least as negative.
        ResamplerResponse::Figures limit;
    };

    const QualityCase qualityCases[] = {
        { 2, { 2.83e-4, -71.63 } }, { 3, { 2.79e-4, -71.69 } }, { 4, { 2.76e-4, -71.74 } },
        { 6, { 2.72e-4, -71.80 } }, { 8, { 2.71e-4, -71.84 } }, { 16, { 2.67e-4, -71.89 } },
    };

    constexpr int pointsPerBaseRate = 1024;
}

// With factor 1 the process sees each frame in place: left 1, 2, 3 doubled becomes 2, 4, 6, and
// right 4, 5, 6 plus one becomes 5, 6, 7.
TEST (BandLimitedResampler, FactorOneCallsTheProcessOnEveryFrameWithoutDelay)
{
    BandLimitedResampler resampler;
    resampler.prepare (1);
    EXPECT_EQ (resampler.getLatencyFrames(), 0);

    float left[] = { 1, 2, 3 }, right[] = { 4, 5, 6 };
    int calls = 0;
    resampler.process (left, right, 3, [&calls] (float& l, float& r) { ++calls; l *= 2; r += 1; });

    EXPECT_EQ (calls, 3);
    EXPECT_EQ (std::vector<float> (left, left + 3), (std::vector<float> { 2, 4, 6 }));
    EXPECT_EQ (std::vector<float> (right, right + 3), (std::vector<float> { 5, 6, 7 }));
}

TEST (BandLimitedResampler, ProcessRunsOncePerGroupAndPassbandIsDelayedByTheLatency)
{
    for (int factor = 2; factor <= 16; ++factor)
    {
        const double rate = 48000.0 * factor;
        const int length = 16384;
        const auto input = sine (1000.0, rate, length);
        int calls = 0;
        const auto output = run (factor, input, [&calls] (float&, float&) { ++calls; });

        // Integer division: factor 3 expects 16384 / 3 = 5461 calls.
        EXPECT_EQ (calls, length / factor) << factor;

        BandLimitedResampler probe;
        probe.prepare (factor);
        const int latency = probe.getLatencyFrames();
        // For factor 2, for example, the latency is 4 * halfLength + 1 device frames.
        EXPECT_EQ (latency, 2 * factor * BandLimitedResampler::halfLength + 1);

        float worst = 0.0f;
        // Comparison starts 2000 frames past the latency, clear of the ringing from the sine's
        // abrupt start. Each output frame is compared with the input from latency frames earlier.
        for (int n = latency + 2000; n < length; ++n)
            worst = std::max (worst, std::abs (output[(size_t) n] - input[(size_t) (n - latency)]));

        EXPECT_LT (worst, 1.0e-3f) << "factor " << factor;
    }
}

TEST (BandLimitedResampler, InputAboveTheBaseNyquistNeverReachesTheProcess)
{
    for (int factor : { 2, 4 })
    {
        // A 26 kHz tone is above the 22.05 kHz base Nyquist frequency but still fits within the
        // device rates of 88.2 and 176.4 kHz.
        const double rate = 44100.0 * factor;
        float loudest = 0.0f;
        int frames = 0;
        run (factor, sine (26000.0, rate, 32768), [&] (float& l, float&)
        {
            // The sine's abrupt start is broadband; look once the filter is full.
            if (++frames > 2 * BandLimitedResampler::halfLength)
                loudest = std::max (loudest, std::abs (l));
        });

        // The loudest value the process sees, taken relative to the sine's 0.5 amplitude, must be
        // below -60 dB.
        EXPECT_LT (20.0 * std::log10 (loudest / 0.5f), -60.0) << factor;
    }
}

TEST (BandLimitedResampler, OutputHoldsNoImagesAboveTheBaseNyquist)
{
    // A base-rate process that fills its whole band: a hard square wave.
    for (int factor : { 2, 4, 8 })
    {
        const double baseRate = 48000.0, rate = baseRate * factor;
        int count = 0;
        // The square wave flips every 7 base frames, giving a period of 14 frames and a
        // fundamental near 3429 Hz, with harmonics up to the base Nyquist frequency. It overwrites
        // both channels, so the zero input does not matter.
        auto square = [&count] (float& l, float& r) { l = r = ((count++ / 7) % 2 == 0) ? 0.5f : -0.5f; };

        // Only the second half of the run is analysed, after the start-up has passed.
        const auto output = tail (run (factor, std::vector<float> (65536, 0.0f), square), 32768);
        const Spectrum spectrum (output, rate);
        const double loudest = spectrum.peak (0.0, baseRate / 2.0);

        // The band searched starts 1 kHz above the base Nyquist frequency and ends at the device
        // Nyquist frequency. The peak found there is measured against the loudest in-band peak.
        EXPECT_LT (spectrum.peakDecibels (baseRate / 2.0 + 1000.0, rate / 2.0, loudest), -60.0) << factor;
    }
}

TEST (BandLimitedResampler, DecimationKeepsThePassbandAndStopsAliases)
{
    for (const auto& c : qualityCases)
    {
        const auto figures = ResamplerResponse::measure (ResamplerResponse::decimationTaps (c.factor), c.factor, pointsPerBaseRate);

        EXPECT_LE (figures.passbandDeviation, c.limit.passbandDeviation) << c.factor;
        EXPECT_LE (figures.stopbandDecibels, c.limit.stopbandDecibels) << c.factor;
    }
}

TEST (BandLimitedResampler, InterpolationKeepsThePassbandAndStopsImages)
{
    for (const auto& c : qualityCases)
    {
        const auto figures = ResamplerResponse::measure (ResamplerResponse::interpolationTaps (c.factor), c.factor, pointsPerBaseRate);

        EXPECT_LE (figures.passbandDeviation, c.limit.passbandDeviation) << c.factor;
        EXPECT_LE (figures.stopbandDecibels, c.limit.stopbandDecibels) << c.factor;
    }
}

TEST (BandLimitedResampler, BlockSizeDoesNotChangeTheOutput)
{
    // Frame by frame (blocks of one) or whole groups at once: the process
    // has a memory, so it must see the same frames in the same order.
    for (int factor : { 2, 3, 8, 16 })
    {
        const auto input = sine (3000.0, 48000.0 * factor, 5000);
        auto runInBlocks = [&] (int blockSize)
        {
            // The process is a one-pole recursion, so a frame that is skipped, repeated or
            // reordered would change every later output; the comparison is therefore exact.
            return run (factor, input, [state = 0.0f] (float& l, float&) mutable { state = 0.5f * state + l; l = state; }, blockSize);
        };

        const auto whole = runInBlocks (5000);

        // Block sizes 37 and 1000 are not multiples of every factor, so groups of frames straddle
        // block edges.
        for (int blockSize : { 1, 37, 512, 1000 })
            EXPECT_EQ (runInBlocks (blockSize), whole) << factor << ", " << blockSize;
    }
}

TEST (BandLimitedResampler, ChannelsShareNothing)
{
    // Each channel of a stereo run comes out exactly as in a run of its own.
    for (int factor : { 2, 3, 4, 8 })
    {
        const double rate = 48000.0 * factor;
        auto left = sine (1000.0, rate, 6000), right = sine (5000.0, rate, 6000, 0.25);
        // The lone runs scale only l, while the stereo run applies both scalings at once; the
        // outputs must match exactly.
        const auto leftAlone = run (factor, left, [] (float& l, float&) { l *= 0.5f; });
        const auto rightAlone = run (factor, right, [] (float& l, float&) { l *= -2.0f; });

        BandLimitedResampler resampler;
        resampler.prepare (factor);
        resampler.process (left.data(), right.data(), (int) left.size(), [] (float& l, float& r) { l *= 0.5f; r *= -2.0f; });

        EXPECT_EQ (left, leftAlone) << factor;
        EXPECT_EQ (right, rightAlone) << factor;
    }
}

TEST (BandLimitedResampler, ResetForgetsEverything)
{
    for (int factor : { 2, 3, 4, 8 })
    {
        BandLimitedResampler resampler;
        resampler.prepare (factor);
        auto loud = sine (1000.0, 48000.0 * factor, 4000);
        // The right channel is passed as nullptr, so only the left channel is processed.
        resampler.process (loud.data(), nullptr, (int) loud.size(), identity);

        resampler.reset();
        std::vector<float> silence (4000, 0.0f);
        resampler.process (silence.data(), nullptr, (int) silence.size(), identity);

        // After reset, silence in must give exact zeros out, so no filter history may leak
        // through.
        EXPECT_EQ (silence, std::vector<float> (4000, 0.0f)) << factor;
    }
}

TEST (ResamplingKernels, EightAndFourLanesGiveTheSameBits)
{
    using namespace ResamplingKernels;

    if (! hasAvx())
        GTEST_SKIP() << "no AVX here: only the four-lane way runs";

    // Values of very different sizes, so that any other order of the sums
    // would round differently somewhere.
    std::mt19937 random (417);
    // A fixed seed makes the test repeatable.
    std::uniform_real_distribution<float> mantissa (-1.0f, 1.0f);
    std::uniform_int_distribution<int> exponent (-20, 20);
    auto values = [&] (size_t count)
    {
        std::vector<float> result (count);

        for (auto& value : result)
            value = std::ldexp (mantissa (random), exponent (random));

        return result;
    };

    for (int numBlocks : { 4, 12, 24, 40 })
    {
        // Each Block holds 8 tap values.
        std::vector<Block> taps ((size_t) numBlocks), otherTaps ((size_t) numBlocks);

        for (auto* blocks : { &taps, &otherTaps })
            for (auto& block : *blocks)
            {
                const auto tapValues = values (8);
                std::copy (tapValues.begin(), tapValues.end(), block.values);
            }

        // Frames one float off a vector boundary, as the histories give them.
        const auto frames = values ((size_t) (8 * numBlocks * 3 + 1));
        const float* older = frames.data() + 1;
        const float* otherOlder = older + 8 * numBlocks;
        const float* newer = otherOlder + 8 * numBlocks;

        float sse[2], avx[2];
        addUpSymmetric (Lanes::sse, taps.data(), older, newer, numBlocks, sse);
        addUpSymmetric (Lanes::avx, taps.data(), older, newer, numBlocks, avx);
        EXPECT_EQ (std::vector<float> (sse, sse + 2), std::vector<float> (avx, avx + 2)) << numBlocks;

        float sseFirst[2], sseSecond[2], avxFirst[2], avxSecond[2];
        // The pair form applies two tap sets, each with its own older window, and both share one
        // newer window.
        addUpSymmetricPair (Lanes::sse, taps.data(), older, otherTaps.data(), otherOlder, newer, numBlocks, sseFirst, sseSecond);
        addUpSymmetricPair (Lanes::avx, taps.data(), older, otherTaps.data(), otherOlder, newer, numBlocks, avxFirst, avxSecond);
        EXPECT_EQ (std::vector<float> (sseFirst, sseFirst + 2), std::vector<float> (avxFirst, avxFirst + 2)) << numBlocks;
        EXPECT_EQ (std::vector<float> (sseSecond, sseSecond + 2), std::vector<float> (avxSecond, avxSecond + 2)) << numBlocks;
    }
}
