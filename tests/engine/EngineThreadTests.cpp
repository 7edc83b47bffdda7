#include "TapeEchoEngineProbe.h"

#include "EngineParameters.h"
#include "ModeTable.h"
#include "TempoDivisions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace P = EngineParameter;

// The audio thread processes and follows the tempo (and applies MIDI-driven
// changes) while two other threads change parameters and the message thread
// reads texts and the level. Afterwards every derived value must match the
// parameter values that were stored last, however the setters interleaved.
// Built with ZK417_SANITIZER=thread this also checks for data races.
TEST (TapeEchoEngineThreads, ConcurrentSettersLeaveConsistentValues)
{
    TapeEchoEngine engine (44100.0f, 5);
    TapeEchoEngineProbe probe (engine);
    std::atomic<bool> stop { false };

    auto setter = [&engine, &stop] (unsigned int salt)
    {
        unsigned int state = salt;

        while (! stop.load())
        {
            state = state * 1103515245u + 12345u;
            const int value = (int) ((state >> 16) % 128u);

            switch ((state >> 8) % 6u)
            {
                case 0:  engine.setParameter (P::repeatRate, value); break;
                case 1:  engine.setParameter (P::tapeJunction, value); break;
                case 2:  engine.setParameter (P::modeSelect, value % 12); break;
                case 3:  engine.setParameter (P::syncSwitch, value & 1); break;
                case 4:  engine.setParameter (P::tapeLength, value); break;
                default: engine.setParameter (P::chorusIntensity, value); break;
            }
        }
    };

    std::thread host (setter, 1u), editor (setter, 2u);

    std::thread message ([&engine, &stop]
    {
        char text[40];
        float sink = 0.0f;

        while (! stop.load())
        {
            for (int index = 0; index < P::count; ++index)
                engine.getParameterText (index, 0.5f, text);

            sink += engine.getLevel();
        }

        EXPECT_TRUE (sink == sink);
    });

    // Checked after the joins: a failed assertion here would leave the threads running.
    bool outputFinite = true;

    for (int block = 0; block < 400; ++block)
    {
        engine.setTempo (60.0f + (float) (block % 7) * 20.0f);
        engine.setParameter (P::repeatRate, block % 128);

        for (int n = 0; n < 256; ++n)
        {
            float left = (float) (n % 64) / 64.0f - 0.5f, right = -left;
            engine.processSample (left, right);
            outputFinite = outputFinite && std::isfinite (left) && std::isfinite (right);
        }
    }

    stop = true;
    host.join();
    editor.join();
    message.join();

    EXPECT_TRUE (outputFinite);

    const float rate = 44100.0f;
    const float a5 = (float) probe.rawValue (P::repeatRate) / 127.0f;
    const float a21 = (float) probe.rawValue (P::tapeJunction) / 127.0f;
    const float speedFactor = 1.0f - 0.6386037f * a5;
    const float tapeSpeed = 1.77f * a5 + 1.0f;

    EXPECT_EQ (probe.speedFactor(), speedFactor);
    EXPECT_EQ (probe.tapeSpeed(), tapeSpeed);
    EXPECT_EQ (probe.junctionDepth(), 0.01f * a21);
    EXPECT_EQ (probe.junctionWidth(), rate * 0.2f * speedFactor);
    EXPECT_EQ (probe.junctionAmplitude(), 0.01f * a21 * tapeSpeed * 0.7f);

    const int mode = probe.rawValue (P::modeSelect);
    EXPECT_EQ (probe.mode(), mode);

    for (int head = 0; head < 3; ++head)
        EXPECT_EQ (probe.headGain (head), modeHeadGains[mode][head]);

    // setTempo() skips a tempo equal to the noted one, so a stale note would
    // keep the speed from following a later tempo change.
    if (probe.syncOn())
    {
        const auto& division = tempoDivisions[(int) (15.0f * a5)];
        EXPECT_EQ (probe.syncedSpeed(), 240.0f / (division.divisionsPerBar * probe.tempo()) * 2.053388f);
        EXPECT_EQ (probe.lastSyncedTempo(), probe.tempo());
    }
}
