/*
 * Stress-tests a tape echo engine's parameter handling under threads. Two setter threads write six
 * parameters with pseudo-random values, while the test thread acts as the audio thread and another
 * thread keeps reading parameter texts and the level. Each of twenty rounds joins the setters and
 * processes one more frame. Then a probe, which reads the engine's internals, compares every
 * derived value the setters reach with the formulas recomputed from the raw values stored last. A
 * stale or interleaved update therefore shows up as an exact mismatch.
 */
#include "TapeEchoEngineProbe.h"

#include "ParameterIndex.h"
#include "ModeTable.h"
#include "TempoDivisions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace P = ParameterIndex;

namespace
{
    // Every derived value the racing setters reach, against the raw values.
    void expectDerivedFromRawValues (TapeEchoEngineProbe& probe, int round)
    {
        // This must equal the rate given to the engine below, or every rate-based expectation
        // fails.
        const float rate = 44100.0f;
        // Raw values lie in 0..127, and dividing by 127 gives 0..1; for example, raw 127 gives a
        // speedFactor of 1 - 0.6386037 and a tapeSpeed of 2.77.
        const float repeatRate = (float) probe.rawValue (P::repeatRate) / 127.0f;
        const float junction = (float) probe.rawValue (P::tapeJunction) / 127.0f;
        const float tapeLength = (float) probe.rawValue (P::tapeLength) / 127.0f;
        const float chorus = (float) probe.rawValue (P::chorusIntensity) / 127.0f;
        const float speedFactor = 1.0f - 0.6386037f * repeatRate;
        const float tapeSpeed = 1.77f * repeatRate + 1.0f;

        // Exact float equality holds only if the engine evaluates these same expressions with the
        // same float operations.
        EXPECT_EQ (probe.speedFactor(), speedFactor) << round;
        EXPECT_EQ (probe.tapeSpeed(), tapeSpeed) << round;
        EXPECT_EQ (probe.junctionDepth(), 0.01f * junction) << round;
        EXPECT_EQ (probe.junctionWidth(), rate * 0.2f * speedFactor) << round;
        EXPECT_EQ (probe.junctionAmplitude(), 0.01f * junction * tapeSpeed * 0.7f) << round;
        // Tape length is counted in samples: raw 0 gives 9 * 44100 + 1 = 396901, and raw 127 gives
        // 24 * 44100 + 1 = 1058401.
        EXPECT_EQ (probe.tapeLength(), (std::int32_t) ((15.0f * tapeLength + 9.0f) * rate + 1.0f)) << round;
        // The write position must lie inside the tape even after the length has just shrunk.
        EXPECT_LT (probe.writePosition(), probe.tapeLength()) << round;
        // The product is truncated through int64 to an int32 increment, with 2^24 as the scale
        // factor.
        EXPECT_EQ (probe.chorusIncrement(), (std::int32_t) (std::int64_t) ((3.2f * chorus + 0.35f) * 256.0f / rate * 16777216.0f)) << round;

        // The setters store only 0..11 here (value % 12), so this indexes a row of the mode table
        // directly.
        const int mode = probe.rawValue (P::modeSelect);

        for (int head = 0; head < 3; ++head)
            EXPECT_EQ (probe.headGain (head), modeHeadGains[mode][head]) << round;

        EXPECT_EQ (probe.syncOn(), probe.rawValue (P::syncSwitch) > 0) << round;

        // With sync on, the normalized repeat rate selects the division: 15 times it, truncated;
        // for example, raw 64 gives 15 * 0.504 = 7.56, which is row 7.
        const auto& division = tempoDivisions[(int) (15.0f * repeatRate)];
        // 240 / tempo is four beats in seconds, split by the row's divisions per bar; the tempo is
        // whichever value the audio loop set last.
        EXPECT_EQ (probe.syncedSpeed(), 240.0f / (division.divisionsPerBar * probe.tempo()) * 2.053388f) << round;
    }
}

// The audio thread processes and follows the tempo (and applies MIDI-driven
// changes) while two other threads change parameters and the message thread
// reads texts and the level. The setters stop while the audio thread is still
// running, so their last values may arrive while it derives; after the next
// frame every derived value must match the values stored last.
// Built with ZK417_SANITIZER=thread this also checks for data races.
TEST (TapeEchoEngineThreads, ConcurrentSettersLeaveConsistentValues)
{
    TapeEchoEngine engine (44100.0f, 5);
    TapeEchoEngineProbe probe (engine);
    // Only the message thread polls this flag, and it is set after all rounds so that reads
    // overlap every round.
    std::atomic<bool> stop { false };

    // Each setter runs its own congruential sequence from its salt, so the two threads make
    // different call orders. running counts the setters still going, which tells the audio loop
    // when to stop.
    auto setter = [&engine] (unsigned int salt, std::atomic<int>& running)
    {
        unsigned int state = salt;

        for (int call = 0; call < 20000; ++call)
        {
            state = state * 1103515245u + 12345u;
            // Bits 16 and up give the value 0..127, and bits 8 and up pick one of six parameters.
            const int value = (int) ((state >> 16) % 128u);

            switch ((state >> 8) % 6u)
            {
                case 0:  engine.setParameter (P::repeatRate, value); break;
                case 1:  engine.setParameter (P::tapeJunction, value); break;
                // Modes and switches are reduced to their valid ranges, 0..11 and 0..1.
                case 2:  engine.setParameter (P::modeSelect, value % 12); break;
                case 3:  engine.setParameter (P::syncSwitch, value & 1); break;
                case 4:  engine.setParameter (P::tapeLength, value); break;
                default: engine.setParameter (P::chorusIntensity, value); break;
            }
        }

        // Decremented only after the last set, so the audio loop is still processing while the
        // final values arrive.
        --running;
    };

    std::thread message ([&engine, &stop]
    {
        // Forty bytes fit the longest text, which has 39 characters, plus its terminator.
        char text[40];
        float sink = 0.0f;

        while (! stop.load())
        {
            for (int index = 0; index < numParameters; ++index)
                engine.getParameterText (index, 0.5f, text);

            // The sum keeps the level reads in use; sink == sink below is false only if the sum
            // became NaN.
            sink += engine.getLevel();
        }

        EXPECT_TRUE (sink == sink);
    });

    bool outputFinite = true;
    int block = 0;

    for (int round = 0; round < 20; ++round)
    {
        // Reset each round to two, one for each setter started below.
        std::atomic<int> running { 2 };
        // Odd salts go to one setter and even salts to the other, and they change per round, so no
        // two sequences repeat.
        std::thread host (setter, 1u + 2u * (unsigned int) round, std::ref (running));
        std::thread editor (setter, 2u + 2u * (unsigned int) round, std::ref (running));

        while (running.load() > 0)
        {
            // Tempo cycles through 60..180 in steps of 20, and repeatRate is written here too,
            // racing the setters' writes to it.
            engine.setTempo (60.0f + (float) (block % 7) * 20.0f);
            engine.setParameter (P::repeatRate, block % 128);
            ++block;

            // Each block is sixteen frames of a ramp, with the right channel the negated left.
            for (int n = 0; n < 16; ++n)
            {
                float left = (float) (n % 64) / 64.0f - 0.5f, right = -left;
                engine.processSample (left, right);
                // Finiteness is accumulated rather than asserted, so the race keeps running; it is
                // checked once at the end.
                outputFinite = outputFinite && std::isfinite (left) && std::isfinite (right);
            }
        }

        host.join();
        editor.join();

        // The last changes take effect at the next frame.
        float left = 0.0f, right = 0.0f;
        // This single frame is where pending changes are applied, so without it the last setter
        // values might not yet be derived.
        engine.processSample (left, right);
        // Once a frame has run after every setter stopped, no change may remain queued.
        EXPECT_FALSE (probe.changePending());
        expectDerivedFromRawValues (probe, round);
    }

    stop = true;
    message.join();

    EXPECT_TRUE (outputFinite);
}
