#include "ParameterIndex.h"
#include "PluginProcessor.h"
#include "ParameterValue.h"

#include <gtest/gtest.h>

#include <iterator>

namespace P = ParameterIndex;

namespace
{
    // The processor echoes every value that reaches the engine to the mapped
    // controller, so the queue shows exactly what the engine received.
    std::vector<int> echoedValues (Zk417_ex9AudioProcessor& processor)
    {
        std::vector<int> values;
        processor.midiOutQueue.drain ([&values] (const uint8_t (&bytes)[3]) { values.push_back (bytes[2]); });
        return values;
    }

    struct MappedProcessor
    {
        explicit MappedProcessor (int index)
            : parameter (*processor.parameters[(size_t) index])
        {
            echoedValues (processor);
            processor.midiMap[(size_t) index].cc = 7;
        }

        int send (float normalised)
        {
            parameter.setValue (normalised);
            const auto values = echoedValues (processor);
            return values.empty() ? -1 : values.back();
        }

        Zk417_ex9AudioProcessor processor;
        Zk417_ex9AudioProcessor::VRdParameter& parameter;
    };
}

// Hosts know the parameters by their position: a row that moves breaks
// every saved automation lane.
TEST (ParameterTable, RowsStayInTheOrderHostsKnow)
{
    const char* const ids[] = {
        "input_l", "input_r", "dry_lev", "dry_sw", "mode_sel", "rpt_rate", "intensity", "echo_vol",
        "eq_bass", "eq_treb", "rev_vol", "mains", "sync_sw", "hiss_lev", "hum_lev", "hum_freq",
        "circ_wear", "motor_flut", "motor_lag", "tape_len", "tape_qual", "tape_jun", "eh_qual", "eh_azim",
        "wh_qual", "wh_azim", "h1_qual", "h1_azim", "h2_qual", "h2_azim", "h3_qual", "h3_azim",
        "501_chor", "501_chin", "501_sos", "501_ssl", "501_H4q", "501_H4a", "st_wide",
    };

    ASSERT_EQ (std::size (ids), (size_t) numParameters);

    for (int i = 0; i < numParameters; ++i)
        EXPECT_STREQ (parameterDescriptors[i].id, ids[i]);
}

TEST (ParameterTable, FindParameterIndex)
{
    const std::pair<const char*, int> cases[] = {
        { "input_l", P::inputLeft }, { "mode_sel", P::modeSelect }, { "501_H4a", P::head4Azimuth },
        { "st_wide", P::stereoWidth },
        { "Input_l", -1 }, { "", -1 }, { "sync_div", -1 }, { "st_wide ", -1 },
    };

    for (const auto& [id, expected] : cases)
        EXPECT_EQ (Zk417_ex9AudioProcessor::findParameterIndex (id), expected) << id;
}

TEST (ParameterTable, GroupsAreContiguousAndMainPanelMatchesTheMainGroup)
{
    for (int i = 0; i < numParameters; ++i)
    {
        const auto& row = parameterDescriptors[i];
        EXPECT_EQ (row.mainPanel == 1, std::string (row.group) == "main_dly") << row.id;
        EXPECT_TRUE (row.max == 1 || row.max == 11 || row.max == 127) << row.id;
        EXPECT_EQ (row.defaultCc, -1);
    }
}

TEST (ParameterValue, IntegerToNormalisedAndBackIsExactForEveryValue)
{
    for (int max : { 1, 11, 127 })
        for (int v = 0; v <= max; ++v)
            EXPECT_EQ (ParameterValue::toInteger (max, ParameterValue::toNormalised (v, max)), v) << max << " " << v;
}

TEST (ParameterValue, TruncatesTowardZeroAndRejectsWhatNoIntHolds)
{
    EXPECT_EQ (ParameterValue::toInteger (1, 0.999f), 0);
    EXPECT_EQ (ParameterValue::toInteger (127, -0.001f), 0);
    EXPECT_EQ (ParameterValue::toInteger (127, -0.5f), -63);
    EXPECT_EQ (ParameterValue::toInteger (127, 1.2f), 152);
    EXPECT_EQ (ParameterValue::toInteger (127, 1.0e30f), -1);
    EXPECT_EQ (ParameterValue::toInteger (127, std::numeric_limits<float>::quiet_NaN()), -1);
}

TEST (VRdParameter, DefaultsAreTheTableDefaultsOverMax)
{
    Zk417_ex9AudioProcessor processor;
    const std::pair<int, float> cases[] = {
        { P::dryLevel, 1.0f }, { P::drySwitch, 1.0f }, { P::mains, 1.0f }, { P::inputLeft, 0.5039370059967041f },
        { P::modeSelect, 0.5454545617103577f }, { P::reverbVolume, 0.12598425149917603f },
        { P::hissLevel, 0.18897637724876404f }, { P::humLevel, 0.18897637724876404f },
        { P::syncSwitch, 0.0f }, { P::stereoWidth, 0.0f },
    };

    for (const auto& [index, expected] : cases)
    {
        EXPECT_EQ (processor.parameters[(size_t) index]->getDefaultValue(), expected) << index;
        EXPECT_EQ (processor.parameters[(size_t) index]->getValue(), expected) << index;
    }
}

TEST (VRdParameter, SwitchSendsOneOnlyAtExactlyOne)
{
    MappedProcessor mapped (P::drySwitch);
    EXPECT_EQ (mapped.send (1.0f), 1);
    EXPECT_EQ (mapped.send (0.999f), 0);
    EXPECT_EQ (mapped.send (-0.001f), 0);
}

TEST (VRdParameter, ModeSelectorSendsTheModeWhoseRangeHoldsTheValue)
{
    MappedProcessor mapped (P::modeSelect);

    for (int k = 0; k < 11; ++k)
    {
        EXPECT_EQ (mapped.send ((float) k / 11.0f), k);
        EXPECT_EQ (mapped.send (((float) k + 0.99f) / 11.0f), k);
    }

    EXPECT_EQ (mapped.send (std::nextafter (1.0f, 0.0f)), 10);
    EXPECT_EQ (mapped.send (1.0f), 11);
}

TEST (VRdParameter, OutOfRangeValueIsStoredButNeverReachesTheEngine)
{
    MappedProcessor mapped (P::repeatRate);
    EXPECT_EQ (mapped.send (1.2f), -1);
    EXPECT_FLOAT_EQ (mapped.parameter.getValue(), 1.2f);
    EXPECT_EQ (mapped.send (-0.5f), -1);
    EXPECT_EQ (mapped.send (std::numeric_limits<float>::infinity()), -1);
    EXPECT_EQ (mapped.send (1.0f), 127);
}

TEST (VRdParameter, TextAndNameFollowJucesDefaults)
{
    Zk417_ex9AudioProcessor processor;
    auto& parameter = *processor.parameters[P::inputLeft];

    EXPECT_EQ (parameter.getName (4), "Input Left");
    EXPECT_EQ (parameter.getLabel(), "");
    EXPECT_EQ (parameter.getText (0.5f, 10), "0.50");
    EXPECT_FLOAT_EQ (parameter.getValueForText ("0.25"), 0.25f);
    EXPECT_FLOAT_EQ (parameter.getValueForText ("none"), 0.0f);
    EXPECT_FLOAT_EQ (parameter.getValueForText ("75%"), 75.0f);
    EXPECT_TRUE (parameter.isMetaParameter());
    EXPECT_TRUE (parameter.isAutomatable());
    EXPECT_FALSE (parameter.isDiscrete());
    EXPECT_EQ (parameter.getNumSteps(), juce::AudioProcessor::getDefaultNumParameterSteps());
    EXPECT_EQ (parameter.getCategory(), juce::AudioProcessorParameter::genericParameter);
}
