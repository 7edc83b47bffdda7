#pragma once

#include <vector>

// Delays the dry input of a bypassed block by the processing's latency, so
// that switching bypass on or off never moves the audio in time.
//
// It is fed with the input of every block, processed or bypassed: when bypass
// starts, the frames it must play first are already in the line.
//
// prepare() allocates; write(), process() and reset() never do.
class BypassDelay
{
public:
    void prepare (int latencyFrames);
    void reset() noexcept;

    int getLength() const noexcept { return length; }

    // Remembers a processed block's input. right may be null (mono).
    void write (const float* left, const float* right, int numFrames) noexcept;

    // Replaces a bypassed block's input by the input of length frames before,
    // and remembers it. right may be null (mono).
    void process (float* left, float* right, int numFrames) noexcept;

private:
    std::vector<float> lineLeft, lineRight;
    int length = 0, position = 0;
};
