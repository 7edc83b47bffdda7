// Runs a fixed number of engine frames for callgrind:
//   valgrind --tool=callgrind --toggle-collect='runFrames*' zk417_engine_profile [heavy] [rate]
// The collected instruction count divided by the frame count is the cost of one frame.

#include "BenchPrograms.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

constexpr int profiledFrames = 48000;

// Returns a hash of the output bits, so that an optimisation can be checked
// to leave every sample exactly as it was. Under its own name for callgrind's toggle.
std::uint64_t runFrames (TapeEchoEngine& engine, const std::vector<float>& input);

__attribute__ ((noinline)) std::uint64_t runFrames (TapeEchoEngine& engine, const std::vector<float>& input)
{
    std::uint64_t hash = 14695981039346656037ULL;

    for (int n = 0; n < profiledFrames; ++n)
    {
        float out[2] = { input[(size_t) n * 2], input[(size_t) n * 2 + 1] };
        engine.processSample (out[0], out[1]);
        std::uint32_t bits[2];
        std::memcpy (bits, out, sizeof (bits));
        hash = (hash ^ bits[0]) * 1099511628211ULL;
        hash = (hash ^ bits[1]) * 1099511628211ULL;
    }

    return hash;
}

int main (int argc, char** argv)
{
    const bool heavy = argc > 1 && std::strcmp (argv[1], "heavy") == 0;
    const float rate = argc > 2 ? (float) std::atof (argv[2]) : 48000.0f;

    auto engine = std::make_unique<TapeEchoEngine> (rate, 1);
    applyBenchProgram (*engine, heavy ? BenchProgram::heavy : BenchProgram::defaults);
    const auto input = benchInput (profiledFrames);

    // Warm up outside the collected function so every head reads recorded tape.
    for (int n = 0; n < 3; ++n)
    {
        for (int i = 0; i < profiledFrames; ++i)
        {
            float l = input[(size_t) i * 2], r = input[(size_t) i * 2 + 1];
            engine->processSample (l, r);
        }
    }

    const auto hash = runFrames (*engine, input);
    std::printf ("%d frames at %.0f Hz (%s), output hash %016llx\n", profiledFrames, rate, heavy ? "heavy" : "defaults", (unsigned long long) hash);
    return 0;
}
