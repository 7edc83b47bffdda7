#pragma once

#include "BandLimitedResampler.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Measures what the band-limited resampler's filters do, through its own
// process(): each side of the resampler is one linear filter at the device
// rate (whatever its stages), recovered from impulses, and its gain is
// evaluated on a grid of frequencies.
namespace ResamplerResponse
{
    // Runs mono input through a resampler whose base-rate process is `process`.
    template <typename Process>
    std::vector<float> run (int factor, std::vector<float> samples, Process&& process, int blockSize = 512)
    {
        BandLimitedResampler resampler;
        resampler.prepare (factor);

        for (size_t start = 0; start < samples.size(); start += (size_t) blockSize)
        {
            const int count = (int) std::min ((size_t) blockSize, samples.size() - start);
            resampler.process (samples.data() + start, nullptr, count, process);
        }

        return samples;
    }

    inline int latencyOf (int factor)
    {
        BandLimitedResampler probe;
        probe.prepare (factor);
        return probe.getLatencyFrames();
    }

    // The decimating side, from an impulse at each position within a group:
    // tap n weighs the input n frames before the newest one of a group.
    inline std::vector<double> decimationTaps (int factor)
    {
        const int length = latencyOf (factor) + 2 * factor;
        std::vector<double> taps ((size_t) length, 0.0);

        for (int position = 0; position < factor; ++position)
        {
            const int impulseAt = 4 * factor + position;
            std::vector<float> input ((size_t) (impulseAt + length), 0.0f);
            input[(size_t) impulseAt] = 1.0f;
            int frame = 0;

            run (factor, input, [&] (float& l, float&)
            {
                const int tap = (frame++ + 1) * factor - 1 - impulseAt;

                if (tap >= 0 && tap < length)
                    taps[(size_t) tap] = l;
            });
        }

        return taps;
    }

    // The interpolating side: its output for one base-rate impulse, divided
    // by the factor (the gain that zero stuffing takes away).
    inline std::vector<double> interpolationTaps (int factor)
    {
        const int numFrames = latencyOf (factor) + 8 * factor;
        int frame = 0;

        const auto output = run (factor, std::vector<float> ((size_t) numFrames, 0.0f), [&frame] (float& l, float& r)
        {
            l = r = frame++ == 2 ? 1.0f : 0.0f;
        });

        std::vector<double> taps;

        for (float sample : output)
            taps.push_back ((double) sample / factor);

        return taps;
    }

    // Largest deviation from unity gain up to 0.4535 of the base rate (20 kHz
    // at 44.1 kHz), and the loudest gain from the base rate's Nyquist
    // frequency up to the device rate's, in decibels.
    struct Figures
    {
        double passbandDeviation = 0.0, stopbandDecibels = -400.0;
    };

    inline Figures measure (const std::vector<double>& taps, int factor, int pointsPerBaseRate)
    {
        const double pi = 3.14159265358979323846;
        const auto first = std::find_if (taps.begin(), taps.end(), [] (double tap) { return tap != 0.0; });
        const auto last = std::find_if (taps.rbegin(), taps.rend(), [] (double tap) { return tap != 0.0; }).base();
        Figures figures;
        double stopband = 0.0;

        for (int point = 0; point <= factor * pointsPerBaseRate / 2; ++point)
        {
            const double frequency = (double) point / pointsPerBaseRate; // in base rates
            const double stepCos = std::cos (2.0 * pi * frequency / factor), stepSin = -std::sin (2.0 * pi * frequency / factor);
            double rotationCos = 1.0, rotationSin = 0.0, real = 0.0, imaginary = 0.0;

            // Plain arithmetic: a multiplication of std::complex checks for infinities.
            for (auto tap = first; tap < last; ++tap)
            {
                real += *tap * rotationCos;
                imaginary += *tap * rotationSin;
                const double nextCos = rotationCos * stepCos - rotationSin * stepSin;
                rotationSin = rotationCos * stepSin + rotationSin * stepCos;
                rotationCos = nextCos;
            }

            const double magnitude = std::hypot (real, imaginary);

            if (frequency <= 0.4535)
                figures.passbandDeviation = std::max (figures.passbandDeviation, std::abs (magnitude - 1.0));
            else if (frequency >= 0.5)
                stopband = std::max (stopband, magnitude);
        }

        figures.stopbandDecibels = 20.0 * std::log10 (stopband);
        return figures;
    }
}
