#include "ResamplingStages.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cstring>

namespace ResamplingStages
{
namespace
{
    static_assert (__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= 16, "tap vectors are read with aligned loads");

    void copyFrame (const float* from, float* to) noexcept
    {
        std::memcpy (to, from, 2 * sizeof (float));
    }

    // Each tap twice, once per channel of the frame it weighs.
    std::vector<float> stereoTaps (const std::vector<double>& taps, int numFrames, double gain)
    {
        std::vector<float> values ((size_t) (2 * numFrames), 0.0f);

        for (size_t i = 0; i < taps.size(); ++i)
            values[2 * i] = values[2 * i + 1] = (float) (gain * taps[i]);

        return values;
    }

    std::vector<double> everyNthTap (const std::vector<double>& taps, int first, int step)
    {
        std::vector<double> result;

        for (size_t tap = (size_t) first; tap < taps.size(); tap += (size_t) step)
            result.push_back (taps[tap]);

        return result;
    }
}

//==============================================================================
void StereoHistory::prepare (int spanFrames, bool keepReversed, int maxFramesPerPush)
{
    span = std::max (1, spanFrames);

    // Room for as many new frames again and one push more, so the run moves
    // once every span frames at most.
    capacity = 2 * span + 64 + std::max (1, maxFramesPerPush);
    frames.assign ((size_t) (2 * capacity), 0.0f);
    reversed.assign (keepReversed ? (size_t) (2 * capacity) : 0, 0.0f);
    framesData = frames.data();
    reversedData = keepReversed ? reversed.data() : nullptr;
    end = span;
}

void StereoHistory::reset() noexcept
{
    std::fill (frames.begin(), frames.end(), 0.0f);
    std::fill (reversed.begin(), reversed.end(), 0.0f);
    end = span;
}

void StereoHistory::moveToStart() noexcept
{
    std::memmove (frames.data(), frames.data() + 2 * (end - span), 2 * (size_t) span * sizeof (float));

    if (! reversed.empty())
        std::memmove (reversed.data() + 2 * (capacity - span), reversed.data() + 2 * (capacity - end), 2 * (size_t) span * sizeof (float));

    end = span;
}

//==============================================================================
// Pair i adds the frame of age delay + i (newest first) to that of age
// delay + length - 1 - i (oldest first). With an odd length the middle pair
// is the centre frame twice, so it gets half the centre tap: exact, as both
// only change by a power of two. The pairs are padded with zero taps to a
// multiple of four blocks.
void SymmetricFilter::prepare (const std::vector<double>& tapsByAge, double gain, int delayFrames)
{
    length = (int) tapsByAge.size();
    delay = delayFrames;

    std::vector<double> pairs (tapsByAge.begin(), tapsByAge.begin() + (length + 1) / 2);

    if (length % 2 == 1)
        pairs.back() *= 0.5;

    const auto values = stereoTaps (pairs, (int) pairs.size(), gain);
    pairTaps.assign ((pairs.size() + 15) / 16 * 4, ResamplingKernels::Block {});

    for (size_t i = 0; i < values.size(); ++i)
        pairTaps[i / 8].values[i % 8] = values[i];
}

void SymmetricFilter::run (const StereoHistory& history, int skip, float* result) const noexcept
{
    ResamplingKernels::addUpSymmetric (pairTaps.data(), history.oldestFirst (length, delay + skip), history.newestFirst (delay + skip),
                                       (int) pairTaps.size(), result);
}

void SymmetricFilter::padToSameLength (SymmetricFilter& first, SymmetricFilter& second)
{
    const size_t numBlocks = std::max (first.pairTaps.size(), second.pairTaps.size());
    first.pairTaps.resize (numBlocks, ResamplingKernels::Block {});
    second.pairTaps.resize (numBlocks, ResamplingKernels::Block {});
}

void SymmetricFilter::runPair (const SymmetricFilter& first, const SymmetricFilter& second, const StereoHistory& history,
                               int skip, float* firstResult, float* secondResult) noexcept
{
    ResamplingKernels::addUpSymmetricPair (first.pairTaps.data(), history.oldestFirst (first.length, skip),
                                           second.pairTaps.data(), history.oldestFirst (second.length, skip),
                                           history.newestFirst (skip), (int) first.pairTaps.size(), firstResult, secondResult);
}

//==============================================================================
// Only for factors that are not powers of two, at unusual device rates.
void PlainFilter::prepare (const std::vector<double>& tapsByAge, double gain)
{
    numFrames = ((int) tapsByAge.size() + 1) / 2 * 2;

    // Oldest frame first, like the history; padding at the old end.
    std::vector<double> oldestFirst ((size_t) numFrames, 0.0);
    std::copy (tapsByAge.begin(), tapsByAge.end(), oldestFirst.rbegin());
    taps = stereoTaps (oldestFirst, numFrames, gain);
}

void PlainFilter::run (const StereoHistory& history, int skip, float* result) const noexcept
{
    const float* values = taps.data();
    const float* frames = history.oldestFirst (numFrames, skip);
    __m128 a0 = _mm_setzero_ps(), a1 = a0;
    int i = 0;

    // Two frames of both channels a vector; two sums keep the additions apart.
    for (; i + 8 <= 2 * numFrames; i += 8)
    {
        a0 = _mm_add_ps (a0, _mm_mul_ps (_mm_load_ps (values + i), _mm_loadu_ps (frames + i)));
        a1 = _mm_add_ps (a1, _mm_mul_ps (_mm_load_ps (values + i + 4), _mm_loadu_ps (frames + i + 4)));
    }

    if (i < 2 * numFrames)
        a0 = _mm_add_ps (a0, _mm_mul_ps (_mm_load_ps (values + i), _mm_loadu_ps (frames + i)));

    const __m128 sum = _mm_add_ps (a0, a1);
    _mm_storel_pi (reinterpret_cast<__m64*> (result), _mm_add_ps (sum, _mm_movehl_ps (sum, sum)));
}

//==============================================================================
// With an odd half length h, the taps other than the centre (exactly one
// half) and the zeros are taps 0, 2, ... 2h: symmetric themselves, taken in
// pairs. Both half-band stages run two output frames at a time, one per half
// of a vector: their inputs lie next to each other in the history.
void HalfbandTaps::prepare (const std::vector<double>& halfband, double gain)
{
    const int halfLength = (int) halfband.size() / 2;
    numTaps = halfLength + 1;
    centreAge = (halfLength - 1) / 2;
    pairTaps.clear();

    // Each tap four times, for all lanes of a vector.
    for (int t = 0; t < numTaps / 2; ++t)
        pairTaps.insert (pairTaps.end(), 4, (float) (gain * halfband[(size_t) (2 * t)]));
}

//==============================================================================
// Output m is half the even input 2m + 1 - h plus the outer taps against the
// odd inputs 2m + 1 - 2t, t = 0 .. h: every input parity has a history.
void HalfbandDecimator::prepare (const std::vector<double>& halfband, int delayFrames)
{
    taps.prepare (halfband, 1.0);
    delay = delayFrames / 2;
    oddFrames.prepare (taps.numTaps + 1 + delay, false);
    evenFrames.prepare (taps.centreAge + 2 + delay, false);
}

void HalfbandDecimator::reset() noexcept
{
    evenFrames.reset();
    oddFrames.reset();
}

void HalfbandDecimator::process (const float* input, float* output, int numOutputFrames) noexcept
{
    const int numPairs = (int) taps.pairTaps.size() / 4;
    const float* pairTaps = taps.pairTaps.data();

    for (int m = 0; m < numOutputFrames; m += 2)
    {
        for (int i = 0; i < 4; i += 2)
        {
            evenFrames.push (input + 4 * m + 2 * i);
            oddFrames.push (input + 4 * m + 2 * i + 2);
        }

        // Frame t of `odd` (and of `even`) goes into output m, frame t + 1 into m + 1.
        const float* odd = oddFrames.oldestFirst (taps.numTaps + 1, delay);
        const float* centre = evenFrames.oldestFirst (2, taps.centreAge + delay);
        __m128 sum = _mm_mul_ps (_mm_set1_ps (0.5f), _mm_loadu_ps (centre));

        for (int t = 0; t < numPairs; ++t)
        {
            const __m128 pair = _mm_add_ps (_mm_loadu_ps (odd + 2 * t), _mm_loadu_ps (odd + 2 * (taps.numTaps - 1 - t)));
            sum = _mm_add_ps (sum, _mm_mul_ps (_mm_load_ps (pairTaps + 4 * t), pair));
        }

        _mm_storeu_ps (output + 2 * m, sum);
    }
}

//==============================================================================
// The input, stuffed with zeros to twice the rate (and doubled to keep its
// level), meets the centre tap alone on every odd output: a delayed copy. The
// even outputs are the outer taps against the newest h + 1 inputs.
void HalfbandInterpolator::prepare (const std::vector<double>& halfband)
{
    taps.prepare (halfband, 2.0);
    history.prepare (std::max (taps.numTaps, taps.centreAge + 1) + 1, false);
}

void HalfbandInterpolator::reset() noexcept
{
    history.reset();
}

void HalfbandInterpolator::process (const float* input, float* output, int numInputFrames) noexcept
{
    const int numPairs = (int) taps.pairTaps.size() / 4;
    const float* pairTaps = taps.pairTaps.data();

    for (int i = 0; i < numInputFrames; i += 2)
    {
        history.pushAll (input + 2 * i, 2);

        // Frame t goes into output 2i, frame t + 1 into output 2i + 2.
        const float* frames = history.oldestFirst (taps.numTaps + 1, 0);
        __m128 sum = _mm_setzero_ps();

        for (int t = 0; t < numPairs; ++t)
        {
            const __m128 pair = _mm_add_ps (_mm_loadu_ps (frames + 2 * t), _mm_loadu_ps (frames + 2 * (taps.numTaps - 1 - t)));
            sum = _mm_add_ps (sum, _mm_mul_ps (_mm_load_ps (pairTaps + 4 * t), pair));
        }

        const float* centre = history.oldestFirst (2, taps.centreAge);
        float* out = output + 4 * i;
        _mm_storel_pi (reinterpret_cast<__m64*> (out), sum);
        copyFrame (centre, out + 2);
        _mm_storeh_pi (reinterpret_cast<__m64*> (out + 4), sum);
        copyFrame (centre + 2, out + 6);
    }
}

//==============================================================================
void PolyphaseDecimator::prepare (const std::vector<double>& lowpass, int newFactor, int delayFrames, int maxOutputFrames)
{
    factor = newFactor;
    filter.prepare (lowpass, 1.0, delayFrames);
    history.prepare (filter.getSpan(), true, factor * maxOutputFrames);
}

void PolyphaseDecimator::reset() noexcept
{
    history.reset();
}

// All the input goes into the history at once; output frame o is the filter
// on the history as it stood after its own input frames.
void PolyphaseDecimator::process (const float* input, float* output, int numOutputFrames) noexcept
{
    history.pushAll (input, factor * numOutputFrames);

    for (int o = 0; o < numOutputFrames; ++o)
        filter.run (history, (numOutputFrames - 1 - o) * factor, output + 2 * o);
}

//==============================================================================
// Output phase p of each input frame takes taps p, p + factor, p + 2 factor ...
// against the newest inputs; the taps are scaled by the factor to keep unity gain.
void PolyphaseInterpolator::prepare (const std::vector<double>& lowpass, int newFactor, int maxInputFrames)
{
    factor = newFactor;
    plainPhases.clear();

    if (factor == 2)
    {
        evenPhase.prepare (everyNthTap (lowpass, 0, 2), 2.0, 0);
        oddPhase.prepare (everyNthTap (lowpass, 1, 2), 2.0, 0);
        SymmetricFilter::padToSameLength (evenPhase, oddPhase);
        history.prepare (std::max (evenPhase.getSpan(), oddPhase.getSpan()), true, maxInputFrames);
        return;
    }

    int span = 1;

    for (int p = 0; p < factor; ++p)
    {
        plainPhases.emplace_back();
        plainPhases.back().prepare (everyNthTap (lowpass, p, factor), factor);
        span = std::max (span, plainPhases.back().getSpan());
    }

    history.prepare (span, false, maxInputFrames);
}

void PolyphaseInterpolator::reset() noexcept
{
    history.reset();
}

void PolyphaseInterpolator::process (const float* input, float* output, int numInputFrames) noexcept
{
    history.pushAll (input, numInputFrames);

    for (int i = 0; i < numInputFrames; ++i)
    {
        const int skip = numInputFrames - 1 - i;
        float* frames = output + 2 * factor * i;

        if (plainPhases.empty())
        {
            SymmetricFilter::runPair (evenPhase, oddPhase, history, skip, frames, frames + 2);
            continue;
        }

        for (size_t p = 0; p < plainPhases.size(); ++p)
            plainPhases[p].run (history, skip, frames + 2 * p);
    }
}
}
