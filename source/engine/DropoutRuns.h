#pragma once

#include "RandomGenerator.h"

#include <cstddef>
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

    // 1 inside a run, 0 outside. The cursor makes the usual case, an index
    // that rises slowly with the tape, a few compares; any index works.
    float at (std::int32_t index) noexcept
    {
        while (cursor > 0 && index < runs[cursor - 1].end)
            --cursor;

        while (index >= runs[cursor].end)
            ++cursor;

        return index >= runs[cursor].start ? 1.0f : 0.0f;
    }

    struct Run
    {
        std::int32_t start, end; // end excluded
    };

    // In rising order, apart and not touching; the last one is an end marker
    // past every index.
    const std::vector<Run>& getRuns() const noexcept { return runs; }

private:
    std::vector<Run> runs;
    std::size_t cursor = 0;
};
