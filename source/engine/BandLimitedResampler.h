#pragma once

#include "ResamplingStages.h"

#include <algorithm>
#include <vector>

// Runs a base-rate process at a device rate that is a whole multiple of the
// base rate: the input is low-passed and decimated to the base rate, each
// base-rate frame goes through the process, and the result is interpolated
// back to the device rate. The filters stop everything above the base rate's
// Nyquist frequency, so the process neither sees aliases nor leaves images.
//
// Factors that are powers of two go through one sharp stage between the base
// rate and twice it, and half-band stages (short: their transition band is
// wide) for each further doubling. Other factors use one stage at the device
// rate.
//
// prepare() allocates; process() and reset() never do.
class BandLimitedResampler
{
public:
    // factor 1 passes every frame straight to the process, with no latency.
    void prepare (int factor);
    void reset() noexcept;

    int getFactor() const noexcept { return factor; }

    // Delay of the output behind the input, in device-rate frames:
    // 2 * factor * halfLength + 1.
    int getLatencyFrames() const noexcept { return latency; }

    // left and right hold numFrames device-rate frames and are replaced by the
    // output; right may be null for a mono buffer (the process then gets the
    // left sample twice and only its left result is kept).
    template <typename BaseRateProcess>
    void process (float* left, float* right, int numFrames, BaseRateProcess&& processFrame) noexcept
    {
        if (factor == 1)
        {
            for (int i = 0; i < numFrames; ++i)
            {
                float l = left[i], r = right != nullptr ? right[i] : left[i];
                processFrame (l, r);
                left[i] = l;

                if (right != nullptr)
                    right[i] = r;
            }

            return;
        }

        float* in = input.data();
        const float* out = output.data();
        int position = phase;
        int i = 0;

        while (i < numFrames)
        {
            // Whole groups go through the filters together.
            if (position == 0 && numFrames - i >= factor)
            {
                const int groups = std::min ((numFrames - i) / factor, groupsPerChunk);
                processGroups (left + i, right != nullptr ? right + i : nullptr, groups, processFrame);
                i += groups * factor;
                continue;
            }

            float* inFrame = in + 2 * position;
            const float* outFrame = out + 2 * position;
            const float inLeft = left[i];
            const float inRight = right != nullptr ? right[i] : inLeft;
            left[i] = outFrame[0];

            if (right != nullptr)
                right[i] = outFrame[1];

            inFrame[0] = inLeft;
            inFrame[1] = inRight;
            ++i;

            if (++position == factor)
            {
                position = 0;
                float frame[2];
                decimate (in, 1, frame);
                processFrame (frame[0], frame[1]);
                interpolate (frame, 1, output.data());
            }
        }

        phase = position;
    }

    // Base-rate frames of the filters' half length: the chain's latency is
    // that of two linear-phase filters this long, plus one frame.
    static constexpr int halfLength = 50;

private:
    // Device frames that go through the filters together at most.
    static constexpr int chunkFrames = 256;

    // numGroups groups of device frames (interleaved) to as many base-rate frames, and back.
    void decimate (const float* frames, int numGroups, float* baseFrames) noexcept;
    void interpolate (const float* baseFrames, int numGroups, float* frames) noexcept;

    // Whole groups from the start of a group on: each group's result plays
    // during the next group, as frame by frame.
    template <typename BaseRateProcess>
    void processGroups (float* left, float* right, int numGroups, BaseRateProcess& processFrame) noexcept
    {
        const int numFrames = numGroups * factor;
        float* frames = chunkInput.data();

        for (int i = 0; i < numFrames; ++i)
        {
            frames[2 * i] = left[i];
            frames[2 * i + 1] = right != nullptr ? right[i] : left[i];
        }

        float* baseFrames = chunkBase.data();
        decimate (frames, numGroups, baseFrames);

        for (int g = 0; g < numGroups; ++g)
            processFrame (baseFrames[2 * g], baseFrames[2 * g + 1]);

        // The result goes after the previous group's, which plays first.
        float* result = chunkOutput.data();
        interpolate (baseFrames, numGroups, result + 2 * factor);
        std::copy (output.begin(), output.end(), result);

        for (int i = 0; i < numFrames; ++i)
        {
            left[i] = result[2 * i];

            if (right != nullptr)
                right[i] = result[2 * i + 1];
        }

        std::copy (result + 2 * numFrames, result + 2 * (numFrames + factor), output.begin());
    }

    int factor = 1;
    int latency = 0;
    int phase = 0;
    int groupsPerChunk = 1;

    // Half-band decimators from the device rate down, interpolators from the
    // sharp stage up.
    std::vector<ResamplingStages::HalfbandDecimator> halfbandDecimators;
    ResamplingStages::PolyphaseDecimator decimator;
    ResamplingStages::PolyphaseInterpolator interpolator;
    std::vector<ResamplingStages::HalfbandInterpolator> halfbandInterpolators;

    // One group of device frames in, the previous group's result out, and the
    // frames between the stages (interleaved stereo); the chunk's frames in,
    // at the base rate, and out (behind the previous group's result).
    std::vector<float> input, output, scratch[2], chunkInput, chunkBase, chunkOutput;
};
