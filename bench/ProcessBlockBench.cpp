#include "CallbackInput.h"
#include "PluginProcessor.h"
#include "TapeEchoEngine.h"
#include "../tests/support/ScratchHome.h"

#include <benchmark/benchmark.h>

namespace
{
    constexpr int blockSize = CallbackInput::blockSize;

    const CallbackInput& input()
    {
        static const CallbackInput sine;
        return sine;
    }

    // Copies the block's input, made before any run starts.
    void fill (juce::AudioBuffer<float>& buffer, int block)
    {
        input().copyBlock (block, buffer);
    }

    void reportRate (benchmark::State& state, double sampleRate, int framesPerIteration)
    {
        const auto frames = (double) state.iterations() * framesPerIteration;
        state.counters["realtime"] = benchmark::Counter (frames / sampleRate, benchmark::Counter::kIsRate);
    }

    using BlockCall = void (Zk417_ex9AudioProcessor::*) (juce::AudioBuffer<float>&, juce::MidiBuffer&);

    // 512-frame blocks at a device rate through one of the processor's block calls.
    void runBlocks (benchmark::State& state, double sampleRate, BlockCall call)
    {
        Zk417_ex9AudioProcessor processor;
        processor.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        int block = 0;

        for (auto _ : state)
        {
            fill (buffer, block++);
            (processor.*call) (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        reportRate (state, sampleRate, blockSize);
    }

    // The whole audio callback.
    void processBlock (benchmark::State& state, double sampleRate)
    {
        runBlocks (state, sampleRate, &Zk417_ex9AudioProcessor::processBlock);
    }

    // The most echoes one block sends: every parameter moved since the last
    // block. Queued from the parameter path and put into the block's MIDI.
    void everyEcho (benchmark::State& state)
    {
        MidiOutQueue queue;
        juce::MidiBuffer midi;
        midi.ensureSize (2048);
        int round = 0;

        for (auto _ : state)
        {
            for (int i = 0; i < numParameters; ++i)
                queue.push (i, 0, i, round % 128);

            midi.clear();
            queue.drain ([&midi] (const uint8_t (&bytes)[3]) { midi.addEvent (bytes, 3, 0); });
            benchmark::DoNotOptimize (midi);
            ++round;
        }
    }

    // The host's bypass: the delayed dry input, the resampler kept in step.
    void processBlockBypassed (benchmark::State& state, double sampleRate)
    {
        runBlocks (state, sampleRate, &Zk417_ex9AudioProcessor::processBlockBypassed);
    }

    // The engine alone on the same input, for the callback's overhead.
    void engineOnly (benchmark::State& state, double sampleRate)
    {
        TapeEchoEngine engine ((float) sampleRate, 1);
        juce::AudioBuffer<float> buffer (2, blockSize);
        int block = 0;

        for (auto _ : state)
        {
            fill (buffer, block++);
            auto* left = buffer.getWritePointer (0);
            auto* right = buffer.getWritePointer (1);

            for (int i = 0; i < blockSize; ++i)
                engine.processSample (left[i], right[i]);

            benchmark::DoNotOptimize (left);
        }

        reportRate (state, sampleRate, blockSize);
    }
}

// The 44.1 kHz family and the higher multiples of 48 kHz (callback_ratios.py
// compares every rate with 48 kHz).
BENCHMARK_CAPTURE (processBlock, callback_44100, 44100.0)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (processBlock, callback_88200, 88200.0)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (processBlock, callback_176400, 176400.0)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (processBlock, callback_192000, 192000.0)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (processBlock, callback_352800, 352800.0)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (processBlock, callback_384000, 384000.0)->Unit (benchmark::kMicrosecond);

BENCHMARK_CAPTURE (engineOnly, engine_48000, 48000.0)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (processBlock, callback_48000, 48000.0)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (processBlock, callback_96000, 96000.0)->Unit (benchmark::kMicrosecond);
BENCHMARK (everyEcho)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (processBlockBypassed, bypassed_48000, 48000.0)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (processBlockBypassed, bypassed_96000, 96000.0)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    ScratchHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    input();
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
