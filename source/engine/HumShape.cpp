#include "HumShape.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

// Why evaluateFast() gives exactly the library's float.
//
// Let u = 2^-53. Both routes take the same single-precision
// s = sin (phase) * 12.0f from the library; they differ in the double sin and
// the two tanh. For 0 <= phase < 2 pi our double result a lies within 102 u
// (fastErrorBound) of the exact value of the expression: sin (2 phase) within
// 58 u, each tanh within 21.5 u of the tanh of its argument, and the sum
// rounds by u (the bounds are shown at each function below). The library's
// sin and tanh stay within 8 ulp (glibc documents 1 and 2), so its double
// result L lies within 33 u of the exact value, and |a - L| <= 135 u. With
// E = 2^-44 = 512 u, lo = a - E and hi = a + E (each rounded, which moves it
// by at most u) enclose L. Rounding to float never reverses order, so when lo
// and hi round to the same float, L rounds to it too. Near the middle between
// two floats, and for results near zero, lo and hi round apart and the
// library gives the result. Flushing denormals to zero (the audio thread's
// setting) moves no term of ours by more than 2^-1022.
//
// tools/hum_check compares this with the library for every float phase in
// [0, 2 pi), with each instruction set, with and without denormals flushed.

namespace
{
    constexpr float twoPi = 6.2831855f;

    // Adding and then subtracting it rounds a double below 2^51 to an integer.
    constexpr double roundingShifter = 0x1.8p52;

    // Four phases side by side, lane by lane with the same roundings as one by
    // one: two SSE2 instructions (part of every x86-64) or one AVX2
    // instruction for each operation.
    constexpr int lanes = 4;
    using Floats = float __attribute__ ((vector_size (lanes * sizeof (float))));
    using Doubles = double __attribute__ ((vector_size (lanes * sizeof (double))));
    using Bits = std::uint64_t __attribute__ ((vector_size (lanes * sizeof (double))));
    using Mask = std::int32_t __attribute__ ((vector_size (lanes * sizeof (float))));

    constexpr std::size_t floorPowerOfTwo (std::size_t n) { return n < 2 ? 1 : 2 * floorPowerOfTwo (n / 2); }
    constexpr std::size_t log2Of (std::size_t n) { return n < 2 ? 0 : 1 + log2Of (n / 2); }

    // c[first] + c[first + 1] x + ... with count coefficients, by Estrin's
    // scheme: the lower half plus x^half times the upper half, so the chain of
    // dependent operations grows with log2 (count) instead of count.
    // powers[j] = x^(2^j). Each term passes through at most a known number m
    // of roundings (the powers' own included), which keeps the result within
    // m u times the sum of |c[i] x^i| of the exact polynomial.
    template <std::size_t first, std::size_t count, std::size_t n>
    [[gnu::always_inline]] inline Doubles estrin (const double (&c)[n], const Doubles* powers) noexcept
    {
        if constexpr (count == 1)
        {
            return Doubles {} + c[first];
        }
        else if constexpr (count == 2)
        {
            return powers[0] * c[first + 1] + c[first];
        }
        else
        {
            constexpr auto half = floorPowerOfTwo (count - 1);
            return estrin<first + half, count - half> (c, powers) * powers[log2Of (half)] + estrin<first, half> (c, powers);
        }
    }

    // c[0] + c[1] x + ... + c[n - 1] x^(n - 1).
    template <std::size_t n>
    [[gnu::always_inline]] inline Doubles polynomial (const double (&c)[n], Doubles x) noexcept
    {
        constexpr auto numPowers = log2Of (n - 1) + 1;
        Doubles powers[numPowers] = { x };

        for (std::size_t j = 1; j < numPowers; ++j)
            powers[j] = powers[j - 1] * powers[j - 1];

        return estrin<0, n> (c, powers);
    }

    // e^z for |z| <= 24, within 36 u relative.
    // z = k ln 2 + r with |r| <= 0.35: k ln2High is exact (32 significant bits
    // times |k| <= 35), so r is off by at most u, which moves e^r by u
    // relative. e^r is the Taylor series to r^13: the remainder is below
    // 0.1 u; at most 16 roundings per term stay below 16 u e^|r| absolute,
    // 33 u relative to e^r >= 0.7; the rounded coefficients add 2 u more.
    // 2^k is exact.
    [[gnu::always_inline]] inline Doubles exponential (Doubles z) noexcept
    {
        constexpr double log2e = 0x1.71547652b82fep0;
        constexpr double ln2High = 0x1.62e42feep-1;
        constexpr double ln2Low = 0x1.a39ef35793c76p-33;
        const Doubles shifter = Doubles {} + roundingShifter;

        // shifter + k exactly: its low bits hold k.
        const Doubles shifted = z * log2e + shifter;
        const Doubles k = shifted - shifter;
        const Doubles r = (z - k * ln2High) - k * ln2Low;

        constexpr double taylor[] = {
            1.0, 1.0, 0.5, 1.0 / 6.0, 1.0 / 24.0, 1.0 / 120.0, 1.0 / 720.0, 1.0 / 5040.0, 1.0 / 40320.0,
            1.0 / 362880.0, 1.0 / 3628800.0, 1.0 / 39916800.0, 1.0 / 479001600.0, 1.0 / 6227020800.0
        };
        const Doubles p = polynomial (taylor, r);

        // Times 2^k: k added to the exponent field.
        const Bits exponentStep = ((Bits) shifted - (Bits) shifter) << 52;
        return (Doubles) ((Bits) p + exponentStep);
    }

    // tanh (y) = 1 - 2 / (e^2y + 1) for |y| <= 12, within 21.5 u absolute: an
    // error d in e^2y moves it by at most d / 2 (18 u), and the sum, quotient
    // and difference round once each (3.5 u).
    [[gnu::always_inline]] inline Doubles hyperbolicTangent (Doubles y) noexcept
    {
        return 1.0 - 2.0 / (exponential (y + y) + 1.0);
    }

    // sin (w) for 0 <= w < 4 pi, within 58 u absolute.
    // w = k pi + r with |r| <= pi/2: k piHigh is exact (31 significant bits
    // times k <= 4), so r is off by at most 2 u. sin (w) = (-1)^k sin (r), with
    // sin (r) = r S (r^2), S the Taylor series to r^21: the remainder is below
    // 0.1 u; at most 23 roundings per term (r^2's included) stay below
    // 23 u sinh (pi/2) = 53 u, the rounded coefficients below 2.3 u.
    [[gnu::always_inline]] inline Doubles sine (Doubles w) noexcept
    {
        constexpr double oneOverPi = 0x1.45f306dc9c883p-2;
        constexpr double piHigh = 0x1.921fb544p1;
        constexpr double piLow = 0x1.0b4611a626331p-33;
        const Doubles shifter = Doubles {} + roundingShifter;

        // shifter + k exactly: its lowest bit is k's.
        const Doubles shifted = w * oneOverPi + shifter;
        const Doubles k = shifted - shifter;
        const Doubles r = (w - k * piHigh) - k * piLow;

        constexpr double taylor[] = {
            1.0, -1.0 / 6.0, 1.0 / 120.0, -1.0 / 5040.0, 1.0 / 362880.0, -1.0 / 39916800.0, 1.0 / 6227020800.0,
            -1.0 / 1307674368000.0, 1.0 / 355687428096000.0, -1.0 / 121645100408832000.0, 1.0 / 51090942171709440000.0
        };
        const Doubles sinR = r * polynomial (taylor, r * r);

        const Bits oddK = (Bits) shifted << 63;
        return (Doubles) ((Bits) sinR ^ oddK);
    }

    [[gnu::always_inline]] inline void evaluateLanes (const float* phases, float* shapes, bool* sure, int count, double* unrounded) noexcept
    {
        constexpr double bound = 0x1.0p-44;

        // A short last group repeats its last phase.
        for (int start = 0; start < count; start += lanes)
        {
            Floats phase {}, scaledSine {};

            for (int lane = 0; lane < lanes; ++lane)
            {
                phase[lane] = phases[std::min (start + lane, count - 1)];
                scaledSine[lane] = std::sin (phase[lane]) * 12.0f;
            }

            const Doubles twice = __builtin_convertvector (phase * 2.0f, Doubles);
            const Doubles scaled = __builtin_convertvector (scaledSine, Doubles);
            const Doubles a = hyperbolicTangent (sine (twice)) + hyperbolicTangent (scaled);
            const Floats low = __builtin_convertvector (a - bound, Floats);
            const Floats high = __builtin_convertvector (a + bound, Floats);
            const Mask certain = (low == high) & (phase >= 0.0f) & (phase < twoPi);

            for (int lane = 0; lane < lanes && start + lane < count; ++lane)
            {
                shapes[start + lane] = low[lane];
                sure[start + lane] = certain[lane] != 0;

                if (unrounded != nullptr)
                    unrounded[start + lane] = a[lane];
            }
        }
    }

    void evaluateWithBaseline (const float* phases, float* shapes, bool* sure, int count, double* unrounded) noexcept
    {
        evaluateLanes (phases, shapes, sure, count, unrounded);
    }

   #if defined (__x86_64__)
    __attribute__ ((target ("avx2")))
    void evaluateWithAvx2 (const float* phases, float* shapes, bool* sure, int count, double* unrounded) noexcept
    {
        evaluateLanes (phases, shapes, sure, count, unrounded);
    }

    bool hasAvx2() noexcept
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2");
    }
   #else
    const auto evaluateWithAvx2 = evaluateWithBaseline;
    bool hasAvx2() noexcept { return false; }
   #endif

    // Chosen once, while the program or plug-in loads.
    const bool avx2Supported = hasAvx2();
}

bool HumShape::isSupported (InstructionSet instructions) noexcept
{
    return instructions == InstructionSet::baseline || avx2Supported;
}

void HumShape::evaluateFast (const float* phases, float* shapes, bool* sure, int count,
                             InstructionSet instructions, double* unrounded) noexcept
{
    if (instructions == InstructionSet::avx2 && avx2Supported)
        evaluateWithAvx2 (phases, shapes, sure, count, unrounded);
    else
        evaluateWithBaseline (phases, shapes, sure, count, unrounded);
}

void HumShape::evaluate (const float* phases, float* shapes, int count) noexcept
{
    constexpr int chunk = 16;
    bool sure[chunk];

    for (int start = 0; start < count; start += chunk)
    {
        const int length = std::min (count - start, chunk);
        evaluateFast (phases + start, shapes + start, sure, length, InstructionSet::avx2);

        for (int i = 0; i < length; ++i)
            if (! sure[i])
                shapes[start + i] = fromLibrary (phases[start + i]);
    }
}

float HumShape::fromLibrary (float phase) noexcept
{
    const double shape = std::tanh (std::sin ((double) (2.0f * phase)))
                       + std::tanh ((double) (std::sin (phase) * 12.0f));
    return (float) shape;
}
