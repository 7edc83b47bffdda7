#pragma once

namespace OutputStage
{
    // The output stage after the engine: gain, a hard limit to -1..1, then a cubic
    // soft clip that keeps every sample within -1..1.
    inline float apply (float sample, float gain) noexcept
    {
        float y = gain * sample * 0.667f;

        if (y > 1.0f)
            y = 1.0f;
        else if (y < -1.0f)
            y = -1.0f;

        return y * 1.5f - y * 0.5f * y * y;
    }
}
