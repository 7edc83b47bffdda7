#include "BandLimitedResampler.h"
#include "ResamplingFilters.h"

#include <algorithm>

namespace
{
    // Pass band up to 0.4535 of the base rate (20 kHz at 44.1 kHz), stop band
    // from its Nyquist frequency on.
    constexpr double passEdgeOfBaseRate = 0.4535;

    // The sharp stage of the powers of two runs at twice the base rate; an
    // equiripple filter of this half length keeps its error below -74 dB in
    // both bands and leaves room in the latency for the half-band stages.
    constexpr int sharpHalfLength = 91;

    const std::vector<double>& sharpStageTaps()
    {
        // The same for every instance and factor, and a few milliseconds to design.
        static const auto taps = ResamplingFilters::equirippleLowpass (sharpHalfLength, passEdgeOfBaseRate / 2.0, 0.25);
        return taps;
    }

    // A half-band stage between twice `rate` and `rate` (in base rates) must
    // keep the pass band and stop everything that folds onto the base band,
    // from rate - 1/2 on: the higher the rate, the wider its transition band
    // and the shorter the filter. About -75 dB and better.
    int halfbandHalfLength (int rate)
    {
        return rate == 2 ? 11 : (rate == 4 ? 9 : 7);
    }

    constexpr double halfbandBeta = 10.0;

    // Other factors: one Kaiser-windowed sinc at the device rate, cut off
    // between the pass band edge and the base rate's Nyquist frequency.
    constexpr double cutoffOfBaseRate = (passEdgeOfBaseRate + 0.5) / 2.0;
    constexpr double kaiserBeta = 7.0;

    bool isPowerOfTwo (int n)
    {
        return (n & (n - 1)) == 0;
    }
}

void BandLimitedResampler::prepare (int newFactor)
{
    factor = std::max (1, newFactor);
    phase = 0;
    halfbandDecimators.clear();
    halfbandInterpolators.clear();

    if (factor == 1)
    {
        latency = 0;
        return;
    }

    std::vector<int> halfbandLengths; // device rate first
    int sharpFactor = factor;
    std::vector<double> sharpTaps;

    if (isPowerOfTwo (factor))
    {
        for (int rate = factor / 2; rate >= 2; rate /= 2)
            halfbandLengths.push_back (halfbandHalfLength (rate));

        sharpFactor = 2;
        sharpTaps = sharpStageTaps();
    }
    else
    {
        sharpTaps = ResamplingFilters::kaiserLowpass (factor * halfLength, cutoffOfBaseRate / factor, kaiserBeta);
    }

    // Follows the time (in device frames) that sample 0 of each stage's output
    // stands for, through the chain: a decimator's output answers to its newest
    // input less the filter's half length, an interpolator's to its input less
    // the half length at the output rate. A group's output plays during the next group.
    const int sharpHalf = (int) sharpTaps.size() / 2;
    int time = 0, spacing = 1;

    for (int length : halfbandLengths)
    {
        time += (1 - length) * spacing;
        spacing *= 2;
    }

    time += (sharpFactor - 1 - sharpHalf) * spacing;
    time -= sharpHalf * spacing;

    for (auto length = halfbandLengths.rbegin(); length != halfbandLengths.rend(); ++length)
    {
        spacing /= 2;
        time -= *length * spacing;
    }

    // The input is delayed to give the latency of two filters of halfLength
    // base frames, whatever the stages. With half-band stages that delay is
    // always even, as their first stage needs it.
    const int chainDelay = factor - time;
    const int inputDelay = std::max (0, 2 * factor * halfLength + 1 - chainDelay);
    latency = chainDelay + inputDelay;

    groupsPerChunk = std::max (1, chunkFrames / factor);
    const size_t numHalfbands = halfbandLengths.size();
    halfbandDecimators.resize (numHalfbands);
    halfbandInterpolators.resize (numHalfbands);

    for (size_t i = 0; i < numHalfbands; ++i)
    {
        const auto taps = ResamplingFilters::kaiserHalfband (halfbandLengths[i], halfbandBeta);
        halfbandDecimators[i].prepare (taps, i == 0 ? inputDelay : 0);
        halfbandInterpolators[numHalfbands - 1 - i].prepare (taps);
    }

    decimator.prepare (sharpTaps, sharpFactor, numHalfbands == 0 ? inputDelay : 0, groupsPerChunk);
    interpolator.prepare (sharpTaps, sharpFactor, groupsPerChunk);

    const auto chunkValues = (size_t) (2 * factor * groupsPerChunk);
    input.assign ((size_t) (2 * factor), 0.0f);
    output.assign ((size_t) (2 * factor), 0.0f);

    for (auto& frames : scratch)
        frames.assign (chunkValues, 0.0f);

    chunkInput.assign (chunkValues, 0.0f);
    chunkBase.assign ((size_t) (2 * groupsPerChunk), 0.0f);
    chunkOutput.assign (chunkValues + (size_t) (2 * factor), 0.0f);
}

void BandLimitedResampler::reset() noexcept
{
    phase = 0;

    for (auto& stage : halfbandDecimators)
        stage.reset();

    decimator.reset();
    interpolator.reset();

    for (auto& stage : halfbandInterpolators)
        stage.reset();

    std::fill (input.begin(), input.end(), 0.0f);
    std::fill (output.begin(), output.end(), 0.0f);
}

void BandLimitedResampler::decimate (const float* frames, int numGroups, float* baseFrames) noexcept
{
    int numFrames = factor * numGroups;

    for (size_t i = 0; i < halfbandDecimators.size(); ++i)
    {
        float* next = scratch[i % 2].data();
        numFrames /= 2;
        halfbandDecimators[i].process (frames, next, numFrames);
        frames = next;
    }

    decimator.process (frames, baseFrames, numGroups);
}

void BandLimitedResampler::interpolate (const float* baseFrames, int numGroups, float* frames) noexcept
{
    const size_t numHalfbands = halfbandInterpolators.size();
    float* stageFrames = numHalfbands == 0 ? frames : scratch[0].data();
    int numFrames = (factor >> numHalfbands) * numGroups;
    interpolator.process (baseFrames, stageFrames, numGroups);

    for (size_t i = 0; i < numHalfbands; ++i)
    {
        float* next = i + 1 == numHalfbands ? frames : scratch[(i + 1) % 2].data();
        halfbandInterpolators[i].process (stageFrames, next, numFrames);
        stageFrames = next;
        numFrames *= 2;
    }
}
