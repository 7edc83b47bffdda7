#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

// Delay with a modulated, linearly interpolated read position: the chorus of
// the engine and the output delay of the reverb.
class ModulatedDelay
{
public:
    void prepare (std::int32_t newLength)
    {
        length = newLength;
        buffer.assign ((size_t) newLength + 1, 0.0f);
        position = newLength;
        process (0.0f, 0.0f);
    }

    void clear() noexcept
    {
        std::fill (buffer.begin(), buffer.end(), 0.0f);
        position = 0;
    }

    // modulation -0.5 reads the oldest sample, rising values read newer ones.
    float process (float x, float modulation) noexcept
    {
        // Outside -0.5..0.5 (or NaN) the read would leave the buffer.
        if (! (modulation >= -0.5f))
            modulation = -0.5f;
        else if (modulation > 0.5f)
            modulation = 0.5f;

        buffer[(size_t) position] = x;

        if (++position > length)
            position -= length;

        readOffset = (modulation + 0.5f) * (float) length;
        const auto whole = (std::int32_t) readOffset;

        readIndex = position + whole;

        if (readIndex > length)
            readIndex -= length;

        nextIndex = readIndex + 1;

        if (nextIndex > length)
            nextIndex -= length;

        const float current = buffer[(size_t) readIndex];
        return current + (buffer[(size_t) nextIndex] - current) * (readOffset - (float) whole);
    }

    std::int32_t length = 0;
    std::int32_t position = 0;
    std::vector<float> buffer;
    float readOffset = 0.0f;
    std::int32_t readIndex = 0;
    std::int32_t nextIndex = 0;
};
