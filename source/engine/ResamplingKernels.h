#pragma once

// The inner loops of the resampler's long filters, where its time goes.
namespace ResamplingKernels
{
    // Four interleaved stereo frames (left, right), or a tap for each of their
    // samples; the unit the long filters work in.
    struct alignas (32) Block
    {
        float values[8];
    };

    // Both channels of sum (taps[i] * (older[i] + newer[i])) over numBlocks
    // blocks of frames (a multiple of four), into result[0] (left) and
    // result[1] (right): a symmetric filter with the frames that share a tap
    // in two runs. Frames need no alignment.
    void addUpSymmetric (const Block* taps, const float* older, const float* newer, int numBlocks, float* result) noexcept;

    // Two such filters of as many blocks on the same newer frames at once:
    // the two phases of an interpolation by two.
    void addUpSymmetricPair (const Block* firstTaps, const float* firstOlder, const Block* secondTaps, const float* secondOlder,
                             const float* newer, int numBlocks, float* firstResult, float* secondResult) noexcept;

    // Both of the above run eight lanes at a time where the processor has
    // AVX and four at a time otherwise, with the same products added into
    // the same lanes in the same order: the result is the same on every
    // x86-64 processor. These are the two ways, for the test that holds them
    // equal.
    enum class Lanes { sse, avx };
    void addUpSymmetric (Lanes, const Block* taps, const float* older, const float* newer, int numBlocks, float* result) noexcept;
    void addUpSymmetricPair (Lanes, const Block* firstTaps, const float* firstOlder, const Block* secondTaps, const float* secondOlder,
                             const float* newer, int numBlocks, float* firstResult, float* secondResult) noexcept;
    bool hasAvx() noexcept;
}
