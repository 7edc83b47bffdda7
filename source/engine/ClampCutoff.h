#pragma once

// Keeps a lowpass coefficient inside the range where the filter is stable.
inline float clampCutoff (float k) noexcept
{
    if (k < 0.0001f)
        k = 0.0001f;

    if (k > 0.9999f)
        k = 0.9999f;

    return k;
}
