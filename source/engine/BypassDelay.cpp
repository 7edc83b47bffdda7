/*
 * A circular line of `length` frames per channel with one position for both channels: write()
 * stores a processed block's input and process() swaps a bypassed block's frames with the line.
 * Both move the position the same way, so the line stays in step across switches.
 */
#include "BypassDelay.h"

#include <algorithm>

void BypassDelay::prepare (int latencyFrames)
{
    length = std::max (0, latencyFrames);
    position = 0;
    lineLeft.assign ((size_t) length, 0.0f);
    lineRight.assign ((size_t) length, 0.0f);
}

void BypassDelay::reset() noexcept
{
    position = 0;
    std::fill (lineLeft.begin(), lineLeft.end(), 0.0f);
    std::fill (lineRight.begin(), lineRight.end(), 0.0f);
}

void BypassDelay::write (const float* left, const float* right, int numFrames) noexcept
{
    // With no latency there is nothing to delay and blocks pass unchanged.
    if (length == 0)
        return;

    // Only the newest `length` frames can ever be played.
    if (numFrames > length)
    {
        left += numFrames - length;
        right = right != nullptr ? right + (numFrames - length) : nullptr;
        // Skipped frames move the position as if written: with length 4, position 1 and 10 frames,
        // the last 4 start at (1 + 6) % 4 = 3.
        position = (position + numFrames - length) % length;
        numFrames = length;
    }

    // At most two runs: up to the line's end, then from its start.
    while (numFrames > 0)
    {
        const int run = std::min (numFrames, length - position);
        std::copy (left, left + run, lineLeft.begin() + position);

        if (right != nullptr)
        {
            std::copy (right, right + run, lineRight.begin() + position);
            right += run;
        }

        left += run;
        numFrames -= run;
        position = (position + run) % length;
    }
}

void BypassDelay::process (float* left, float* right, int numFrames) noexcept
{
    if (length == 0)
        return;

    for (int i = 0; i < numFrames; ++i)
    {
        std::swap (left[i], lineLeft[(size_t) position]);

        if (right != nullptr)
            std::swap (right[i], lineRight[(size_t) position]);

        if (++position == length)
            position = 0;
    }
}
