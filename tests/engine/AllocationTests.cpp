// Counts every heap allocation made while the engine runs. Lives in its own
// test program because the counter replaces the allocation functions.

#include "ParameterIndex.h"
#include "TapeEchoEngine.h"
#include "../support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <memory>

// The scope counts allocations made between its construction and count(), so one make_unique of an
// int must count exactly one. This shows the replaced allocation functions are being seen at all.
TEST (TapeEchoEngineAllocations, CounterSeesAnAllocation)
{
    AllocationCounter::Scope scope;
    auto value = std::make_unique<int> (1);
    EXPECT_EQ (scope.count(), 1);
    EXPECT_EQ (*value, 1);
}

TEST (TapeEchoEngineAllocations, NoneWhileProcessingAndChangingParameters)
{
    for (float rate : { 44100.0f, 48000.0f })
    {
        // The engine is built before the counted scope opens, so the allocations of its
        // construction are never counted.
        TapeEchoEngine engine (rate, 11);
        char text[40];
        float sink = 0.0f;
        unsigned int step = 0;

        long allocations = 0;

        {
            AllocationCounter::Scope scope;

            for (int frame = 0; frame < 10 * (int) rate; ++frame)
            {
                if (frame % 32 == 0)
                {
                    // Every parameter through its whole range, the switches included.
                    ++step;
                    const int index = (int) (step % numParameters);
                    // The step times 37, taken modulo 140, minus 6 gives values from -6 to 133;
                    // for example step 4 gives 148 % 140 - 6 = 2.
                    const int value = (int) ((step * 37u) % 140u) - 6; // also out of range
                    engine.setParameter (index, value);
                }

                if (frame % 512 == 0)
                {
                    // Tempos run from 20 up to 20 + 2999 * 0.1 = 319.9.
                    engine.setTempo (20.0f + (float) (frame % 3000) * 0.1f);

                    for (int index = 0; index < numParameters; ++index)
                        engine.getParameterText (index, (float) (frame % 128) / 127.0f, text);

                    sink += engine.getLevel();
                }

                if (frame % (2 * (int) rate) == 0)
                    engine.clear();

                // The cast to long long is needed because frame * 7919 passes the int range near
                // 480000 frames. The result is a spread of values in -1..1, with the right channel
                // as the mirror.
                float left = (float) ((long long) frame * 7919 % 2001 - 1000) * 0.001f, right = -left;
                engine.processSample (left, right);
                sink += left + right;
            }

            allocations = scope.count();
        }

        EXPECT_EQ (allocations, 0) << "rate " << rate;
        // NaN is the only value unequal to itself, and this check also keeps every result in use.
        EXPECT_TRUE (sink == sink);
    }
}
