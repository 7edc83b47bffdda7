#pragma once

#include <cstddef>
#include <vector>

// Runs a base-rate process at a device rate that is a whole multiple of the
// base rate: the input is low-passed and decimated to the base rate, each
// base-rate frame goes through the process, and the result is interpolated
// back to the device rate. Both filters stop everything above the base rate's
// Nyquist frequency, so the process neither sees aliases nor leaves images.
//
// prepare() allocates; process() and reset() never do.
class BandLimitedResampler
{
public:
    // factor 1 passes every frame straight to the process, with no latency.
    void prepare (int factor);
    void reset() noexcept;

    int getFactor() const noexcept { return factor; }

    // Delay of the output behind the input, in device-rate frames.
    int getLatencyFrames() const noexcept { return latency; }

    // left and right hold numFrames device-rate frames and are replaced by the
    // output; right may be null for a mono buffer (the process then gets the
    // left sample twice and only its left result is kept).
    template <typename BaseRateProcess>
    void process (float* left, float* right, int numFrames, BaseRateProcess&& processFrame) noexcept
    {
        for (int i = 0; i < numFrames; ++i)
        {
            const float inLeft = left[i];
            const float inRight = right != nullptr ? right[i] : inLeft;

            if (factor == 1)
            {
                float l = inLeft, r = inRight;
                processFrame (l, r);
                left[i] = l;

                if (right != nullptr)
                    right[i] = r;

                continue;
            }

            left[i] = pendingLeft[(std::size_t) phase];

            if (right != nullptr)
                right[i] = pendingRight[(std::size_t) phase];

            decimateLeft.write (inLeft);
            decimateRight.write (inRight);

            if (++phase == factor)
            {
                phase = 0;
                float l = decimateLeft.read();
                float r = decimateRight.read();
                processFrame (l, r);
                interpolateLeft.push (l, pendingLeft.data());
                interpolateRight.push (r, pendingRight.data());
            }
        }
    }

    // The low-pass both directions use: a Kaiser-windowed sinc at the device
    // rate, 2 * factor * halfLength + 1 taps, unity gain at DC.
    static std::vector<float> designLowpass (int factor, int halfLength);

    // Base-rate frames of the filters' half length.
    static constexpr int halfLength = 50;

private:
    class Decimator
    {
    public:
        void prepare (const std::vector<float>& taps);
        void reset() noexcept;
        void write (float x) noexcept;
        float read() const noexcept;

    private:
        std::vector<float> reversedTaps, history;
        int length = 0, position = 0;
    };

    class Interpolator
    {
    public:
        void prepare (const std::vector<float>& taps, int factor);
        void reset() noexcept;
        void push (float x, float* out) noexcept;

    private:
        std::vector<float> phaseTaps, history;
        int factor = 1, tapsPerPhase = 0, position = 0;
    };

    int factor = 1;
    int latency = 0;
    int phase = 0;
    Decimator decimateLeft, decimateRight;
    Interpolator interpolateLeft, interpolateRight;
    std::vector<float> pendingLeft, pendingRight;
};
