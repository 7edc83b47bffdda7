/*
 * Runs a processor's audio thread through AudioThread while other threads change parameters,
 * re-prepare and release the processor, read from its engine and edit its MIDI map. The first test
 * lets all of that run to its end, then waits for at least 100 processed blocks and expects no bad
 * samples and no busy engine. The second test stops automation before a final prepare, then
 * expects the engine to hold each parameter's integer value and 50 further blocks to be clean.
 */
#include "AudioThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

TEST (ThreadStress, ProcessingParameterChangesAndRebuildsAtOnce)
{
    Zk417_ex9AudioProcessor processor;
    processor.prepareToPlay (44100.0, 64);

    // Maps every third parameter to the controller of its own number, such as parameters 0, 3 and
    // 6 to controllers 0, 3 and 6.
    for (int i = 0; i < numParameters; i += 3)
        processor.midiMap[(size_t) i].cc = i;

    AudioThread audio (processor);
    std::vector<std::thread> others;

    // Host automation and editor: parameter changes from two threads.
    for (int t = 0; t < 2; ++t)
        others.emplace_back ([&processor, t]
        {
            for (int i = 0; i < 4000; ++i)
            {
                // The two threads touch neighbouring indexes at each step: for i = 1, thread 0
                // sets parameter 7 and thread 1 sets parameter 8.
                const int index = (i * 7 + t) % numParameters;
                // Values cycle through 128 steps from 0 to 1: for i = 10, (130 % 128) / 127 gives
                // 2/127.
                processor.parameters[(size_t) index]->setValueNotifyingHost ((float) ((i * 13) % 128) / 127.0f);
            }
        });

    // Host: re-prepare at alternating base rates, release now and then.
    others.emplace_back ([&processor]
    {
        const double rates[] = { 48000.0, 44100.0, 96000.0, 88200.0 };

        for (int i = 0; i < 40; ++i)
        {
            processor.prepareToPlay (rates[i % 4], 64);

            // Rounds 0, 5, 10 and so on release right after preparing, so the following prepare
            // starts from a released processor.
            if (i % 5 == 0)
                processor.releaseResources();
        }
    });

    // Editor timer: level and value texts.
    others.emplace_back ([&processor]
    {
        char text[64];

        for (int i = 0; i < 2000; ++i)
        {
            // The engine is read only while use() hands back one.
            if (auto dsp = processor.getEngineSlot().use())
            {
                dsp->getLevel();
                dsp->getParameterText (i % numParameters, 0.5f, text);
            }

            processor.midiMap[(size_t) (i % numParameters)].channel = i % 17;
        }
    });

    for (auto& t : others)
        t.join();

    // Counts from zero, so some of these blocks may have run before the other threads ended.
    while (audio.blocks < 100)
        std::this_thread::yield();

    EXPECT_EQ (audio.badSamples.load(), 0);
    EXPECT_FALSE (processor.isEngineBusy());
}

// Host automation goes on while the host re-prepares at rates of one base,
// releases, and switches bypass: once the automation stops, the next prepare
// must leave the engine with every parameter's current value.
TEST (ThreadStress, ParameterChangesDuringPreparesReleasesAndBypassAllReachTheEngine)
{
    Zk417_ex9AudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);

    for (int i = 0; i < numParameters; i += 5)
        processor.midiMap[(size_t) i].cc = i;

    AudioThread audio (processor);
    std::atomic<bool> automating { true };

    std::thread automation ([&processor, &automating]
    {
        for (int i = 0; automating; ++i)
        {
            const int index = (i * 7) % numParameters;
            processor.parameters[(size_t) index]->setValueNotifyingHost ((float) ((i * 13) % 128) / 127.0f);
        }
    });

    for (int i = 0; i < 60; ++i)
    {
        // Rates alternate between 96000 and 48000.
        processor.prepareToPlay (i % 2 == 0 ? 96000.0 : 48000.0, 64);
        audio.bypassed = i % 3 == 0;

        if (i % 4 == 0)
            processor.releaseResources();
    }

    automating = false;
    automation.join();
    processor.prepareToPlay (96000.0, 64);

    {
        auto dsp = processor.getEngineSlot().use();
        ASSERT_TRUE (dsp);

        for (int i = 0; i < numParameters; ++i)
            EXPECT_EQ (dsp->getParameter (i), processor.parameters[(size_t) i]->getIntegerValue()) << i;
    }

    // Waiting on 50 blocks counted from here puts them after the final prepare.
    const int blocksSoFar = audio.blocks;

    while (audio.blocks < blocksSoFar + 50)
        std::this_thread::yield();

    EXPECT_EQ (audio.badSamples.load(), 0);
}
