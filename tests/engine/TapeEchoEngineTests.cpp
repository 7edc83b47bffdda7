/*
 * Checks TapeEchoEngine by driving its setters, setTempo, processSample, clear and getLevel, and
 * by reading or planting internal state through TapeEchoEngineProbe. Most tests rely on engines
 * built with the same seed behaving identically, so one engine can be compared sample for sample
 * with an untouched or reference twin. Setters store raw values and mark a change, and derivation
 * runs when the next frame starts, or at once when a test calls applySettingsChanges through the
 * probe. The tests cover the mode table, tape length and speed figures, the order of calls between
 * frames, clearing after poisoned input, the meter, the mains fade, the widener, sync limits,
 * dropouts and hum phase.
 */
#include "TapeEchoEngineProbe.h"
#include "ParameterTable.h"

#include "HumShape.h"
#include "ModeTable.h"
#include "ParameterIndex.h"
#include "TapeEchoDsp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace P = ParameterIndex;

namespace
{
    // One fixed seed for every engine built here, so twins draw the same random values and their
    // outputs can be compared exactly.
    constexpr std::uint64_t seed = 20240611;

    std::unique_ptr<TapeEchoEngine> makeEngine (float rate = 44100.0f)
    {
        return std::make_unique<TapeEchoEngine> (rate, seed);
    }

    // Fresh copies each frame because processSample overwrites its arguments; outputs are thrown
    // away.
    void run (TapeEchoEngine& engine, int frames, float left = 0.0f, float right = 0.0f)
    {
        for (int n = 0; n < frames; ++n)
        {
            float l = left, r = right;
            engine.processSample (l, r);
        }
    }

    // An engine whose only sound source is the input: no hiss, hum or wear.
    void makeQuiet (TapeEchoEngine& engine)
    {
        // Zeroes the hiss, hum, motor flutter and tape junction rows, leaving the input as the
        // only source.
        for (int index : { P::hissLevel, P::humLevel, P::motorFlutter, P::tapeJunction })
            engine.setParameter (index, 0);
    }
}

//==============================================================================
TEST (TapeEchoEngine, ModeSelectsHeadGainsAndReverb)
{
    struct Case { int mode; float gains[3]; float reverb; };
    // Modes 0 to 2 and 4 to 6 feed one head each, the second group with reverb; two-head modes
    // split 0.5 each, mode 10 gives 0.35 to all three, and mode 11 feeds no head but has reverb.
    const Case cases[] = {
        { 0, { 1, 0, 0 }, 0 },    { 1, { 0, 1, 0 }, 0 },          { 2, { 0, 0, 1 }, 0 },
        { 3, { 0, 0.5f, 0.5f }, 0 }, { 4, { 1, 0, 0 }, 1 },       { 5, { 0, 1, 0 }, 1 },
        { 6, { 0, 0, 1 }, 1 },    { 7, { 0.5f, 0.5f, 0 }, 1 },    { 8, { 0, 0.5f, 0.5f }, 1 },
        { 9, { 0.5f, 0, 0.5f }, 1 }, { 10, { 0.35f, 0.35f, 0.35f }, 1 }, { 11, { 0, 0, 0 }, 1 },
    };

    auto engine = makeEngine();
    TapeEchoEngineProbe probe (*engine);

    for (const auto& c : cases)
    {
        engine->setParameter (P::modeSelect, c.mode);
        // Derives right away, so each mode's gains are checked without processing a frame.
        probe.applySettingsChanges();
        EXPECT_EQ (probe.reverbOn(), c.reverb) << "mode " << c.mode;

        for (int head = 0; head < 3; ++head)
            EXPECT_EQ (probe.headGain (head), c.gains[head]) << "mode " << c.mode << " head " << head;
    }

    // Above 11 the reverb is on and the gains stay those of the last mode
    // inside the table, also when that mode never reached a frame.
    engine->setParameter (P::modeSelect, 2);
    probe.applySettingsChanges();
    // Mode 7 is stored but never derived before 12 replaces it; the expected gains 0.5, 0.5 and 0
    // are mode 7's, not mode 2's.
    engine->setParameter (P::modeSelect, 7);
    engine->setParameter (P::modeSelect, 12);

    // The second pass repeats the check after a further out-of-table value, 127, set at the end of
    // the first pass.
    for (int step = 0; step < 2; ++step)
    {
        probe.applySettingsChanges();
        EXPECT_EQ (probe.reverbOn(), 1.0f);
        EXPECT_EQ (probe.headGain (0), 0.5f);
        EXPECT_EQ (probe.headGain (1), 0.5f);
        EXPECT_EQ (probe.headGain (2), 0.0f);
        engine->setParameter (P::modeSelect, 127);
    }
}

TEST (TapeEchoEngine, ValuesOutsideRangeAndUnknownIndicesChangeNothing)
{
    auto engine = makeEngine();
    auto untouched = makeEngine();
    TapeEchoEngineProbe probe (*engine);

    // The sweep runs one index past each end and uses values outside 0 to 127, so bad indices and
    // bad values are both rejected.
    for (int index = -1; index <= numParameters; ++index)
        for (int value : { 128, -1, 1000, std::numeric_limits<int>::min() })
            engine->setParameter (index, value);

    engine->setParameter (-1, 5);
    engine->setParameter (numParameters, 5);
    engine->setParameter (std::numeric_limits<int>::max(), 5);

    // A rejected call must not even mark a change pending.
    EXPECT_FALSE (probe.changePending());

    for (int index = 0; index < numParameters; ++index)
        EXPECT_EQ (probe.rawValue (index), parameterDescriptors[index].defaultValue) << index;

    // Sample-for-sample equality with a freshly built twin over 20000 frames shows that no hidden
    // state moved.
    for (int n = 0; n < 20000; ++n)
    {
        float l = std::sin ((float) n * 0.02f), r = -l;
        float ul = l, ur = r;
        engine->processSample (l, r);
        untouched->processSample (ul, ur);
        ASSERT_EQ (l, ul) << n;
        ASSERT_EQ (r, ur) << n;
    }
}

TEST (TapeEchoEngine, DefaultsAreAppliedAtConstruction)
{
    auto engine = makeEngine();
    TapeEchoEngineProbe probe (*engine);

    for (int index = 0; index < numParameters; ++index)
        EXPECT_EQ (probe.rawValue (index), parameterDescriptors[index].defaultValue) << index;

    // Derived already, so the first frame has nothing to do.
    EXPECT_FALSE (probe.changePending());
    EXPECT_EQ (probe.headGain (2), 1.0f); // mode 6: head 3 and reverb
    EXPECT_EQ (probe.reverbOn(), 1.0f);
    EXPECT_FALSE (probe.syncOn());
    EXPECT_EQ (probe.tempo(), 120.0f);
}

//==============================================================================
TEST (TapeEchoEngine, TapeLengthFigures)
{
    struct Case { float rate; int value; std::int32_t expected; };
    // Value 0 gives 9 s times 44100 plus one, 396901. Value 127 would give 24 s plus one, 1058401,
    // but the case expects 1058400, the buffer's full length.
    const Case cases[] = {
        { 44100.0f, 127, 1058400 }, { 44100.0f, 0, 396901 },
        { 48000.0f, 127, 1152000 }, { 48000.0f, 0, 432001 },
        { 44100.0f, 64, (std::int32_t) ((15.0f * (64.0f / 127.0f) + 9.0f) * 44100.0f + 1.0f) },
    };

    for (const auto& c : cases)
    {
        auto engine = makeEngine (c.rate);
        TapeEchoEngineProbe probe (*engine);
        // The buffer holds 24 s at the rate whatever the setting.
        EXPECT_EQ (probe.maxTapeLength(), (std::int32_t) (c.rate * 24.0f));

        engine->setParameter (P::tapeLength, c.value);
        probe.applySettingsChanges();
        EXPECT_EQ (probe.tapeLength(), c.expected) << c.rate << " " << c.value;
    }
}

TEST (TapeEchoEngine, NewTapeLengthMovesWritePositionAndSilencesThatSample)
{
    auto engine = makeEngine();
    TapeEchoEngineProbe probe (*engine);
    makeQuiet (*engine);

    // Construction already applied the default length.
    const auto defaultLength = probe.tapeLength();
    // Starting one short of the end means the first frame's step wraps the position to 0, as it
    // does after the new length below.
    EXPECT_EQ (probe.writePosition(), defaultLength - 1);

    run (*engine, 1000, 0.5f, 0.5f);
    const auto position = probe.writePosition();

    // The same value again changes nothing, nor does a change that is undone
    // before the next frame.
    engine->setParameter (P::tapeLength, 64);
    // One frame advances the position by exactly one.
    run (*engine, 1);
    EXPECT_EQ (probe.writePosition(), position + 1);

    // The value goes back to 64 before any frame runs, so no jump may happen.
    engine->setParameter (P::tapeLength, 0);
    engine->setParameter (P::tapeLength, 64);
    run (*engine, 1);
    EXPECT_EQ (probe.writePosition(), position + 2);

    const std::int32_t newLength = 396901; // value 0
    engine->setParameter (P::tapeLength, 0);
    // Plants a nonzero sample in the slot the new write position will use, to show that the change
    // zeroes it.
    probe.tape()[(size_t) newLength - 1] = 0.75f;

    probe.applySettingsChanges();
    EXPECT_EQ (probe.tapeLength(), newLength);
    EXPECT_EQ (probe.writePosition(), newLength - 1);
    EXPECT_EQ (probe.tape()[(size_t) newLength - 1], 0.0f);

    // The next frame wraps to the start of the shorter loop.
    run (*engine, 1);
    EXPECT_EQ (probe.writePosition(), 0);
}

//==============================================================================
TEST (TapeEchoEngine, RepeatRateSpeedFigures)
{
    struct Case { int value; float speedFactor, tapeSpeed; };

    auto engine = makeEngine();
    TapeEchoEngineProbe probe (*engine);

    // Value 127 gives speed factor 0.3613963 and tape speed 2.77, and value 0 gives 1 and 1.
    for (const auto& c : { Case { 127, 0.3613963f, 2.77f }, Case { 0, 1.0f, 1.0f } })
    {
        engine->setParameter (P::repeatRate, c.value);
        probe.applySettingsChanges();
        EXPECT_NEAR (probe.speedFactor(), c.speedFactor, 1.0e-7f);
        EXPECT_NEAR (probe.tapeSpeed(), c.tapeSpeed, 1.0e-6f);
        // The junction spans 0.2 s of samples scaled by the speed factor; at 127 that is 44100 ×
        // 0.2 × 0.3613963, about 3187.5.
        EXPECT_NEAR (probe.junctionWidth(), 44100.0f * 0.2f * c.speedFactor, 0.01f);
    }

    // 1.1 Hz of flutter at rate 0.
    EXPECT_NEAR ((double) probe.flutterIncrement(), 1.1 * 4294967296.0 / 44100.0, 1.0);
}

TEST (TapeEchoEngine, SyncedSpeedAt120Bpm)
{
    auto engine = makeEngine();
    TapeEchoEngineProbe probe (*engine);

    engine->setTempo (120.0f);
    engine->setParameter (P::repeatRate, 64);
    probe.applySettingsChanges();
    // 240 / (5.333 × 120) is about 0.37502, and times 2.053388 that gives about 0.7701, which the
    // next line checks.
    EXPECT_NEAR (probe.syncedSpeed(), 240.0f / (5.333f * 120.0f) * 2.053388f, 1.0e-6f);
    EXPECT_NEAR (probe.syncedSpeed(), 0.7701f, 1.0e-4f);
}

TEST (TapeEchoEngine, TempoIsLimitedAndSyncedSpeedFollowsIt)
{
    struct Case { float bpm, stored; };

    auto engine = makeEngine();
    TapeEchoEngineProbe probe (*engine);

    // Tempos are held between 20 and 300; NaN ends at 20 and infinity at 300.
    for (const auto& c : { Case { 10.0f, 20.0f }, Case { 500.0f, 300.0f }, Case { 90.0f, 90.0f },
                           Case { std::numeric_limits<float>::quiet_NaN(), 20.0f },
                           Case { std::numeric_limits<float>::infinity(), 300.0f } })
    {
        engine->setTempo (c.bpm);
        EXPECT_EQ (probe.tempo(), c.stored) << c.bpm;
    }

    // Switching sync on follows the tempo set while it was off.
    engine->setTempo (90.0f);
    engine->setParameter (P::syncSwitch, 1);
    // One frame derives the synced speed from the 90 stored before sync went on.
    run (*engine, 1);
    EXPECT_NEAR (probe.syncedSpeed(), 240.0f / (5.333f * 90.0f) * 2.053388f, 1.0e-6f);

    // 500 is stored as 300, and with sync on it marks a change.
    engine->setTempo (500.0f);
    EXPECT_TRUE (probe.changePending());
    run (*engine, 1);
    EXPECT_NEAR (probe.syncedSpeed(), 240.0f / (5.333f * 300.0f) * 2.053388f, 1.0e-6f);

    // The tempo it already has is no change.
    engine->setTempo (300.0f);
    EXPECT_FALSE (probe.changePending());
}

// Setters only store their values and the next frame derives from them. That
// must sound exactly as if every call had taken effect at once, in any order
// of calls between two frames: rows read each other's values, modes beyond
// the table keep older head gains, the synced speed follows the tempo.
TEST (TapeEchoEngine, CallsBetweenFramesSoundAsIfEachTookEffectAtOnce)
{
    auto engine = makeEngine();
    auto reference = makeEngine();
    TapeEchoEngineProbe referenceProbe (*reference);

    // A small linear congruential generator with a fixed start makes the same call sequence on
    // every run; taking the bits above 16 avoids the short cycles of the low bits.
    unsigned int state = 417;
    const auto next = [&state] (int range)
    {
        state = state * 1103515245u + 12345u;
        return (int) ((state >> 16) % (unsigned int) range);
    };

    // The rows that depend on one another come up more often.
    constexpr int linked[] = { P::modeSelect, P::repeatRate, P::syncSwitch, P::tapeJunction };

    for (int round = 0; round < 500; ++round)
    {
        // Each round makes between 0 and 5 calls before its 32 frames.
        for (int call = next (6); call > 0; --call)
        {
            const int index = next (2) == 0 ? linked[next (4)] : next (numParameters);

            // About one call in six sets the same tempo on both engines, 60 to 270 bpm in steps of
            // 30.
            if (next (6) == 0)
            {
                const float bpm = 60.0f + 30.0f * (float) next (8);
                engine->setTempo (bpm);
                reference->setTempo (bpm);
            }
            else if (index != P::tapeLength) // moves the write position at a frame only; tested above
            {
                // Half the mode values are drawn inside the table and half from 0 to 127, so modes
                // beyond it are hit too.
                const int value = index == P::modeSelect && next (2) == 0 ? next (numModes) : next (128);
                engine->setParameter (index, value);
                reference->setParameter (index, value);
            }

            // The reference derives after every single call, which models each call taking effect
            // at once; the tested engine derives only at its next frame.
            referenceProbe.applySettingsChanges();
        }

        for (int n = 0; n < 32; ++n)
        {
            float l = 0.5f * std::sin ((float) (round * 32 + n) * 0.05f), r = 0.25f - l;
            float referenceLeft = l, referenceRight = r;
            engine->processSample (l, r);
            reference->processSample (referenceLeft, referenceRight);
            ASSERT_EQ (l, referenceLeft) << "round " << round << " frame " << n;
            ASSERT_EQ (r, referenceRight) << "round " << round << " frame " << n;
        }
    }
}

//==============================================================================
TEST (TapeEchoEngine, ClearEmptiesEverythingTheSoundPassesThroughAndKeepsTheTransport)
{
    auto engine = makeEngine();
    TapeEchoEngineProbe probe (*engine);
    // Full width, so the width buffer fills and its clearing can be seen.
    engine->setParameter (P::stereoWidth, 127);

    for (int n = 0; n < 44100; ++n)
    {
        float l = std::sin ((float) n * 0.01f), r = l;
        engine->processSample (l, r);
    }

    const auto isZero = [] (const std::vector<float>& v) { return std::all_of (v.begin(), v.end(), [] (float x) { return x == 0.0f; }); };
    // These preconditions make the zero checks after clear meaningful.
    ASSERT_NE (probe.lastEcho(), 0.0f);
    ASSERT_FALSE (isZero (probe.widthBuffer()));
    const auto writePosition = probe.writePosition();

    engine->clear();

    EXPECT_TRUE (isZero (probe.tape()));
    EXPECT_TRUE (isZero (probe.chorusDelay().buffer));
    EXPECT_TRUE (isZero (probe.reverb().outputDelay.buffer));

    for (auto& comb : probe.reverb().combs)
        EXPECT_TRUE (isZero (comb.buffer));

    EXPECT_EQ (probe.lastEcho(), 0.0f);
    EXPECT_TRUE (isZero (probe.widthBuffer()));

    for (int head = 0; head < TapeEchoEngine::numHeads; ++head)
    {
        EXPECT_TRUE (isZero (probe.headLine (head).buffer)) << head;
        EXPECT_EQ (probe.headFilter (head).state, 0.0f) << head;
    }

    EXPECT_EQ (probe.tapeLowpass().y1, 0.0f);
    EXPECT_EQ (probe.tapeLowpass().y2, 0.0f);
    // The meter is reset as well.
    EXPECT_EQ (probe.rawLevel(), 0.0f);
    // The write position is kept.
    EXPECT_EQ (probe.writePosition(), writePosition);
}

// Input that is no number, or whose sum overflows, spreads through the
// tape, the filters, the reverb and the meter. After a clear the engine must
// sound exactly like a twin that heard silence in its place.
TEST (TapeEchoEngine, ClearRecoversFromInputThatPoisonedTheState)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    // 3.4e38 is finite, but the sum of two such values exceeds the largest float and becomes
    // infinity.
    const struct { const char* name; float left, right; } poisons[] = {
        { "NaN", nan, nan }, { "+inf left", inf, 0.0f }, { "-inf right", 0.0f, -inf },
        { "sum beyond the float's range", 3.4e38f, 3.4e38f },
    };

    for (float rate : { 44100.0f, 48000.0f })
    {
        for (const auto& poison : poisons)
        {
            const auto what = std::to_string ((int) rate) + " " + poison.name;
            auto poisoned = makeEngine (rate), twin = makeEngine (rate);

            // Both engines get the same settings, with all three heads plus reverb, chorus, sos
            // and width, so the poison reaches every path.
            for (auto* engine : { poisoned.get(), twin.get() })
            {
                makeQuiet (*engine);
                engine->setParameter (P::modeSelect, 10);
                engine->setParameter (P::reverbVolume, 100);
                engine->setParameter (P::chorusSwitch, 1);
                engine->setParameter (P::sosSwitch, 1);
                engine->setParameter (P::stereoWidth, 90);
            }

            const auto left = [] (int n) { return 0.3f * std::sin ((float) n * 0.013f); };
            const auto right = [] (int n) { return 0.25f * std::sin ((float) n * 0.0071f); };
            float l = 0.0f, r = 0.0f;

            // Half a second of signal, with the poison at frame 1000 in one engine and silence at
            // that frame in the twin.
            for (int n = 0; n < (int) rate / 2; ++n)
            {
                l = left (n);
                r = right (n);
                float twinLeft = l, twinRight = r;

                if (n == 1000)
                {
                    l = poison.left;
                    r = poison.right;
                    twinLeft = twinRight = 0.0f;
                }

                poisoned->processSample (l, r);
                twin->processSample (twinLeft, twinRight);
            }

            // If the last output is still finite, nothing was poisoned and the test would prove
            // nothing.
            ASSERT_FALSE (std::isfinite (l) && std::isfinite (r)) << what << ": the poison did not spread";

            poisoned->clear();
            twin->clear();

            int silentWrong = 0, different = 0;

            for (int n = 0; n < 2 * (int) rate; ++n)
            {
                float pl = 0.0f, pr = 0.0f, tl = 0.0f, tr = 0.0f;
                poisoned->processSample (pl, pr);
                twin->processSample (tl, tr);
                // With hiss, hum, flutter and junction off, a cleared engine fed silence must give
                // exact zeros; the twin runs alongside to stay in step.
                silentWrong += (pl != 0.0f || pr != 0.0f) ? 1 : 0;
            }

            for (int n = 0; n < 2 * (int) rate; ++n)
            {
                float pl = left (n), pr = right (n), tl = pl, tr = pr;
                poisoned->processSample (pl, pr);
                twin->processSample (tl, tr);
                // NaN already differs from itself, and the isfinite checks also catch infinities
                // that match in both engines.
                different += (pl != tl || pr != tr || ! std::isfinite (pl) || ! std::isfinite (pr)) ? 1 : 0;
            }

            EXPECT_EQ (silentWrong, 0) << what;
            EXPECT_EQ (different, 0) << what;
            // The meters must match as well, since the level is poisoned too.
            EXPECT_EQ (poisoned->getLevel(), twin->getLevel()) << what;
        }
    }
}

TEST (TapeEchoEngine, LevelIsZeroUntilFirstFrameThenFallsFromFull)
{
    auto engine = makeEngine();
    makeQuiet (*engine);
    // The level stays 0 before any frame.
    EXPECT_EQ (engine->getLevel(), 0.0f);

    run (*engine, 1);
    // The first frame sets the meter to 0.99.
    EXPECT_EQ (engine->getLevel(), 0.99f);
    EXPECT_EQ (TapeEchoEngineProbe (*engine).rawLevel(), 0.99f); // written back

    run (*engine, 44100);
    const float afterOneSecond = engine->getLevel();
    // The bounds after one second sit between full and the roughly 0.01 reached after three
    // seconds.
    EXPECT_LT (afterOneSecond, 0.3f);
    EXPECT_GT (afterOneSecond, 0.1f);

    run (*engine, 2 * 44100);
    EXPECT_NEAR (engine->getLevel(), 0.01f, 0.001f);
}

TEST (TapeEchoEngine, NewEngineWithoutHissAndHumIsExactlySilent)
{
    for (float rate : { 44100.0f, 48000.0f })
    {
        auto engine = makeEngine (rate);
        // Only hiss and hum are zeroed, so flutter and the junction act on silence and must still
        // give exact zeros.
        engine->setParameter (P::hissLevel, 0);
        engine->setParameter (P::humLevel, 0);

        for (int n = 0; n < 3 * (int) rate; ++n)
        {
            float l = 0.0f, r = 0.0f;
            engine->processSample (l, r);
            ASSERT_EQ (l, 0.0f) << rate << " " << n;
            ASSERT_EQ (r, 0.0f) << rate << " " << n;
        }
    }
}

TEST (TapeEchoEngine, MainsOffFadesWetPartAndKeepsDry)
{
    auto engine = makeEngine();
    TapeEchoEngineProbe probe (*engine);
    // Dry off, so the output is the wet part alone.
    engine->setParameter (P::drySwitch, 0);
    run (*engine, 44100, 0.5f, 0.5f);

    engine->setParameter (P::mains, 0);
    run (*engine, 1, 0.5f, 0.5f);
    // After one frame the fade equals its coefficient, so it starts at 1 and is multiplied by the
    // coefficient each frame.
    EXPECT_FLOAT_EQ (probe.mainsFade(), probe.mainsFadeCoefficient());

    // 100 ms takes it to 1 %.
    run (*engine, 4409, 0.5f, 0.5f);
    // 1 + 4409 = 4410 frames, 100 ms at 44100 Hz; a coefficient near 0.998956 raised to 4410 gives
    // 0.01.
    EXPECT_NEAR (probe.mainsFade(), 0.01f, 1.0e-4f);

    run (*engine, 3 * 44100, 0.5f, 0.5f);
    float l = 0.5f, r = 0.5f;
    engine->processSample (l, r);
    EXPECT_LT (std::abs (l), 1.0e-3f); // only the small leak of the switched-off dry path
    EXPECT_LT (engine->getLevel(), 0.015f); // the meter falls over its 3 s

    engine->setParameter (P::mains, 1);
    run (*engine, 1, 0.5f, 0.5f);
    // Switching back on restores the full level in one frame, with no fade in.
    EXPECT_EQ (probe.mainsFade(), 1.0f);
}

TEST (TapeEchoEngine, DryPathUsesRawInputs)
{
    // With both input gains at 0 only a faint leak (the smoothers settle just
    // above 0) reaches tape, reverb or chorus; the output is the smoothed dry
    // level times the raw input.
    auto engine = makeEngine();
    makeQuiet (*engine);
    engine->setParameter (P::inputLeft, 0);
    engine->setParameter (P::inputRight, 0);

    // A separate smoother, stepped toward 1 once per frame as the engine's dry level is, gives the
    // expected gain; the 1e-3 tolerance allows for the leak.
    ParameterSmoother dry;

    for (int n = 0; n < 20000; ++n)
    {
        const float inL = std::sin ((float) n * 0.03f), inR = 0.5f * std::cos ((float) n * 0.011f);
        float l = inL, r = inR;
        engine->processSample (l, r);

        const float gain = dry.next (1.0f);
        ASSERT_NEAR (l, gain * inL, 1.0e-3f) << n;
        ASSERT_NEAR (r, gain * inR, 1.0e-3f) << n;
    }
}

TEST (TapeEchoEngine, ReverbOnlyModeHasNoEchoButFeedsTheReverb)
{
    auto engine = makeEngine();
    TapeEchoEngineProbe probe (*engine);
    engine->setParameter (P::modeSelect, 11);
    // Sos and dry are off and intensity is at full, so any echo would show.
    engine->setParameter (P::sosSwitch, 0);
    engine->setParameter (P::drySwitch, 0);
    engine->setParameter (P::intensity, 127);

    float wetPeak = 0.0f;

    for (int n = 0; n < 2 * 44100; ++n)
    {
        float l = n < 20000 ? std::sin ((float) n * 0.05f) : 0.0f, r = l;
        const float dryL = l;
        engine->processSample (l, r);
        // Head echo stays exactly zero on every frame.
        ASSERT_EQ (probe.lastEcho(), 0.0f) << n;

        // After frame 20000 the input is zero and dry is off, so anything left is reverb tail.
        if (n >= 20000)
            wetPeak = std::max (wetPeak, std::abs (l - dryL));
    }

    EXPECT_GT (wetPeak, 0.01f); // the reverb tail
}

namespace
{
    // Frame of the first sample above half the channel's peak.
    int arrival (const std::vector<float>& x)
    {
        float peak = 0.0f;

        for (float v : x)
            peak = std::max (peak, std::abs (v));

        for (size_t n = 0; n < x.size(); ++n)
            if (std::abs (x[n]) > 0.5f * peak)
                return (int) n;

        // Reached only when no sample is above half the peak, which happens only when every sample
        // is zero.
        return -1;
    }
}

TEST (TapeEchoEngine, WidenerDelaysRightWetPart)
{
    struct Case { int width; int expectedLag; };

    // At width 127 the right wet part should trail by int(0.99 × 2205) = 2182 samples.
    for (const auto& c : { Case { 0, 0 }, Case { 127, (int) (0.99f * 2205.0f) } })
    {
        auto engine = makeEngine();
        makeQuiet (*engine);
        engine->setParameter (P::drySwitch, 0);
        engine->setParameter (P::modeSelect, 0);
        engine->setParameter (P::stereoWidth, c.width);
        run (*engine, 44100); // lets the width follower settle

        std::vector<float> left, right;

        for (int n = 0; n < 44100; ++n)
        {
            // An impulse in both channels at frame 0.
            float l = n == 0 ? 1.0f : 0.0f, r = l;
            engine->processSample (l, r);
            left.push_back (l);
            right.push_back (r);
        }

        EXPECT_NEAR (arrival (right) - arrival (left), c.expectedLag, 2) << "width " << c.width;

        if (c.width == 0)
        {
            // At width 0, equal inputs must give identical channels.
            EXPECT_EQ (left, right);
        }
    }
}

TEST (TapeEchoEngine, SyncLimitsHeadDelaysToTapeLength)
{
    auto engine = makeEngine();
    TapeEchoEngineProbe probe (*engine);
    engine->setParameter (P::tapeLength, 0);           // 9 s
    engine->setParameter (P::repeatRate, 0);           // "1 Bar"
    engine->setParameter (P::syncSwitch, 1);
    // The lowest tempo allowed, which the next check expects to give a synced speed of about
    // 24.64.
    engine->setTempo (20.0f);
    run (*engine, 1);
    EXPECT_NEAR (probe.syncedSpeed(), 24.64f, 0.01f);

    const float length = (float) probe.tapeLength();
    const float gap = (float) probe.eraseToWriteGap();
    const float speed = probe.syncedSpeed();

    EXPECT_EQ (probe.headDelay (0), 44100.0f * 0.165f * speed + gap); // about 4.1 s, unaffected
    EXPECT_EQ (probe.headDelay (1), 44100.0f * 0.325f * speed + gap); // about 8 s, unaffected
    // Heads 3 and 4 would reach past the 9 s loop and are held at its length.
    EXPECT_EQ (probe.headDelay (2), length);                           // about 12 s
    EXPECT_EQ (probe.headDelay (3), length);                           // about 45 s

    // Without sync the longest delay stays near 2.1 s.
    engine->setParameter (P::syncSwitch, 0);
    engine->setParameter (P::repeatRate, 0);
    // Full flutter, so the longest delay is pushed as far up as it goes.
    engine->setParameter (P::motorFlutter, 127);
    float longest = 0.0f;

    // The delay is sampled every 10 frames over one second.
    for (int n = 0; n < 4410; ++n)
    {
        run (*engine, 10);
        longest = std::max (longest, probe.headDelay (3));
    }

    EXPECT_LT (longest, 2.2f * 44100.0f);
}

TEST (TapeEchoEngine, ReadPositionRoundingToTapeLengthStaysInsideTape)
{
    // At the longest tape, a read position just below zero plus the length
    // rounds to the length itself; the interpolation then reads one sample
    // beyond the loop's last spare sample.
    auto engine = makeEngine();
    TapeEchoEngineProbe probe (*engine);
    engine->setParameter (P::tapeLength, 127);
    run (*engine, 10, 0.5f, 0.5f);

    const auto length = probe.tapeLength();
    ASSERT_EQ (length, probe.maxTapeLength());

    const float gap = (float) probe.eraseToWriteGap();
    // Speed chosen so that 44100 × 0.165 × tiny is 0.01, which puts head 1's delay 0.01 samples
    // past the gap.
    const float tiny = 0.01f / (44100.0f * 0.165f);
    probe.forceSyncedSpeed (tiny);
    probe.writePosition() = probe.eraseToWriteGap() - 1;

    // The position head 1 will read from, formed as the engine forms it.
    const float headDelay = 44100.0f * 0.165f * tiny + gap;
    // Near 1058400 floats step by 0.125, so length minus 0.01 rounds to the length itself and the
    // cast gives the length.
    const float r = ((float) probe.eraseToWriteGap() - headDelay) + (float) length;
    ASSERT_EQ ((std::int32_t) r, length);
    // The buffer must reach at least two samples past the loop for that read.
    ASSERT_GT (probe.tape().size(), (size_t) length + 1);

    float l = 0.5f, rr = 0.5f;
    engine->processSample (l, rr);
    EXPECT_EQ (probe.headDelay (0), headDelay);
    EXPECT_TRUE (std::isfinite (l) && std::isfinite (rr));
    // The sample at length + 1, which the interpolation reads, must still be zero.
    EXPECT_EQ (probe.tape()[(size_t) length + 1], 0.0f);
}

TEST (TapeEchoEngine, DropoutTableHasRunsOfTheRunLength)
{
    for (float rate : { 44100.0f, 48000.0f })
    {
        auto engine = makeEngine (rate);
        TapeEchoEngineProbe probe (*engine);
        const auto table = probe.dropoutFlags();
        // 45 ms: 1984 samples at 44100 Hz and 2160 at 48000 Hz.
        const int run = (int) (rate * 0.045f);
        ASSERT_EQ (table.size(), (size_t) probe.maxTapeLength());

        int runs = 0, ones = 0, current = 0;

        for (size_t n = 0; n < table.size(); ++n)
        {
            ASSERT_TRUE (table[n] == 0 || table[n] == 1);

            if (table[n] == 1)
            {
                ++ones;
                ++current;
            }

            // A run ends at a zero or at the table's end; a run cut by the end may be short, so
            // its length is not checked.
            if (current > 0 && (table[n] == 0 || n + 1 == table.size()))
            {
                ++runs;

                if (n + 1 < table.size())
                {
                    EXPECT_GE (current, run);
                }

                current = 0;
            }
        }

        // About one start in 32768 samples.
        const double expectedRuns = (double) table.size() / 32768.0;
        // At 44100 Hz that is 1058400 / 32768, about 32 runs, so between about 13 and 52 pass.
        EXPECT_GT (runs, expectedRuns * 0.4);
        EXPECT_LT (runs, expectedRuns * 1.6);
        // Adjacent or overlapping runs can merge, so ones are checked only loosely against the run
        // count.
        EXPECT_GE (ones, runs * run / 2);
    }

    // The same seed builds the same table, another seed another one.
    TapeEchoEngine a (44100.0f, 1), b (44100.0f, 1), c (44100.0f, 2);
    EXPECT_EQ (TapeEchoEngineProbe (a).dropoutFlags(), TapeEchoEngineProbe (b).dropoutFlags());
    EXPECT_NE (TapeEchoEngineProbe (a).dropoutFlags(), TapeEchoEngineProbe (c).dropoutFlags());
}

TEST (TapeEchoEngine, EveryFrameTakesTheHumShapeOfItsOwnPhase)
{
    // The shapes are worked out ahead; a new hum frequency between any two
    // frames must still give each frame the shape of its phase.
    for (float rate : { 44100.0f, 48000.0f })
    {
        auto engine = makeEngine (rate);
        TapeEchoEngineProbe probe (*engine);
        int mismatches = 0;

        for (int n = 0; n < 20000; ++n)
        {
            // Two interleaved schedules toggle the frequency between 0 and 1 at varied spacings,
            // sometimes in consecutive frames.
            if (n % 997 == 0 || n % 1013 == 5)
                engine->setParameter (P::humFrequency, (n / 997) % 2);

            if (n % 301 == 0)
                engine->setParameter (P::humLevel, n % 128); // a change that keeps the frequency

            run (*engine, 1);
            // The shape used must equal the library shape for the frame's phase exactly.
            mismatches += probe.lastHumShape() != HumShape::fromLibrary (probe.humPhase()) ? 1 : 0;
        }

        EXPECT_EQ (mismatches, 0) << rate;
    }
}

//==============================================================================
TEST (TapeEchoEngine, OutputStaysFiniteUnderHeavySettingsAtBothRates)
{
    for (float rate : { 44100.0f, 48000.0f })
    {
        auto engine = makeEngine (rate);

        for (int index : { P::circuitWear, P::motorFlutter, P::motorLag, P::tapeJunction, P::hissLevel, P::humLevel,
                           P::intensity, P::echoVolume, P::reverbVolume, P::chorusIntensity, P::sosLevel, P::stereoWidth })
            engine->setParameter (index, 127);

        // Lowest tape and erase head quality and repeat rate 0 join the rows set to 127 above.
        for (int index : { P::tapeQuality, P::eraseHeadQuality, P::repeatRate })
            engine->setParameter (index, 0);

        engine->setParameter (P::chorusSwitch, 1);
        engine->setParameter (P::sosSwitch, 1);
        engine->setParameter (P::modeSelect, 10);

        RandomGenerator noise (3);
        float peak = 0.0f;

        for (int n = 0; n < 4 * (int) rate; ++n)
        {
            // Full-scale noise with a tempo change and a sync switch half way.
            if (n == 2 * (int) rate)
            {
                engine->setParameter (P::syncSwitch, 1);
                engine->setTempo (300.0f);
            }

            // Noise from a fixed seed, scaled by 1/16384 and shifted by -1, with the right channel
            // the left's negative.
            float l = (float) noise.next() / 16384.0f - 1.0f, r = -l;
            engine->processSample (l, r);
            ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << rate << " " << n;
            peak = std::max ({ peak, std::abs (l), std::abs (r) });
        }

        // The output must stay bounded and still carry sound.
        EXPECT_LT (peak, 100.0f);
        EXPECT_GT (peak, 0.1f);
    }
}

TEST (TapeEchoDsp, ForwardsToItsEngine)
{
    TapeEchoDsp dsp (48000.0f, seed);
    EXPECT_EQ (dsp.getEngine().getSampleRate(), 48000.0f);

    dsp.setParameter (P::modeSelect, 11);
    // A zeroed 40-char buffer, so the text is terminated.
    char text[40] = {};
    dsp.getParameterText (P::modeSelect, 1.0f, text);
    EXPECT_STREQ (text, "Reverb Only");
    EXPECT_EQ (TapeEchoEngineProbe (dsp.getEngine()).rawValue (P::modeSelect), 11);

    dsp.setParameter (P::syncSwitch, 1);
    dsp.setTempo (140.0f);
    EXPECT_EQ (TapeEchoEngineProbe (dsp.getEngine()).tempo(), 140.0f);

    float l = 0.0f, r = 0.0f;
    dsp.processSample (l, r);
    // As in the level test, the first frame sets the meter to 0.99.
    EXPECT_EQ (dsp.getLevel(), 0.99f);
    dsp.clear();
}
