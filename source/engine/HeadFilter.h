#pragma once

// Tone of a tape head: tilts the spectrum around a first-order allpass.
// Positive quality lifts the treble, negative lifts the bass, 0 is flat.
class HeadFilter
{
public:
    float process (float x, float quality) noexcept
    {
        const float u = state - coefficient * x;
        state = coefficient * u + x;
        return x - u * quality;
    }

    void reset() noexcept { state = 0.0f; }

    float state = 0.0f;
    float coefficient = 0.5f;
};
