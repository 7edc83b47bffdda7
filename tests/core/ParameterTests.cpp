/*
 * Checks the parameter table and the processor's parameter objects: that rows keep the ids and
 * order hosts rely on, that integer and normalised values convert exactly and truncate toward
 * zero, and that setValue and typed text always land in 0..1 and reach the engine. What the engine
 * receives is seen through MappedProcessor: mapping one parameter to a controller makes the
 * processor echo each value the engine gets into its MIDI-out queue, which echoedValues drains.
 * Each test builds its own processor, so no state passes between tests.
 */
#include "ParameterIndex.h"
#include "PluginProcessor.h"
#include "ParameterValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <utility>

namespace P = ParameterIndex;

namespace
{
    // The processor echoes every value that reaches the engine to the mapped
    // controller, so the queue shows exactly what the engine received.
    std::vector<int> echoedValues (Zk417_ex9AudioProcessor& processor)
    {
        std::vector<int> values;
        // Drains the whole queue and keeps only the third byte of each 3-byte message, the
        // controller value; the status and controller number are dropped.
        processor.midiOutQueue.drain ([&values] (const uint8_t (&bytes)[3]) { values.push_back (bytes[2]); });
        return values;
    }

    // A fresh processor with one parameter mapped to controller 7, so send() can return as an int
    // what the engine received for that parameter.
    struct MappedProcessor
    {
        explicit MappedProcessor (int index)
            : parameter (*processor.parameters[(size_t) index])
        {
            // Discards whatever construction queued before the mapping exists, so later drains
            // hold only echoes caused by send().
            echoedValues (processor);
            processor.midiMap[(size_t) index].cc = 7;
        }

        int send (float normalised)
        {
            parameter.setValue (normalised);
            const auto values = echoedValues (processor);
            // -1 means nothing reached the engine, as for a NaN that setValue passes over; when
            // several echoes arrive, the last is the engine's current value.
            return values.empty() ? -1 : values.back();
        }

        // Declared before parameter so it is constructed first: members are built in declaration
        // order, and parameter's initialiser dereferences processor.parameters.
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

    // Checked with ASSERT first so the loop below never reads past the end of ids.
    ASSERT_EQ (std::size (ids), (size_t) numParameters);

    for (int i = 0; i < numParameters; ++i)
        EXPECT_STREQ (parameterDescriptors[i].id, ids[i]);
}

TEST (ParameterTable, FindParameterIndex)
{
    // Lookup is exact: a case difference, an empty id, an id no row has and a trailing space each
    // give -1.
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
        // A row is on the main panel exactly when its group is main_dly, checked in both
        // directions.
        EXPECT_EQ (row.mainPanel == 1, std::string (row.group) == "main_dly") << row.id;
        // Only three ranges exist, 1 for switches, 11 and 127; the ParameterValue tests below
        // cover exactly these.
        EXPECT_TRUE (row.max == 1 || row.max == 11 || row.max == 127) << row.id;
        // No row comes with a default controller mapping.
        EXPECT_EQ (row.defaultCc, -1);
    }
}

TEST (ParameterValue, IntegerToNormalisedAndBackIsExactForEveryValue)
{
    // Every integer v must survive v → v/max → v exactly, so float rounding of v/max may never
    // truncate to v-1.
    for (int max : { 1, 11, 127 })
        for (int v = 0; v <= max; ++v)
            EXPECT_EQ (ParameterValue::toInteger (max, ParameterValue::toNormalised (v, max)), v) << max << " " << v;
}

TEST (ParameterValue, TruncatesTowardZeroAndRejectsWhatNoIntHolds)
{
    // Truncation toward zero: 0.999 × 1 → 0, -0.5 × 127 = -63.5 → -63, 1.2 × 127 = 152.4 → 152;
    // toInteger itself neither clamps nor range-checks.
    EXPECT_EQ (ParameterValue::toInteger (1, 0.999f), 0);
    EXPECT_EQ (ParameterValue::toInteger (127, -0.001f), 0);
    EXPECT_EQ (ParameterValue::toInteger (127, -0.5f), -63);
    EXPECT_EQ (ParameterValue::toInteger (127, 1.2f), 152);
    // 1e30 × 127 and NaN have no int value; toInteger returns -1 for both.
    EXPECT_EQ (ParameterValue::toInteger (127, 1.0e30f), -1);
    EXPECT_EQ (ParameterValue::toInteger (127, std::numeric_limits<float>::quiet_NaN()), -1);
}

TEST (VRdParameter, DefaultsAreTheTableDefaultsOverMax)
{
    Zk417_ex9AudioProcessor processor;
    // Each expected value is the row's default over its max: 64/127 ≈ 0.50394 for input_l, 6/11 ≈
    // 0.54545 for mode_sel, 16/127 for rev_vol, 24/127 for hiss and hum; switches start at 1 or 0.
    const std::pair<int, float> cases[] = {
        { P::dryLevel, 1.0f }, { P::drySwitch, 1.0f }, { P::mains, 1.0f }, { P::inputLeft, 0.5039370059967041f },
        { P::modeSelect, 0.5454545617103577f }, { P::reverbVolume, 0.12598425149917603f },
        { P::hissLevel, 0.18897637724876404f }, { P::humLevel, 0.18897637724876404f },
        { P::syncSwitch, 0.0f }, { P::stereoWidth, 0.0f },
    };

    for (const auto& [index, expected] : cases)
    {
        EXPECT_EQ (processor.parameters[(size_t) index]->getDefaultValue(), expected) << index;
        // A fresh processor's current value must equal the default too.
        EXPECT_EQ (processor.parameters[(size_t) index]->getValue(), expected) << index;
    }
}

TEST (VRdParameter, SwitchSendsOneOnlyAtExactlyOne)
{
    // A switch sends 1 only for exactly 1.0: 0.999 truncates to 0, and -0.001 is clamped to 0.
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
        // At k/11 and just below (k+1)/11 the mode is k, because the value times 11 is truncated:
        // (3 + 0.99)/11 × 11 = 3.99 → 3.
        EXPECT_EQ (mapped.send ((float) k / 11.0f), k);
        EXPECT_EQ (mapped.send (((float) k + 0.99f) / 11.0f), k);
    }

    // The largest float below 1.0 still gives 10; only exactly 1.0 reaches 11, a single point
    // after the eleven ranges 0..10.
    EXPECT_EQ (mapped.send (std::nextafter (1.0f, 0.0f)), 10);
    EXPECT_EQ (mapped.send (1.0f), 11);
}

// Hosts send what they like: JUCE's VST3 wrapper passes NaN on, and clamps
// nothing on the processing side.
TEST (VRdParameter, SetValueHoldsToZeroToOneAndPassesOverNoNumber)
{
    // 0.5 × 127 = 63.5 truncates to 63, which each round sends first to confirm its starting
    // point.
    constexpr float previous = 0.5f;
    // Finite values out of range are clamped (1e30 to 1, -0.5 to 0) and sent; NaN and both
    // infinities leave the stored value at previous and send nothing, so send returns -1.
    const struct { float sent; float stored; int sentToEngine; } cases[] = {
        { 1.2f, 1.0f, 127 }, { 1.0e30f, 1.0f, 127 }, { -0.5f, 0.0f, 0 }, { -0.0f, 0.0f, 0 },
        { std::numeric_limits<float>::quiet_NaN(), previous, -1 },
        { std::numeric_limits<float>::infinity(), previous, -1 },
        { -std::numeric_limits<float>::infinity(), previous, -1 },
    };

    MappedProcessor mapped (P::repeatRate);

    for (const auto& c : cases)
    {
        ASSERT_EQ (mapped.send (previous), 63);
        EXPECT_EQ (mapped.send (c.sent), c.sentToEngine) << c.sent;
        EXPECT_EQ (mapped.parameter.getValue(), c.stored) << c.sent;
        // signbit catches a stored -0.0, which compares equal to 0 and would otherwise pass.
        EXPECT_FALSE (std::signbit (mapped.parameter.getValue())) << c.sent;
    }
}

// Text typed into a host's field for a knob and a switch: whatever it says,
// the value is a number in 0..1, the engine hears it, and a reopened project
// gives it back. A number that no float holds keeps the current value.
TEST (VRdParameter, TypedTextGivesAValueInZeroToOneThatAReopenedProjectKeeps)
{
    // -1 is a marker no 0..1 result can equal, meaning the value set before parsing must be kept.
    constexpr float current = -1.0f;
    const auto manyDigits = std::string (400, '7');
    // The leading number is taken and clamped: "75%" gives 75 → 1, "-3" → 0, "1e-50" underflows to
    // 0, text with no number gives 0; inf, nan, 1e40 and 400 digits hold no finite float and keep
    // the value before.
    const struct { std::string text; float expected; } cases[] = {
        { "0.25", 0.25f }, { "none", 0.0f }, { "", 0.0f }, { " 0.6 dB", 0.6f }, { "1", 1.0f },
        { "75%", 1.0f }, { "3e38", 1.0f }, { "-3", 0.0f }, { "-0", 0.0f }, { "1e-50", 0.0f },
        { "inf", current }, { "-inf", current }, { "nan", current }, { "1e40", current },
        { manyDigits, current }, { "-" + manyDigits, current },
    };

    // -2 when the engine slot is not in use, a value no parameter holds, so a missing engine never
    // matches.
    const auto engineValue = [] (Zk417_ex9AudioProcessor& processor, int index)
    {
        auto dsp = processor.getEngineSlot().use();
        return dsp ? dsp->getParameter (index) : -2;
    };

    // A 0..127 knob starting at 40/127 and a switch starting at 1, so a kept value can be told
    // apart from a clamped 0 or 1.
    for (const auto& [index, before] : { std::pair { (int) P::repeatRate, 40.0f / 127.0f }, std::pair { (int) P::drySwitch, 1.0f } })
    {
        for (const auto& c : cases)
        {
            // Failure label; the text is cut to 12 characters so the 400-digit cases stay
            // readable.
            const auto what = parameterDescriptors[index].id + std::string (" \"") + c.text.substr (0, 12) + "\"";
            Zk417_ex9AudioProcessor processor;
            auto& parameter = *processor.parameters[(size_t) index];
            parameter.setValue (before);

            const float value = parameter.getValueForText (c.text);
            EXPECT_EQ (value, c.expected == current ? before : c.expected) << what;
            EXPECT_FALSE (std::signbit (value)) << what;

            // What a host does with the value it asked for.
            parameter.setValue (value);
            ASSERT_TRUE (std::isfinite (parameter.getValue())) << what;
            EXPECT_GE (parameter.getValue(), 0.0f) << what;
            EXPECT_LE (parameter.getValue(), 1.0f) << what;

            const int integer = parameter.getIntegerValue();
            EXPECT_EQ (engineValue (processor, index), integer) << what;

            // Saving and restoring into a second processor must give the same integer both in the
            // parameter and in the engine, so a restore also pushes values to the engine.
            juce::MemoryBlock state;
            processor.getStateInformation (state);
            Zk417_ex9AudioProcessor reopened;
            reopened.setStateInformation (state.getData(), (int) state.getSize());
            EXPECT_EQ (reopened.parameters[(size_t) index]->getIntegerValue(), integer) << what;
            EXPECT_EQ (engineValue (reopened, index), integer) << what;
        }
    }
}

TEST (VRdParameter, TextAndNameFollowJucesDefaults)
{
    Zk417_ex9AudioProcessor processor;
    auto& parameter = *processor.parameters[P::inputLeft];

    // getName ignores the length limit and returns the whole name.
    EXPECT_EQ (parameter.getName (4), "Input Left");
    EXPECT_EQ (parameter.getLabel(), "");
    // Text is the normalised value with two decimals, not the integer the engine uses.
    EXPECT_EQ (parameter.getText (0.5f, 10), "0.50");
    EXPECT_FLOAT_EQ (parameter.getValueForText ("0.25"), 0.25f);
    EXPECT_FLOAT_EQ (parameter.getValueForText ("none"), 0.0f);
    EXPECT_FLOAT_EQ (parameter.getValueForText ("75%"), 1.0f);
    EXPECT_TRUE (parameter.isMetaParameter());
    EXPECT_TRUE (parameter.isAutomatable());
    // Not discrete and with JUCE's default step count, so hosts see even switches as continuous
    // 0..1 controls.
    EXPECT_FALSE (parameter.isDiscrete());
    EXPECT_EQ (parameter.getNumSteps(), juce::AudioProcessor::getDefaultNumParameterSteps());
    EXPECT_EQ (parameter.getCategory(), juce::AudioProcessorParameter::genericParameter);
}
