/*
 * Builds the runs once, with one random draw per index, then answers lookups by binary search and
 * caches the stretch found.
 */
#include "DropoutRuns.h"

#include <algorithm>
#include <limits>

DropoutRuns::DropoutRuns (std::int32_t length, std::int32_t runLength, RandomGenerator& random)
{
    // Starting at runLength leaves no run open until the first zero draw; each zero draw restarts
    // the count, so a run covers runLength indices past its latest start.
    std::int32_t counter = runLength;

    for (std::int32_t index = 0; index < length; ++index)
    {
        if ((random.next() & 0x7FFF) == 0)
            counter = 0;

        if (counter < runLength)
        {
            if (! runs.empty() && runs.back().end == index)
                ++runs.back().end;
            else
                runs.push_back ({ index, index + 1 });

            ++counter;
        }
    }

    constexpr auto beyond = std::numeric_limits<std::int32_t>::max();
    // The end marker lets upper_bound always find a run, for any index below the largest int32.
    runs.push_back ({ beyond, beyond });
    runs.shrink_to_fit();
}

void DropoutRuns::findStretch (std::int32_t index) noexcept
{
    // The first run that ends after the index: inside it, or in the gap before it.
    const auto next = std::upper_bound (runs.begin(), runs.end(), index,
                                        [] (std::int32_t i, const Run& run) { return i < run.end; });

    if (index >= next->start)
    {
        stretchStart = next->start;
        stretchEnd = next->end;
        stretchFlag = 1.0f;
    }
    else
    {
        stretchStart = next == runs.begin() ? std::numeric_limits<std::int32_t>::min() : std::prev (next)->end;
        stretchEnd = next->start;
        stretchFlag = 0.0f;
    }
}
