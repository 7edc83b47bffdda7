#pragma once

#include "ResamplingKernels.h"

#include <cstring>
#include <vector>

// The filter stages of the band-limited resampler. Every stage works on both
// channels at once, on interleaved stereo frames (left, right); prepare()
// allocates, nothing else does.
namespace ResamplingStages
{
    // The newest frames of a stereo signal in one run of memory, and
    // optionally a second time in reverse order, for filters that add up the
    // frames that share a tap. New frames go after the run (before it in
    // reverse); when the buffer is full the run moves back to its start.
    class StereoHistory
    {
    public:
        StereoHistory() = default;

        // The raw pointers follow the memory on a move, not on a copy.
        StereoHistory (StereoHistory&&) noexcept = default;
        StereoHistory& operator= (StereoHistory&&) noexcept = default;
        StereoHistory (const StereoHistory&) = delete;
        StereoHistory& operator= (const StereoHistory&) = delete;

        // Frames that the readers below may reach back, and the most frames
        // one pushAll() brings.
        void prepare (int spanFrames, bool keepReversed, int maxFramesPerPush = 1);
        void reset() noexcept;

        void push (const float* frame) noexcept
        {
            pushAll (frame, 1);
        }

        // count consecutive frames, oldest first.
        void pushAll (const float* newFrames, int count) noexcept
        {
            if (end + count > capacity)
                moveToStart();

            std::memcpy (framesData + 2 * end, newFrames, 2 * (size_t) count * sizeof (float));

            if (reversedData != nullptr)
                for (int i = 0; i < count; ++i)
                    std::memcpy (reversedData + 2 * (capacity - 1 - end - i), newFrames + 2 * i, 2 * sizeof (float));

            end += count;
        }

        // The `count` frames that end `skip` frames before the newest, oldest first.
        const float* oldestFirst (int count, int skip) const noexcept
        {
            return framesData + 2 * (end - count - skip);
        }

        // The frames from `skip` frames before the newest on, newest first.
        const float* newestFirst (int skip) const noexcept
        {
            return reversedData + 2 * (capacity - end + skip);
        }

    private:
        void moveToStart() noexcept;

        std::vector<float> frames, reversed;
        float* framesData = nullptr; // the vectors' memory, read on every frame
        float* reversedData = nullptr; // null without the reversed copy
        int span = 0, capacity = 0, end = 0;
    };

    // A long symmetric (linear-phase) filter on the newest frames of a history
    // kept in both orders: the two frames that share a tap are added before
    // the multiplication.
    class SymmetricFilter
    {
    public:
        // tapsByAge[a] weighs the frame a frames older than the newest, less
        // `delayFrames`; it reads the same backwards.
        void prepare (const std::vector<double>& tapsByAge, double gain, int delayFrames);

        // Frames of history the filter reads.
        int getSpan() const noexcept { return length + delay; }

        // On the frames up to `skip` frames before the newest.
        void run (const StereoHistory& history, int skip, float* result) const noexcept;

        // Two filters without delay at once, padded to the same length.
        static void padToSameLength (SymmetricFilter& first, SymmetricFilter& second);
        static void runPair (const SymmetricFilter& first, const SymmetricFilter& second, const StereoHistory& history,
                             int skip, float* firstResult, float* secondResult) noexcept;

    private:
        std::vector<ResamplingKernels::Block> pairTaps;
        int length = 0, delay = 0;
    };

    // Any filter on the newest frames of a history, one multiplication per tap.
    class PlainFilter
    {
    public:
        void prepare (const std::vector<double>& tapsByAge, double gain);
        int getSpan() const noexcept { return numFrames; }
        void run (const StereoHistory& history, int skip, float* result) const noexcept;

    private:
        std::vector<float> taps;
        int numFrames = 0;
    };

    // The outer (non-zero, non-centre) taps of a half-band filter, as used by
    // both half-band stages.
    struct HalfbandTaps
    {
        void prepare (const std::vector<double>& halfband, double gain);

        std::vector<float> pairTaps;
        int numTaps = 0, centreAge = 0;
    };

    // Decimates by two with a half-band filter: two input frames per output
    // frame, an even number of output frames at a time.
    class HalfbandDecimator
    {
    public:
        // `delayFrames` (even) delays the input, to round the chain's latency up.
        void prepare (const std::vector<double>& halfband, int delayFrames);
        void reset() noexcept;
        void process (const float* input, float* output, int numOutputFrames) noexcept;

    private:
        HalfbandTaps taps;
        StereoHistory evenFrames, oddFrames;
        int delay = 0;
    };

    // Interpolates by two with a half-band filter: two output frames per input
    // frame, an even number of input frames at a time.
    class HalfbandInterpolator
    {
    public:
        void prepare (const std::vector<double>& halfband);
        void reset() noexcept;
        void process (const float* input, float* output, int numInputFrames) noexcept;

    private:
        HalfbandTaps taps;
        StereoHistory history;
    };

    // Decimates by `factor` with a full low-pass: `factor` input frames per
    // output frame, up to maxOutputFrames output frames at a time.
    class PolyphaseDecimator
    {
    public:
        void prepare (const std::vector<double>& lowpass, int factor, int delayFrames, int maxOutputFrames);
        void reset() noexcept;
        void process (const float* input, float* output, int numOutputFrames) noexcept;

    private:
        SymmetricFilter filter;
        StereoHistory history;
        int factor = 1;
    };

    // Interpolates by `factor` with a full low-pass: `factor` output frames per
    // input frame, up to maxInputFrames input frames at a time. Each output
    // phase takes every factor-th tap; with a factor of two both phases are
    // symmetric themselves, and run together.
    class PolyphaseInterpolator
    {
    public:
        void prepare (const std::vector<double>& lowpass, int factor, int maxInputFrames);
        void reset() noexcept;
        void process (const float* input, float* output, int numInputFrames) noexcept;

    private:
        SymmetricFilter evenPhase, oddPhase;
        std::vector<PlainFilter> plainPhases;
        StereoHistory history;
        int factor = 1;
    };
}
