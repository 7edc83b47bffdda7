#pragma once

#include <cmath>
#include <complex>
#include <vector>

// A windowed magnitude spectrum for the tests that check what lies above a
// frequency. Blackman-Harris window: its side lobes sit below -90 dB, so the
// window itself never hides or fakes a component at the levels tested.
struct Spectrum
{
    Spectrum (const std::vector<float>& samples, double sampleRate)
        : rate (sampleRate), size ((int) samples.size())
    {
        const double pi = 3.14159265358979323846;
        std::vector<std::complex<double>> data ((size_t) size);

        for (int n = 0; n < size; ++n)
        {
            const double x = 2.0 * pi * n / (size - 1);
            const double window = 0.35875 - 0.48829 * std::cos (x) + 0.14128 * std::cos (2 * x) - 0.01168 * std::cos (3 * x);
            data[(size_t) n] = samples[(size_t) n] * window;
        }

        fft (data);
        magnitudes.resize ((size_t) (size / 2 + 1));

        for (size_t k = 0; k < magnitudes.size(); ++k)
            magnitudes[k] = std::abs (data[k]);
    }

    double binFrequency (size_t k) const { return (double) k * rate / size; }

    // Strongest component in [from, to) Hz, in decibels relative to `reference`.
    double peakDecibels (double from, double to, double reference) const
    {
        double peak = 1.0e-30;

        for (size_t k = 0; k < magnitudes.size(); ++k)
            if (binFrequency (k) >= from && binFrequency (k) < to)
                peak = std::max (peak, magnitudes[k]);

        return 20.0 * std::log10 (peak / reference);
    }

    double peak (double from, double to) const
    {
        return std::pow (10.0, peakDecibels (from, to, 1.0) / 20.0);
    }

    double rate;
    int size;
    std::vector<double> magnitudes;

private:
    // Radix-2; the size must be a power of two.
    static void fft (std::vector<std::complex<double>>& a)
    {
        const size_t n = a.size();

        for (size_t i = 1, j = 0; i < n; ++i)
        {
            size_t bit = n >> 1;
            for (; j & bit; bit >>= 1)
                j ^= bit;
            j ^= bit;

            if (i < j)
                std::swap (a[i], a[j]);
        }

        for (size_t length = 2; length <= n; length <<= 1)
        {
            const double angle = -2.0 * 3.14159265358979323846 / (double) length;
            const std::complex<double> step (std::cos (angle), std::sin (angle));

            for (size_t i = 0; i < n; i += length)
            {
                std::complex<double> w (1.0, 0.0);

                for (size_t j = 0; j < length / 2; ++j, w *= step)
                {
                    const auto u = a[i + j], v = a[i + j + length / 2] * w;
                    a[i + j] = u + v;
                    a[i + j + length / 2] = u - v;
                }
            }
        }
    }
};
