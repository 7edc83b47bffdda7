#pragma once

#include "RandomGenerator.h"

#include <cstdint>
#include <vector>

// The places on the tape where the oxide has worn thin: runs of sample
// indices. About 35 runs cover a 24 s tape, so the runs take a few hundred
// bytes where one flag per sample took over a megabyte.
class DropoutRuns
{
public:
    // Each sample starts a run with probability 1/32768; a start inside a run
    // lengthens it. Draws one random number per sample, in order.
    DropoutRuns (std::int32_t length, std::int32_t runLength, RandomGenerator& random);

    // 1 inside a run, 0 outside. The stretch around the last index where
    // the answer stays the same is kept, so that the usual case, an index
    // that rises slowly with the tape, costs two compares.
    float at (std::int32_t index) noexcept
    {
        if (index < stretchStart || index >= stretchEnd)
            findStretch (index);

        return stretchFlag;
    }

    struct Run
    {
        std::int32_t start, end; // end excluded
    };

    // In rising order, apart and not touching; the last one is an end marker
    // past every index below the largest int32.
    const std::vector<Run>& getRuns() const noexcept { return runs; }

private:
    void findStretch (std::int32_t index) noexcept;

    std::vector<Run> runs;
    std::int32_t stretchStart = 0, stretchEnd = 0;
    float stretchFlag = 0.0f;
};
