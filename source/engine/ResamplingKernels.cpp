#include "ResamplingKernels.h"

#include <xmmintrin.h>

#include <cstring>

namespace ResamplingKernels
{
namespace
{
    // Every lane is plain single-precision arithmetic on one sample, so how
    // many lanes go into one instruction cannot change a result.
    typedef float Vector4 __attribute__ ((vector_size (16)));
    typedef float Vector8 __attribute__ ((vector_size (32)));

    // Eight lanes as two SSE registers (the four-lane way) ...
    struct Halves
    {
        Vector4 low, high;

        Halves& operator+= (const Halves& other) noexcept
        {
            low += other.low;
            high += other.high;
            return *this;
        }
    };

    __attribute__ ((always_inline)) inline Halves operator+ (const Halves& a, const Halves& b) noexcept { return { a.low + b.low, a.high + b.high }; }
    __attribute__ ((always_inline)) inline Halves operator* (const Halves& a, const Halves& b) noexcept { return { a.low * b.low, a.high * b.high }; }

    __attribute__ ((always_inline)) inline void load (Halves& lanes, const float* values) noexcept
    {
        std::memcpy (&lanes.low, values, sizeof (lanes.low));
        std::memcpy (&lanes.high, values + 4, sizeof (lanes.high));
    }

    // Blocks of taps lie aligned, so the four-lane way reads them straight into a multiplication.
    __attribute__ ((always_inline)) inline void load (Halves& lanes, const Block& block) noexcept
    {
        lanes.low = (Vector4) _mm_load_ps (block.values);
        lanes.high = (Vector4) _mm_load_ps (block.values + 4);
    }

    __attribute__ ((always_inline)) inline Vector4 upperPlusLower (const Halves& lanes) noexcept
    {
        return lanes.low + lanes.high;
    }

    // ... or one AVX register (the eight-lane way).
    __attribute__ ((always_inline)) inline void load (Vector8& lanes, const float* values) noexcept
    {
        std::memcpy (&lanes, values, sizeof (lanes));
    }

    __attribute__ ((always_inline)) inline void load (Vector8& lanes, const Block& block) noexcept
    {
        std::memcpy (&lanes, block.values, sizeof (lanes));
    }

    __attribute__ ((always_inline)) inline Vector4 upperPlusLower (const Vector8& lanes) noexcept
    {
        Vector4 low, high;
        std::memcpy (&low, &lanes, sizeof (low));
        std::memcpy (&high, reinterpret_cast<const float*> (&lanes) + 4, sizeof (high));
        return low + high;
    }

    // The one fast path, in either way: for each of numFilters symmetric
    // filters, block b's eight products go into running sum b % numSums (the
    // independent sums keep the additions from waiting on each other); at the
    // end the sums are added in pairs, then the upper four lanes to the lower
    // four, then lanes 2 and 3 to lanes 0 and 1 (lanes 0 and 2 hold the left
    // channel). The same order in both ways, and neither fuses a
    // multiplication with an addition: the same bits.
    template <typename Lanes, int numFilters, int numSums>
    __attribute__ ((always_inline)) inline void addUp (const Block* const (&taps)[(std::size_t) numFilters],
                                                       const float* const (&older)[(std::size_t) numFilters],
                                                       const float* newer, int numBlocks,
                                                       float* const (&results)[(std::size_t) numFilters]) noexcept
    {
        static_assert (numSums == 2 || numSums == 4, "the sums are added in pairs");
        Lanes sums[(std::size_t) numFilters][(std::size_t) numSums] = {};

        for (int b = 0; b < numBlocks; b += numSums)
        {
            for (int s = 0; s < numSums; ++s)
            {
                Lanes newerFrames;
                load (newerFrames, newer + 8 * (b + s));

                for (int f = 0; f < numFilters; ++f)
                {
                    Lanes olderFrames, blockTaps;
                    load (olderFrames, older[f] + 8 * (b + s));
                    load (blockTaps, taps[f][b + s]);
                    sums[f][s] += blockTaps * (olderFrames + newerFrames);
                }
            }
        }

        for (int f = 0; f < numFilters; ++f)
        {
            Lanes total = sums[f][0] + sums[f][1];

            if constexpr (numSums == 4)
                total = total + (sums[f][2] + sums[f][3]);

            const Vector4 half = upperPlusLower (total);
            results[f][0] = half[0] + half[2];
            results[f][1] = half[1] + half[3];
        }
    }

    void addUpSse (const Block* taps, const float* older, const float* newer, int numBlocks, float* result) noexcept
    {
        addUp<Halves, 1, 4> ({ taps }, { older }, newer, numBlocks, { result });
    }

    __attribute__ ((target ("avx")))
    void addUpAvx (const Block* taps, const float* older, const float* newer, int numBlocks, float* result) noexcept
    {
        addUp<Vector8, 1, 4> ({ taps }, { older }, newer, numBlocks, { result });
    }

    void addUpPairSse (const Block* firstTaps, const float* firstOlder, const Block* secondTaps, const float* secondOlder,
                       const float* newer, int numBlocks, float* firstResult, float* secondResult) noexcept
    {
        addUp<Halves, 2, 2> ({ firstTaps, secondTaps }, { firstOlder, secondOlder }, newer, numBlocks, { firstResult, secondResult });
    }

    __attribute__ ((target ("avx")))
    void addUpPairAvx (const Block* firstTaps, const float* firstOlder, const Block* secondTaps, const float* secondOlder,
                       const float* newer, int numBlocks, float* firstResult, float* secondResult) noexcept
    {
        addUp<Vector8, 2, 2> ({ firstTaps, secondTaps }, { firstOlder, secondOlder }, newer, numBlocks, { firstResult, secondResult });
    }

    bool detectAvx() noexcept
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx");
    }

    const bool avxAvailable = detectAvx();
}

bool hasAvx() noexcept
{
    return avxAvailable;
}

void addUpSymmetric (Lanes lanes, const Block* taps, const float* older, const float* newer, int numBlocks, float* result) noexcept
{
    if (lanes == Lanes::avx)
        addUpAvx (taps, older, newer, numBlocks, result);
    else
        addUpSse (taps, older, newer, numBlocks, result);
}

void addUpSymmetricPair (Lanes lanes, const Block* firstTaps, const float* firstOlder, const Block* secondTaps, const float* secondOlder,
                         const float* newer, int numBlocks, float* firstResult, float* secondResult) noexcept
{
    if (lanes == Lanes::avx)
        addUpPairAvx (firstTaps, firstOlder, secondTaps, secondOlder, newer, numBlocks, firstResult, secondResult);
    else
        addUpPairSse (firstTaps, firstOlder, secondTaps, secondOlder, newer, numBlocks, firstResult, secondResult);
}

void addUpSymmetric (const Block* taps, const float* older, const float* newer, int numBlocks, float* result) noexcept
{
    if (avxAvailable)
        addUpAvx (taps, older, newer, numBlocks, result);
    else
        addUpSse (taps, older, newer, numBlocks, result);
}

void addUpSymmetricPair (const Block* firstTaps, const float* firstOlder, const Block* secondTaps, const float* secondOlder,
                         const float* newer, int numBlocks, float* firstResult, float* secondResult) noexcept
{
    if (avxAvailable)
        addUpPairAvx (firstTaps, firstOlder, secondTaps, secondOlder, newer, numBlocks, firstResult, secondResult);
    else
        addUpPairSse (firstTaps, firstOlder, secondTaps, secondOlder, newer, numBlocks, firstResult, secondResult);
}
}
