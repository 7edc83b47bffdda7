#include "GlobalSettings.h"
#include "AudioThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
    // Controller messages on varying channels in every block, a program change now and then.
    AudioThread::MidiFiller controllersAndProgramChanges()
    {
        return [counter = 0] (juce::MidiBuffer& midi) mutable
        {
            for (int m = 0; m < 8; ++m, ++counter)
                midi.addEvent (juce::MidiMessage::controllerEvent (1 + counter % 16, counter % 24, (counter * 5) % 128), m);

            if (counter % 64 == 0)
                midi.addEvent (juce::MidiMessage::programChange (1, (counter / 64) % 4), 8);
        };
    }
}

TEST (ThreadStressMidi, MidiInputWhileTheMapLearningAndSettingsChange)
{
    Zk417_ex9AudioProcessor processor;
    processor.prepareToPlay (44100.0, 64);
    processor.globalSettings[receiveProgramChangesSetting] = 1;

    for (int i = 0; i < numParameters; i += 3)
        processor.midiMap[(size_t) i].cc = i % 24;

    const auto mapPath = processor.settingsFolder + "StressMap.xml";

    AudioThread audio (processor, controllersAndProgramChanges());

    // The editor goes on until the audio thread has run a good number of
    // blocks alongside it, however the threads are scheduled.
    const int blocksAtStart = audio.blocks;
    const auto keepEditing = [&audio, blocksAtStart] (int i)
    {
        return i < 3000 || (audio.blocks < blocksAtStart + 200 && i < 1000000);
    };
    std::vector<std::thread> others;

    // Editor: the MIDI-learn menu edits entries and starts and ends learning;
    // the settings panel flips program changes and the output level; map
    // files are saved and loaded.
    others.emplace_back ([&processor, &mapPath, &keepEditing]
    {
        for (int i = 0; keepEditing (i); ++i)
        {
            auto& entry = processor.midiMap[(size_t) (i % numParameters)];
            entry.cc = (i * 7) % 24;
            entry.channel = i % 18;
            entry.min = (i * 3) % 128;
            entry.max = 127 - (i * 11) % 128;

            processor.midiLearnTarget = (i % 5 == 0) ? -1 : (i * 13) % numParameters;
            processor.globalSettings[receiveProgramChangesSetting] = (i / 50) % 2;
            processor.globalSettings[outputLevelSetting] = i % 5;
            processor.outputGain = GlobalSettings::outputGainForLevel (i % 5);

            if (i % 300 == 0)
            {
                processor.saveMidiMap (mapPath);
                processor.loadMidiMap (mapPath);
                processor.saveSettings();
                processor.loadSettings();
            }
        }

        processor.midiLearnTarget = -1;
    });

    // Host: automation, and a rebuild of the engine now and then.
    others.emplace_back ([&processor]
    {
        const double rates[] = { 48000.0, 44100.0 };

        for (int i = 0; i < 3000; ++i)
        {
            processor.parameters[(size_t) ((i * 5) % numParameters)]->setValueNotifyingHost ((float) (i % 128) / 127.0f);

            if (i % 200 == 0)
                processor.prepareToPlay (rates[(i / 200) % 2], 64);
        }
    });

    // Editor timer: reads what the MIDI input writes.
    others.emplace_back ([&processor]
    {
        for (int i = 0; i < 3000; ++i)
        {
            const auto& entry = processor.midiMap[(size_t) (i % numParameters)];
            const int sum = entry.cc + entry.channel + entry.min + entry.max;
            juce::ignoreUnused (sum);
            juce::ignoreUnused (processor.parameters[(size_t) (i % numParameters)]->getValue());
            juce::ignoreUnused (processor.getCurrentProgram());
        }
    });

    for (auto& t : others)
        t.join();

    const int blocksAfterEdits = audio.blocks;

    while (audio.blocks < blocksAfterEdits + 50)
        std::this_thread::yield();

    EXPECT_EQ (audio.badSamples.load(), 0);
    EXPECT_FALSE (processor.isEngineBusy());
    EXPECT_EQ (processor.midiLearnTarget.load(), -1);

    for (int i = 0; i < numParameters; ++i)
    {
        const float value = processor.parameters[(size_t) i]->getValue();
        EXPECT_GE (value, 0.0f) << i;
        EXPECT_LE (value, 1.0f) << i;
    }
}
