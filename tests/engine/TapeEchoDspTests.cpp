/*
 * Builds the wrapper at both base rates and checks that one silent frame gives outputs equal to
 * themselves, which rules out NaN.
 */
#include "TapeEchoDsp.h"

#include <gtest/gtest.h>

TEST (TapeEchoDsp, BuildsAtBothBaseRates)
{
    for (float rate : { 44100.0f, 48000.0f })
    {
        TapeEchoDsp dsp (rate);
        float left = 0.0f, right = 0.0f;
        dsp.processSample (left, right);
        EXPECT_TRUE (left == left && right == right);
    }
}
