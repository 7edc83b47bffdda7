#pragma once

#include <cstdint>

// Small lock-free random source with the classic 0..0x7FFF output range.
// Each engine owns one, so instances on different audio threads never share
// state and never take the C runtime's lock.
class RandomGenerator
{
public:
    explicit RandomGenerator (std::uint64_t seed) noexcept : state (seed) {}

    void setSeed (std::uint64_t seed) noexcept { state = seed; }

    // 64-bit LCG; the returned bits come from the well-mixed upper half.
    int next() noexcept
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return (int) ((state >> 33) & 0x7FFF);
    }

    static std::uint64_t seedFromClock() noexcept;

private:
    std::uint64_t state;
};
