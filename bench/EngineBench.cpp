/*
 * Measures how fast the engine processes single frames, for the defaults and heavy programs at
 * 44.1 and 48 kHz. Each run builds an engine and applies the program. It then feeds the engine
 * three seconds of the input as a warm-up, and times repeated passes over one fixed 8192-frame
 * input.
 */
#include "BenchPrograms.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
    constexpr int framesPerIteration = 8192;

    // Reports frames per second and the real-time factor (processed audio
    // seconds per second of one core).
    void processFrames (benchmark::State& state, float rate, BenchProgram program)
    {
        auto engine = std::make_unique<TapeEchoEngine> (rate, 1);
        applyBenchProgram (*engine, program);
        const auto input = benchInput (framesPerIteration);

        // Past the start-up so every head reads recorded tape.
        for (int n = 0; n < 3 * (int) rate; ++n)
        {
            float l = input[(size_t) (n % framesPerIteration) * 2], r = input[(size_t) (n % framesPerIteration) * 2 + 1];
            engine->processSample (l, r);
        }

        // Only this loop is timed; building the engine and the warm-up fall outside it.
        for (auto _ : state)
        {
            for (int n = 0; n < framesPerIteration; ++n)
            {
                float l = input[(size_t) n * 2], r = input[(size_t) n * 2 + 1];
                engine->processSample (l, r);
                // DoNotOptimize keeps each output live, so the per-frame work cannot be optimised
                // away.
                benchmark::DoNotOptimize (l);
                benchmark::DoNotOptimize (r);
            }
        }

        const auto frames = (double) state.iterations() * framesPerIteration;
        state.SetItemsProcessed ((int64_t) frames);
        state.counters["frames/s"] = benchmark::Counter (frames, benchmark::Counter::kIsRate);
        // Dividing frames by the sample rate gives seconds of audio; for example, 48000 frames at
        // 48 kHz count as one second.
        state.counters["realtime"] = benchmark::Counter (frames / rate, benchmark::Counter::kIsRate);
    }
}

BENCHMARK_CAPTURE (processFrames, defaults_44100, 44100.0f, BenchProgram::defaults)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (processFrames, defaults_48000, 48000.0f, BenchProgram::defaults)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (processFrames, heavy_44100, 44100.0f, BenchProgram::heavy)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (processFrames, heavy_48000, 48000.0f, BenchProgram::heavy)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
