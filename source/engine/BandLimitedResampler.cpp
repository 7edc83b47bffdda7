#include "BandLimitedResampler.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Passband up to 0.4535 of the base rate (20 kHz at 44.1 kHz), stopband
    // from its Nyquist frequency on; the cut-off sits between the two.
    constexpr double cutoffOfBaseRate = (0.4535 + 0.5) / 2.0;

    // About 75 dB of stopband attenuation with the filter length used.
    constexpr double kaiserBeta = 7.0;

    double besselI0 (double x)
    {
        double sum = 1.0, term = 1.0;

        for (int k = 1; k < 64; ++k)
        {
            term *= (x / (2.0 * k)) * (x / (2.0 * k));
            sum += term;

            if (term < sum * 1.0e-17)
                break;
        }

        return sum;
    }
}

std::vector<float> BandLimitedResampler::designLowpass (int factor, int halfLengthInBaseFrames)
{
    const int half = factor * halfLengthInBaseFrames;
    const int length = 2 * half + 1;
    const double cutoff = cutoffOfBaseRate / factor; // cycles per device-rate sample
    const double pi = 3.14159265358979323846;

    std::vector<double> taps ((size_t) length);
    double sum = 0.0;

    for (int n = 0; n < length; ++n)
    {
        const double t = n - half;
        const double sinc = t == 0.0 ? 2.0 * cutoff : std::sin (2.0 * pi * cutoff * t) / (pi * t);
        const double ratio = t / half;
        const double window = besselI0 (kaiserBeta * std::sqrt (std::max (0.0, 1.0 - ratio * ratio))) / besselI0 (kaiserBeta);
        taps[(size_t) n] = sinc * window;
        sum += taps[(size_t) n];
    }

    std::vector<float> result ((size_t) length);

    for (int n = 0; n < length; ++n)
        result[(size_t) n] = (float) (taps[(size_t) n] / sum);

    return result;
}

void BandLimitedResampler::prepare (int newFactor)
{
    factor = std::max (1, newFactor);
    phase = 0;

    if (factor == 1)
    {
        latency = 0;
        return;
    }

    const auto taps = designLowpass (factor, halfLength);

    // Each filter delays by factor * halfLength device frames; the output
    // also waits one group of frames for its base-rate frame.
    latency = 2 * factor * halfLength + 1;

    decimateLeft.prepare (taps);
    decimateRight.prepare (taps);
    interpolateLeft.prepare (taps, factor);
    interpolateRight.prepare (taps, factor);
    pendingLeft.assign ((size_t) factor, 0.0f);
    pendingRight.assign ((size_t) factor, 0.0f);
}

void BandLimitedResampler::reset() noexcept
{
    phase = 0;
    decimateLeft.reset();
    decimateRight.reset();
    interpolateLeft.reset();
    interpolateRight.reset();
    std::fill (pendingLeft.begin(), pendingLeft.end(), 0.0f);
    std::fill (pendingRight.begin(), pendingRight.end(), 0.0f);
}

//==============================================================================
// The history is kept twice in a row, so the newest `length` samples always
// lie in one contiguous run and the dot product needs no wrap.
void BandLimitedResampler::Decimator::prepare (const std::vector<float>& taps)
{
    length = (int) taps.size();
    reversedTaps.assign (taps.rbegin(), taps.rend());
    history.assign ((size_t) (2 * length), 0.0f);
    position = 0;
}

void BandLimitedResampler::Decimator::reset() noexcept
{
    std::fill (history.begin(), history.end(), 0.0f);
    position = 0;
}

void BandLimitedResampler::Decimator::write (float x) noexcept
{
    history[(size_t) position] = x;
    history[(size_t) (position + length)] = x;

    if (++position == length)
        position = 0;
}

float BandLimitedResampler::Decimator::read() const noexcept
{
    // Oldest sample first: history[position .. position + length - 1].
    const float* samples = history.data() + position;
    float sum = 0.0f;

    for (int i = 0; i < length; ++i)
        sum += reversedTaps[(size_t) i] * samples[i];

    return sum;
}

//==============================================================================
// Output phase p of each new base-rate sample uses taps p, p + factor,
// p + 2 factor ... against the newest base-rate samples; the taps are scaled
// by the factor to keep unity gain.
void BandLimitedResampler::Interpolator::prepare (const std::vector<float>& taps, int newFactor)
{
    factor = newFactor;
    tapsPerPhase = ((int) taps.size() + factor - 1) / factor;
    phaseTaps.assign ((size_t) (factor * tapsPerPhase), 0.0f);

    for (int p = 0; p < factor; ++p)
        for (int i = 0; i < tapsPerPhase; ++i)
        {
            const int tap = i * factor + p;

            // Stored oldest sample first, like the history.
            if (tap < (int) taps.size())
                phaseTaps[(size_t) (p * tapsPerPhase + (tapsPerPhase - 1 - i))] = taps[(size_t) tap] * (float) factor;
        }

    history.assign ((size_t) (2 * tapsPerPhase), 0.0f);
    position = 0;
}

void BandLimitedResampler::Interpolator::reset() noexcept
{
    std::fill (history.begin(), history.end(), 0.0f);
    position = 0;
}

void BandLimitedResampler::Interpolator::push (float x, float* out) noexcept
{
    history[(size_t) position] = x;
    history[(size_t) (position + tapsPerPhase)] = x;

    if (++position == tapsPerPhase)
        position = 0;

    const float* samples = history.data() + position;

    for (int p = 0; p < factor; ++p)
    {
        const float* coefficients = phaseTaps.data() + p * tapsPerPhase;
        float sum = 0.0f;

        for (int i = 0; i < tapsPerPhase; ++i)
            sum += coefficients[i] * samples[i];

        out[p] = sum;
    }
}
