#pragma once

#include <algorithm>
#include <cmath>

// Damped 7 Hz oscillator excited by the reverb input; its displacement swings
// the read point of the reverb's output delay.
class ReverbResonator
{
public:
    explicit ReverbResonator (float rate) noexcept
        : cosine ((float) std::cos ((double) (6.2831855f / rate * 7.0f)))
    {
    }

    void step (float x) noexcept
    {
        // Only the displacement fed back is limited, and only from above.
        const float u = std::min (position, limit) + x * 0.0001f;
        const float w = damping * velocity;
        const float t = cosine * (w + u);
        position = t + w;
        velocity = t - u;
    }

    void reset() noexcept { position = velocity = 0.0f; }

    float position = 0.0f;
    float velocity = 0.0f;
    float cosine;
    float damping = 0.99984f;
    float limit = 0.4f;
};
