/*
 * Checks the built VST3 as a host sees it. The tests cover its description (format, name, vendor,
 * version, category, effect type and stereo channels), and that its first numParameters parameters
 * follow the table's order, names and defaults. They also check that it offers 128 programs, and
 * that stereo sine blocks of changing sizes come back finite, within ±1 and with some energy.
 */
#include "HostedPlugin.h"
#include "ParameterTable.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (HostedPlugin, DescriptionShowsNameVendorCategoryAndVersion)
{
    ASSERT_TRUE (HostedPlugin::bundle().isDirectory()) << HostedPlugin::bundle().getFullPathName();
    const auto description = HostedPlugin::describe();

    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_EQ (description.name, "ZK-417 Ex9");
    EXPECT_EQ (description.manufacturerName, "Vardelo");
    EXPECT_EQ (description.version, "1.0.1");
    EXPECT_EQ (description.category, "Fx|Delay|Reverb|Stereo");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
}

TEST (HostedPlugin, OwnParametersComeFirstInTableOrderWithTheirDefaults)
{
    auto plugin = HostedPlugin::create();
    ASSERT_NE (plugin, nullptr);

    const auto& parameters = plugin->getParameters();
    // Further parameters may follow the table's own, so only a lower bound on the count is
    // required.
    ASSERT_GE (parameters.size(), numParameters);

    for (int i = 0; i < numParameters; ++i)
    {
        const auto& row = parameterDescriptors[i];
        EXPECT_EQ (parameters[i]->getName (128), row.name) << i;
        // A normalised default is defaultValue / max; for example, 64 of a max of 127 gives about
        // 0.504.
        EXPECT_FLOAT_EQ (parameters[i]->getDefaultValue(), (float) row.defaultValue / (float) row.max) << row.id;
        // The current value must equal the same ratio, so a fresh instance starts at the table's
        // defaults.
        EXPECT_FLOAT_EQ (parameters[i]->getValue(), (float) row.defaultValue / (float) row.max) << row.id;
    }
}

TEST (HostedPlugin, OffersTheWholeBankOfPrograms)
{
    auto plugin = HostedPlugin::create();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getNumPrograms(), 128);
}

TEST (HostedPlugin, ProcessesBlocksOfEverySize)
{
    auto plugin = HostedPlugin::create (44100.0, 512);
    ASSERT_NE (plugin, nullptr);

    double phase = 0.0;
    float inputEnergy = 0.0f, outputEnergy = 0.0f;

    // Sizes of 1 and 37, and a return to 512 after smaller blocks, all stay within the 512 the
    // instance was prepared for.
    for (int blockSize : { 512, 1, 37, 512, 256, 64 })
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        // The phase carries over from block to block, so the sine runs on without a jump at block
        // edges.
        for (int i = 0; i < blockSize; ++i, phase += 0.0627)
        {
            const auto sample = (float) (0.5 * std::sin (phase));
            buffer.setSample (0, i, sample);
            buffer.setSample (1, i, sample);
            inputEnergy += sample * sample;
        }

        plugin->processBlock (buffer, midi);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
            {
                const float sample = buffer.getSample (channel, i);
                ASSERT_TRUE (std::isfinite (sample));
                // The first failing sample ends the test, rather than reporting once for every
                // sample.
                ASSERT_LE (std::abs (sample), 1.0f);
                outputEnergy += sample * sample;
            }
    }

    EXPECT_GT (inputEnergy, 0.0f);
    EXPECT_GT (outputEnergy, 0.0f) << "the dry signal is on by default";
    plugin->releaseResources();
}
