/*
 * Host-level tests of the plug-in's saved state, driven through HostedPlugin. Each test creates an
 * instance, sets a program or parameters, and reads the state with getStateInformation. It then
 * opens the plug-in's own XML document inside that state with pluginDocument and loads the state
 * into another instance with setStateInformation. settle runs after every change so the new values
 * have reached the plug-in before its state is read or compared. Parameter i is always read from
 * the document's child i + 1.
 */
#include "HostedPlugin.h"
#include "ParameterIndex.h"
#include "../support/ScratchSettings.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

namespace P = ParameterIndex;

using HostedPlugin::Values;
using HostedPlugin::pluginDocument;
using HostedPlugin::settle;
using HostedPlugin::valuesOf;

TEST (HostedPlugin, StateRestoresValuesProgramAndNameInANewInstance)
{
    juce::MemoryBlock state;
    Values saved {};

    {
        auto plugin = HostedPlugin::create();
        ASSERT_NE (plugin, nullptr);

        plugin->setCurrentProgram (5);
        settle (*plugin);

        const auto& parameters = plugin->getParameters();
        // Each normalised value lands on a step. On a twelve-step range (0..11), 3/11 is step 3.
        // On 0..127, 31/127 is 31, and 1.0 is the top, 127. The ValueMidi checks below read back
        // exactly these numbers.
        parameters[P::modeSelect]->setValueNotifyingHost (3.0f / 11.0f);
        parameters[P::intensity]->setValueNotifyingHost (31.0f / 127.0f);
        parameters[P::stereoWidth]->setValueNotifyingHost (1.0f);
        settle (*plugin);

        // The state is taken while the first instance is still alive; only the blob outlives the
        // block.
        plugin->getStateInformation (state);
        plugin->releaseResources();
    }

    const auto document = pluginDocument (state);
    ASSERT_NE (document, nullptr);
    ASSERT_EQ (document->getTagName(), "ZK417EX9PRESET");
    const auto* program = document->getChildByName ("PROGRAM");
    ASSERT_NE (program, nullptr);
    EXPECT_EQ (program->getStringAttribute ("NAME"), "Needs service");
    EXPECT_EQ (program->getIntAttribute ("NUMBER"), 5);

    // What the plug-in held: program 5 with three values changed by the host.
    for (int i = 0; i < numParameters; ++i)
        saved[(size_t) i] = document->getChildElement (i + 1)->getIntAttribute ("ValueMidi");

    EXPECT_EQ (saved[P::modeSelect], 3);
    EXPECT_EQ (saved[P::intensity], 31);
    EXPECT_EQ (saved[P::stereoWidth], 127);
    // These two parameters were not touched by the host, so they must still hold program 5's own
    // values.
    EXPECT_EQ (saved[P::repeatRate], 32) << "rpt_rate of Needs service";
    EXPECT_EQ (saved[P::humFrequency], 1) << "hum_freq of Needs service";

    // A new instance starts on program 0, so the later check for 5 shows that the program number
    // came from the state.
    auto restored = HostedPlugin::create();
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->getCurrentProgram(), 0);

    restored->setStateInformation (state.getData(), (int) state.getSize());
    settle (*restored);

    EXPECT_EQ (valuesOf (*restored), saved);
    EXPECT_EQ (restored->getCurrentProgram(), 5);

    // The restored instance's state is saved again and compared with the first document, with
    // attribute order counting (false). A restore that lost or reordered anything would differ
    // here.
    juce::MemoryBlock again;
    restored->getStateInformation (again);
    const auto restoredDocument = pluginDocument (again);
    ASSERT_NE (restoredDocument, nullptr);
    EXPECT_TRUE (restoredDocument->isEquivalentTo (document.get(), false))
        << restoredDocument->toString().toStdString();
    restored->releaseResources();
}

// Text typed into a host's parameter field goes to the plug-in's edit
// controller, which turns it into the value that the host then sets. That
// value, and what the plug-in saves of it, must be a number in 0..1 that a
// new instance gives back; a number that no float holds keeps the value.
TEST (HostedPlugin, TypedTextGivesValuesInZeroToOneThatANewInstanceRestores)
{
    // Each case gives the text, then the ValueMidi expected for the knob and for the toggle. For
    // example, 0.25 × 127 = 31.75 is saved as 31 and turns the toggle off. "-3" ends both at 0.
    // The last three cases keep the 40 and 1 set before each case.
    const struct { const char* text; int knob; int toggle; } cases[] = {
        { "0.25", 31, 0 }, { "75%", 127, 1 }, { "-3", 0, 0 }, { "nan", 40, 1 }, { "1e40", 40, 1 }, { "-inf", 40, 1 },
    };

    auto plugin = HostedPlugin::create();
    auto restored = HostedPlugin::create();
    ASSERT_NE (plugin, nullptr);
    ASSERT_NE (restored, nullptr);

    for (const auto& c : cases)
    {
        auto& knob = *plugin->getParameters()[P::repeatRate];
        auto& toggle = *plugin->getParameters()[P::drySwitch];
        // Each case starts from 40 and on. 40 is neither end of the range, so a kept value can be
        // told apart from one clamped to 0 or 127.
        knob.setValueNotifyingHost (40.0f / 127.0f);
        toggle.setValueNotifyingHost (1.0f);
        settle (*plugin);

        for (auto* parameter : { &knob, &toggle })
        {
            // The conversion itself must already give 0..1, before the host passes the value on
            // with setValueNotifyingHost.
            const float value = parameter->getValueForText (c.text);
            EXPECT_TRUE (value >= 0.0f && value <= 1.0f) << c.text << " gave " << value;
            parameter->setValueNotifyingHost (value);
        }

        settle (*plugin);

        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        const auto document = pluginDocument (state);
        ASSERT_NE (document, nullptr) << c.text;

        // Pairs each parameter's index with the ValueMidi this case expects for it.
        for (const auto& [index, expected] : { std::pair { (int) P::repeatRate, c.knob }, std::pair { (int) P::drySwitch, c.toggle } })
        {
            const auto* element = document->getChildElement (index + 1);
            // ValueFloat is saved beside ValueMidi and must also stay in 0..1.
            const double valueFloat = element->getDoubleAttribute ("ValueFloat");
            EXPECT_TRUE (valueFloat >= 0.0 && valueFloat <= 1.0) << c.text << " saved " << element->toString();
            EXPECT_EQ (element->getIntAttribute ("ValueMidi"), expected) << c.text;
        }

        // One restoring instance serves every case, so each setStateInformation must replace the
        // previous case's values completely.
        restored->setStateInformation (state.getData(), (int) state.getSize());
        settle (*restored);
        const auto values = valuesOf (*restored);
        EXPECT_EQ (values[P::repeatRate], c.knob) << c.text;
        EXPECT_EQ (values[P::drySwitch], c.toggle) << c.text;
    }

    plugin->releaseResources();
    restored->releaseResources();
}

// Names stored as ISO 8859-1 bytes (a bank from elsewhere) and as UTF-8 (the
// editor's) reach the host's program list and its saved state as one text.
TEST (HostedPlugin, ProgramListAndStateShowAStoredNameAlike)
{
    // The default bank file: 128 records of 6,696 bytes, each beginning with
    // the magic "4LPW", the name at byte 8; no parameter slots, so every
    // program holds the defaults.
    const char* const names[] = { "Cr\xe8me br\xfbl\xe9" "e", "Cr\xc3\xa8me br\xc3\xbbl\xc3\xa9" "e" };
    // The bank holds 128 records of this size, written back to back; the magic sits at byte 0 and
    // the name at byte 8.
    constexpr size_t recordSize = 6696;
    std::string bank (128 * recordSize, '\0');

    // Programs 0 and 1 get the two encodings of the same name; every other record gets "Plain".
    for (size_t n = 0; n < 128; ++n)
    {
        std::memcpy (&bank[n * recordSize], "4LPW", 4);
        const auto* name = n < 2 ? names[n] : "Plain";
        // Only the name's bytes are copied, with no terminator. The rest of the record stays zero,
        // and that zero ends the name.
        std::memcpy (&bank[n * recordSize + 8], name, std::strlen (name));
    }

    // The bank is written before the instance is created, so the plug-in reads this file when it
    // loads.
    ScratchSettings::writeBytes (ScratchSettings::file ("ZK417_DefaultBank.ZK417Bank"), bank);

    auto plugin = HostedPlugin::create();
    ASSERT_NE (plugin, nullptr);
    // Both programs must show this one UTF-8 text, whichever encoding their record used.
    const auto shown = juce::String::fromUTF8 ("Cr\xc3\xa8me br\xc3\xbbl\xc3\xa9" "e");

    for (int number : { 0, 1 })
    {
        SCOPED_TRACE (number);
        EXPECT_EQ (plugin->getProgramName (number), shown);

        // Selecting the program is what puts its number and name into the saved state's PROGRAM
        // element.
        plugin->setCurrentProgram (number);
        settle (*plugin);
        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        const auto document = pluginDocument (state);
        ASSERT_NE (document, nullptr);
        const auto* program = document->getChildByName ("PROGRAM");
        ASSERT_NE (program, nullptr);
        EXPECT_EQ (program->getIntAttribute ("NUMBER"), number);
        EXPECT_EQ (program->getStringAttribute ("NAME"), shown);
    }

    plugin->releaseResources();
}
