#include "HostedPlugin.h"
#include "ParameterTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    // Writes a MIDI map into the scratch settings folder, where the next
    // plug-in instance of this process reads it when it is built.
    void mapEchoVolumeToController20()
    {
        const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                .getChildFile ("Vardelo").getChildFile ("ZK-417 Ex9");
        folder.createDirectory();
        folder.getChildFile ("MidiMap.xml").replaceWithText (
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<ZK417MIDIMAP><PARAM ID=\"echo_vol\" CC=\"20\" Channel=\"0\" Min=\"0\" Max=\"127\"/></ZK417MIDIMAP>\n");
    }

    float fillSine (juce::AudioBuffer<float>& buffer, double& phase)
    {
        float energy = 0.0f;

        for (int i = 0; i < buffer.getNumSamples(); ++i, phase += 0.05)
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            {
                const auto sample = (float) (0.4 * std::sin (phase));
                buffer.setSample (channel, i, sample);
                energy += sample * sample;
            }

        return energy;
    }
}

TEST (HostedPlugin, ProcessesAudioAtBaseAndHigherRates)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        auto plugin = HostedPlugin::create (rate, 256);
        ASSERT_NE (plugin, nullptr) << rate;

        double phase = 0.0;
        float outputEnergy = 0.0f;

        for (int block = 0; block < 200; ++block)
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            fillSine (buffer, phase);
            plugin->processBlock (buffer, midi);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < 256; ++i)
                {
                    const float sample = buffer.getSample (channel, i);
                    ASSERT_TRUE (std::isfinite (sample)) << rate;
                    ASSERT_LE (std::abs (sample), 1.0f) << rate;
                    outputEnergy += sample * sample;
                }
        }

        EXPECT_GT (outputEnergy, 1.0f) << rate;
        plugin->releaseResources();
    }
}

TEST (HostedPlugin, MappedControllerMovesItsParameterAndEchoesOut)
{
    mapEchoVolumeToController20();
    auto plugin = HostedPlugin::create (48000.0, 256);
    ASSERT_NE (plugin, nullptr);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    buffer.clear();
    plugin->processBlock (buffer, midi); // the echoes of program 0 leave first

    midi.clear();
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 100), 10);
    bool echoed = false;

    for (int block = 0; block < 4 && ! echoed; ++block)
    {
        buffer.clear();
        plugin->processBlock (buffer, midi);

        for (const auto metadata : midi)
        {
            const auto message = metadata.getMessage();
            echoed = echoed || (message.isControllerOfType (20) && message.getControllerValue() == 100);
        }

        midi.clear();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    // The echo carries the parameter's own integer value after the change, so
    // it also shows that the parameter moved (JUCE's VST3 host keeps its own
    // copy of the values and does not follow changes the plug-in makes itself).
    EXPECT_TRUE (echoed) << "the controller's echo leaves with the output MIDI";
}

// Hosts that suspend silent plug-ins or end a render with the input must
// not cut off the repeats.
TEST (HostedPlugin, TheTailIsInfinite)
{
    auto plugin = HostedPlugin::create (44100.0, 256);
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getTailLengthSeconds(), std::numeric_limits<double>::infinity());
}
