#include "RandomGenerator.h"

#include <chrono>

std::uint64_t RandomGenerator::seedFromClock() noexcept
{
    // Nanoseconds, so that engines built within the same second still differ.
    return (std::uint64_t) std::chrono::system_clock::now().time_since_epoch().count();
}
