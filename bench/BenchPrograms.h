/*
 * Sets up an engine for a named bench program and builds a repeatable interleaved stereo input, so
 * that runs with the same program and frame count get the same work.
 */
#pragma once

#include "ParameterIndex.h"
#include "TapeEchoEngine.h"

#include <cstdint>
#include <vector>

enum class BenchProgram { defaults, heavy };

// "heavy": every wear and fault at its worst, chorus, sound on sound, widener.
inline void applyBenchProgram (TapeEchoEngine& engine, BenchProgram program)
{
    namespace P = ParameterIndex;

    if (program == BenchProgram::defaults)
        return;

    for (int index : { P::circuitWear, P::motorFlutter, P::motorLag, P::tapeJunction, P::hissLevel, P::humLevel,
                       P::chorusIntensity, P::sosLevel, P::stereoWidth, P::reverbVolume })
        engine.setParameter (index, 127);

    for (int index : { P::tapeQuality, P::eraseHeadQuality, P::eraseHeadAzimuth, P::writeHeadAzimuth })
        engine.setParameter (index, 0);

    engine.setParameter (P::chorusSwitch, 1);
    engine.setParameter (P::sosSwitch, 1);
    engine.setParameter (P::modeSelect, 10);
}

// A fixed stereo test signal: noise bursts over a quiet tone.
inline std::vector<float> benchInput (int frames)
{
    std::vector<float> x ((size_t) frames * 2);
    // The fixed seed gives the same input on every call.
    std::uint32_t state = 12345;

    for (int n = 0; n < frames; ++n)
    {
        state = state * 1664525u + 1013904223u;
        // The top 23 bits divided by 2^22 give [0, 2), so the noise lies in [-1, 1).
        const float noise = (float) (state >> 9) / 4194304.0f - 1.0f;
        // The bursts cover the first 4096 frames of every 16384.
        const float burst = (n / 4096) % 4 == 0 ? 0.5f : 0.0f;
        // A 100-frame ramp that starts at -0.1 and rises; n = 150 gives 0.
        x[(size_t) n * 2] = noise * burst + 0.1f * (float) ((n % 100) - 50) / 50.0f;
        x[(size_t) n * 2 + 1] = -x[(size_t) n * 2];
    }

    return x;
}
