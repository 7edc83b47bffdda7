// Compares HumShape's fast evaluation with the maths library for every float
// phase in [0, 2 pi) and for -0: with each instruction set the processor
// has, once as the library leaves denormals and once with them flushed to
// zero (the audio thread's setting). Wherever the fast evaluation says it is
// sure, its float must be the library's bit for bit.
//
//   zk417_hum_check [--threads N]

#include "HumShape.h"

#include <xmmintrin.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
    using HumShape::InstructionSet;

    // Only this float's bit pattern is used, as the exclusive end of the scan, so the phases
    // checked stop at the float just below it.
    constexpr float twoPi = 6.2831855f;
    // Phases handed to evaluateFast per call; checkBatch's stack arrays have this size, so a count
    // must never exceed it.
    constexpr int batch = 256;
    // Bit patterns a worker claims from the shared counter at once (2^20); the last claim is cut
    // short at the end of the range.
    constexpr std::uint32_t chunk = 1u << 20;

    // Counts from one worker or, after add, from all of them; each worker fills its own and merges
    // it under the mutex once, so checkBatch needs no locking.
    struct Tally
    {
        // phasesAboveTiny counts phases from 2^-20 up, and declinedAboveTiny counts those the fast
        // route was not sure of; declinedAwayFromZero counts unsure results whose library value
        // exceeds 0.01 in magnitude.
        std::uint64_t phases = 0, sure = 0, phasesAboveTiny = 0, declinedAboveTiny = 0, declinedAwayFromZero = 0, mismatches = 0;
        // Largest absolute gap between the fast unrounded double and exactShape; it stays 0 when
        // the error is not measured.
        long double largestError = 0.0L;
        std::vector<float> declinedExamples, mismatchExamples;

        // Sums the counts and keeps the larger error; examples are appended only while fewer than
        // 8 are held, so the merged lists keep the first 8 in merge order.
        void add (const Tally& other)
        {
            phases += other.phases;
            sure += other.sure;
            phasesAboveTiny += other.phasesAboveTiny;
            declinedAboveTiny += other.declinedAboveTiny;
            declinedAwayFromZero += other.declinedAwayFromZero;
            mismatches += other.mismatches;
            largestError = std::max (largestError, other.largestError);

            for (auto p : other.declinedExamples)
                if (declinedExamples.size() < 8)
                    declinedExamples.push_back (p);

            for (auto p : other.mismatchExamples)
                if (mismatchExamples.size() < 8)
                    mismatchExamples.push_back (p);
        }
    };

    // Compares representations rather than values, so -0 and +0 differ and a NaN equals a NaN with
    // the same bits, which is the bit-for-bit test the check demands.
    bool sameBits (float a, float b)
    {
        return std::memcmp (&a, &b, sizeof (a)) == 0;
    }

    // The exact value of the expression, to far better than the fast error
    // bound, with the library's single-precision sin as both routes take it.
    long double exactShape (float phase)
    {
        return std::tanh (std::sin (2.0L * phase)) + std::tanh ((long double) (std::sin (phase) * 12.0f));
    }

    // Runs the fast evaluation over count phases (at most batch) and compares each with
    // HumShape::fromLibrary; only results flagged sure must match, and unsure ones are only
    // counted.
    void checkBatch (const float* phases, int count, InstructionSet instructions, bool measureError, Tally& tally)
    {
        float fast[batch];
        bool sure[batch];
        double unrounded[batch];
        HumShape::evaluateFast (phases, fast, sure, count, instructions, unrounded);

        for (int i = 0; i < count; ++i)
        {
            // The error is measured only inside [0, twoPi); -0 passes this test too, since it
            // compares equal to 0.
            if (measureError && phases[i] >= 0.0f && phases[i] < twoPi)
                tally.largestError = std::max (tally.largestError, std::fabs ((long double) unrounded[i] - exactShape (phases[i])));

            const float library = HumShape::fromLibrary (phases[i]);
            ++tally.phases;

            // Below this the shapes are so small that the absolute error bound
            // cannot tell their floats apart; the engine's phases never get there.
            if (phases[i] >= 0x1.0p-20f)
            {
                ++tally.phasesAboveTiny;
                tally.declinedAboveTiny += sure[i] ? 0 : 1;
            }

            if (sure[i])
            {
                ++tally.sure;

                if (! sameBits (fast[i], library))
                {
                    ++tally.mismatches;

                    if (tally.mismatchExamples.size() < 8)
                        tally.mismatchExamples.push_back (phases[i]);
                }
            }
            else if (std::fabs (library) > 0.01f)
            {
                // Declined near the middle between two floats.
                ++tally.declinedAwayFromZero;

                if (tally.declinedExamples.size() < 8)
                    tally.declinedExamples.push_back (phases[i]);
            }
        }
    }

    // Splits the non-negative floats below twoPi among numThreads workers by bit pattern and
    // returns their merged tally.
    Tally checkEveryPhase (InstructionSet instructions, bool flushDenormals, bool measureError, int numThreads)
    {
        std::uint32_t end;
        // For non-negative floats the bit patterns rise with the value, so each integer from 0 up
        // to end, exclusive, is one float in [0, twoPi), with +0 and denormals included; -0 is
        // checked separately.
        std::memcpy (&end, &twoPi, sizeof (end));

        std::atomic<std::uint32_t> nextChunk { 0 };
        std::mutex mutex;
        Tally total;

        auto worker = [&] (int index)
        {
            // The MXCSR mode belongs to each thread, so every worker sets it for itself and the
            // main thread keeps denormals.
            if (flushDenormals)
                _mm_setcsr (_mm_getcsr() | 0x8040); // flush to zero, denormals are zero

            Tally tally;
            float phases[batch];

            // Only worker 0 checks -0, so it is counted once per run.
            if (index == 0)
            {
                const float negativeZero = -0.0f;
                checkBatch (&negativeZero, 1, instructions, measureError, tally);
            }

            for (;;)
            {
                // Each worker keeps claiming the next range until a claim starts at or beyond end;
                // such a claim just ends that worker.
                const auto first = nextChunk.fetch_add (chunk);

                if (first >= end)
                    break;

                const auto last = std::min (end, first + chunk);

                for (auto bits = first; bits < last;)
                {
                    int count = 0;

                    // Reinterprets each integer as the float with those bits, filling up to batch
                    // phases.
                    for (; count < batch && bits < last; ++count, ++bits)
                        std::memcpy (&phases[count], &bits, sizeof (float));

                    checkBatch (phases, count, instructions, measureError, tally);
                }
            }

            // Merged under the lock because every worker adds to the same total.
            const std::lock_guard<std::mutex> lock (mutex);
            total.add (tally);
        };

        std::vector<std::thread> threads;

        for (int t = 0; t < numThreads; ++t)
            threads.emplace_back (worker, t);

        for (auto& thread : threads)
            thread.join();

        return total;
    }
}

// Runs the full check for each supported instruction set, first with denormals kept and then
// flushed, and exits with 1 if any sure result differed from the library, else 0.
int main (int argc, char** argv)
{
    int numThreads = 4;

    // --threads takes the next argument; a trailing flag with no value is ignored, and a value
    // that atoi reads as 0 or less becomes 1.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string (argv[i]) == "--threads")
            numThreads = std::max (1, std::atoi (argv[i + 1]));

    bool allMatch = true;

    for (auto instructions : { InstructionSet::baseline, InstructionSet::avx2 })
    {
        const char* name = instructions == InstructionSet::avx2 ? "AVX2" : "baseline";

        if (! HumShape::isSupported (instructions))
        {
            std::printf ("%s: not supported by this processor, skipped\n", name);
            continue;
        }

        for (bool flush : { false, true })
        {
            const auto start = std::chrono::steady_clock::now();
            // The error against the exact value once: it is the same with either
            // instruction set, and long double has no flushing of its own.
            const bool measureError = instructions == InstructionSet::baseline && ! flush;
            const auto tally = checkEveryPhase (instructions, flush, measureError, numThreads);
            const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;

            std::printf ("%s, denormals %s: %llu phases, fast and sure %llu, mismatches %llu (%.0f s)\n"
                         "    of the %llu phases from 2^-20 up the library gave %llu; "
                         "%llu of those with shapes beyond 0.01\n",
                         name, flush ? "flushed" : "kept", (unsigned long long) tally.phases, (unsigned long long) tally.sure,
                         (unsigned long long) tally.mismatches, seconds.count(), (unsigned long long) tally.phasesAboveTiny,
                         (unsigned long long) tally.declinedAboveTiny, (unsigned long long) tally.declinedAwayFromZero);

            if (measureError)
                std::printf ("    largest error of the fast double: %.1f u (proven bound %.0f u, u = 2^-53)\n",
                             (double) (tally.largestError / 0x1.0p-53L), HumShape::fastErrorBound / 0x1.0p-53);

            for (auto phase : tally.declinedExamples)
                std::printf ("    declined: phase %a, library double %a, float %a\n", (double) phase,
                             std::tanh (std::sin ((double) (2.0f * phase))) + std::tanh ((double) (std::sin (phase) * 12.0f)),
                             (double) HumShape::fromLibrary (phase));

            for (auto phase : tally.mismatchExamples)
                std::printf ("    MISMATCH: phase %a\n", (double) phase);

            // A single mismatch in any instruction set and denormal mode makes the exit status 1.
            allMatch = allMatch && tally.mismatches == 0;
        }
    }

    std::printf (allMatch ? "every sure result matches the library\n" : "MISMATCHES FOUND\n");
    return allMatch ? 0 : 1;
}
