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
                const int index = (i * 7 + t) % numParameters;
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

    while (audio.blocks < 100)
        std::this_thread::yield();

    EXPECT_EQ (audio.badSamples.load(), 0);
    EXPECT_FALSE (processor.isEngineBusy());
}
