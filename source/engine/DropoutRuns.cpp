#include "DropoutRuns.h"

#include <limits>

DropoutRuns::DropoutRuns (std::int32_t length, std::int32_t runLength, RandomGenerator& random)
{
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
    runs.push_back ({ beyond, beyond });
    runs.shrink_to_fit();
}
