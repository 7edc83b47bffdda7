#include "HostedPlugin.h"
#include "../support/ScratchSettings.h"
#include "ParameterTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    // Writes a MIDI map into the scratch settings folder, where the next
    // plug-in instance of this process reads it when it is built.
    void mapEchoVolumeToController20()
    {
        const auto folder = ScratchSettings::folder();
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

// The host switches bypass through the VST3 bypass parameter; the bypassed
// audio must keep the latency the plug-in reports.
TEST (HostedPlugin, BypassKeepsTheReportedLatency)
{
    for (double rate : { 48000.0, 96000.0 })
    {
        constexpr int blockSize = 256;
        auto plugin = HostedPlugin::create (rate, blockSize);
        ASSERT_NE (plugin, nullptr) << rate;

        // The plug-in learns the rate when it is activated, after the host
        // first asked for the latency; the change reaches the host through
        // the message loop.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        const int latency = plugin->getLatencySamples();
        EXPECT_EQ (latency, rate == 96000.0 ? 201 : 0);

        std::vector<float> input, output;
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int block = 0; block < 12; ++block)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto sample = (float) ((input.size() * 7919) % 1000) / 2000.0f - 0.25f;
                input.push_back (sample);
                buffer.setSample (0, i, sample);
                buffer.setSample (1, i, sample);
            }

            if (block < 4)
                plugin->processBlock (buffer, midi);
            else
                plugin->processBlockBypassed (buffer, midi);

            output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
            midi.clear();
        }

        int wrong = 0;

        for (size_t t = 4 * blockSize; t < output.size(); ++t)
            wrong += output[t] != input[t - (size_t) latency] ? 1 : 0;

        EXPECT_EQ (wrong, 0) << rate;
        plugin->releaseResources();
    }
}

TEST (HostedPlugin, EchoesLeaveWhileTheHostBypasses)
{
    mapEchoVolumeToController20();
    auto plugin = HostedPlugin::create (48000.0, 256);
    ASSERT_NE (plugin, nullptr);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    buffer.clear();
    plugin->processBlock (buffer, midi);

    midi.clear();
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 90), 10);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 12);
    std::vector<juce::MidiMessage> received;

    for (int block = 0; block < 4; ++block)
    {
        buffer.clear();
        plugin->processBlockBypassed (buffer, midi);

        for (const auto metadata : midi)
            received.push_back (metadata.getMessage());

        midi.clear();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    ASSERT_EQ (received.size(), 1u) << "the echo, and nothing of the incoming MIDI";
    EXPECT_TRUE (received[0].isControllerOfType (20));
    EXPECT_EQ (received[0].getControllerValue(), 90);
}

// Hosts that suspend silent plug-ins or end a render with the input must
// not cut off the repeats.
TEST (HostedPlugin, TheTailIsInfinite)
{
    auto plugin = HostedPlugin::create (44100.0, 256);
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getTailLengthSeconds(), std::numeric_limits<double>::infinity());
}
