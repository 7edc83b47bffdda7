/*
 * Tests how the processor turns incoming MIDI into parameter moves, learning and program changes,
 * and how it writes and reads its MIDI map file. The helpers at the top read and write map entries
 * directly through the atomic fields of processor.midiMap. They also build XML map documents from
 * raw strings, so the reader can be fed malformed text. The MidiInput tests drive handleMidiInput
 * and check parameter values, map entries, queued echoes, host notifications and the current
 * program. The MidiMapFile tests go through saveMidiMap and loadMidiMap on files in the fixture's
 * scratch folder.
 */
#include "GlobalSettings.h"
#include "MidiMap.h"
#include "ParameterIndex.h"
#include "PluginProcessor.h"
#include "../support/ProcessorTestSupport.h"
#include "../support/ScratchSettings.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ScratchSettings;
using ProcessorTestSupport::drainEchoes;

namespace P = ParameterIndex;

namespace
{
    // The int limits feed the overflow cases for scaling, number parsing and round trips.
    constexpr int intMax = std::numeric_limits<int>::max();
    constexpr int intMin = std::numeric_limits<int>::min();

    // A plain copy of one map entry, so tests can compare entries with == and gtest can print
    // them.
    struct Entry
    {
        int cc, channel, min, max;
        bool operator== (const Entry& other) const { return cc == other.cc && channel == other.channel && min == other.min && max == other.max; }
    };

    // gtest uses this to print an Entry as {cc, channel, min, max} when an EXPECT_EQ fails.
    std::ostream& operator<< (std::ostream& out, const Entry& e)
    {
        return out << "{" << e.cc << ", " << e.channel << ", " << e.min << ", " << e.max << "}";
    }

    // Loads the four atomic fields one after another, so the result is a consistent snapshot only
    // while no other thread writes the entry.
    Entry entryOf (const Zk417_ex9AudioProcessor& processor, int index)
    {
        const auto& e = processor.midiMap[(size_t) index];
        return { e.cc.load(), e.channel.load(), e.min.load(), e.max.load() };
    }

    // Stores straight into the atomics, so a test can set up a mapping without learning it or
    // loading a file.
    void setEntry (Zk417_ex9AudioProcessor& processor, int index, Entry entry)
    {
        auto& e = processor.midiMap[(size_t) index];
        e.cc = entry.cc;
        e.channel = entry.channel;
        e.min = entry.min;
        e.max = entry.max;
    }

    // Puts every parameter back to the entry a fresh processor starts with
    // (TheDefaultMapLivesFromOneProcessorToTheNext checks this): controller -1, meaning unmapped,
    // channel 0 and range 0..127.
    void resetMap (Zk417_ex9AudioProcessor& processor)
    {
        for (int i = 0; i < numParameters; ++i)
            setEntry (processor, i, { -1, 0, 0, 127 });
    }

    // The channel here is juce's 1-based channel, 1..16, as the processor would receive it.
    void sendController (Zk417_ex9AudioProcessor& processor, int channel, int controller, int value)
    {
        processor.handleMidiInput (juce::MidiMessage::controllerEvent (channel, controller, value));
    }

    // A value no program load gives: every applied value is some v / max.
    constexpr float marker = 0.9f;

    // Line endings are CRLF and the declaration matches the one the writer puts at the start of
    // its files; the root can be swapped to test how the reader matches it.
    std::string mapDocument (const std::string& body, const std::string& root = "ZK417MIDIMAP")
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<" + root + ">\r\n" + body + "</" + root + ">\r\n";
    }

    // Values go in as raw text, so cases can hand the reader signs, spaces, hex, exponents and
    // digits that overflow int.
    std::string param (const std::string& id, const std::string& cc, const std::string& channel,
                       const std::string& min, const std::string& max)
    {
        return "<PARAM ID=\"" + id + "\" CC=\"" + cc + "\" Channel=\"" + channel
                 + "\" Min=\"" + min + "\" Max=\"" + max + "\">x</PARAM>\r\n";
    }

    // Every processor reads and writes the default map, so each test starts
    // from an empty settings folder.
    using MidiInput = Fixture;
    using MidiMapFile = Fixture;
}

//==============================================================================
TEST_F (MidiInput, ControllerValueToParameterValue)
{
    // Each expected value is the scaled controller value over 127. For 0..100 with 50, 50·127/100
    // = 63.5 gives 63; the reversed 100..20 with 60 gives 64, which is 127 minus the 63 of the
    // forward range. Data outside the range clamps to its ends, so 0..100 with 120 gives 1.0.
    const struct { int min, max, data2; float expected; } cases[] = {
        { 0, 127, 0, 0.0f }, { 0, 127, 1, 1.0f / 127.0f }, { 0, 127, 64, 64.0f / 127.0f }, { 0, 127, 127, 1.0f },
        { 0, 100, 100, 1.0f }, { 0, 100, 50, 63.0f / 127.0f }, { 0, 100, 120, 1.0f },
        { 20, 100, 10, 0.0f }, { 20, 100, 20, 0.0f }, { 20, 100, 60, 63.0f / 127.0f }, { 20, 100, 100, 1.0f },
        { 100, 20, 100, 0.0f }, { 100, 20, 60, 64.0f / 127.0f }, { 100, 20, 20, 1.0f }, { 100, 20, 10, 1.0f },
        { 127, 0, 0, 1.0f }, { 127, 0, 127, 0.0f },
        { 0, 1, 0, 0.0f }, { 0, 1, 1, 1.0f },
        { -127, 127, 0, 63.0f / 127.0f },
    };

    Zk417_ex9AudioProcessor processor;

    for (const auto& c : cases)
    {
        // Channel 0 in an entry accepts every incoming channel, as ChannelFiltering shows.
        setEntry (processor, P::repeatRate, { 7, 0, c.min, c.max });
        // The marker is set first, so a message that did nothing leaves 0.9, which no case
        // expects.
        processor.parameters[P::repeatRate]->setValue (marker);
        sendController (processor, 1, 7, c.data2);
        // The comparison is exact, so the float result must equal the listed quotient bit for bit.
        EXPECT_EQ (processor.parameters[P::repeatRate]->getValue(), c.expected) << c.min << ".." << c.max << " <- " << c.data2;
    }

    // A data byte above 127 still lands inside the parameter.
    setEntry (processor, P::repeatRate, { 7, 0, 0, 127 });
    // A raw controller with data 200 is built here because controllerEvent takes only valid
    // values; the case expects the top of the range, as with other data past max.
    processor.handleMidiInput (juce::MidiMessage (0xB0, 7, 200));
    EXPECT_EQ (processor.parameters[P::repeatRate]->getValue(), 1.0f);
}

// The cases expect -1 when min equals max, meaning no value, and 0..127 otherwise. Data past
// either end clamps; for example 200..300 with 0 gives 0, and intMax - 1..intMax with 127 also
// gives 0 because 127 lies below min.
TEST (MidiMapScaling, AnyTwoIntsGiveAValueInRange)
{
    // A map file may hold any numbers; their difference must not overflow.
    const struct { int min, max, data2, expected; } cases[] = {
        { 5, 5, 64, -1 }, { intMin, intMin, 0, -1 }, { intMax, intMax, 127, -1 },
        { intMin, intMax, 0, 84 }, { intMin, intMax, 127, 84 },
        { intMax, intMin, 0, 43 },
        { intMin, 0, 127, 127 }, { 0, intMin, 127, 0 },
        { intMax - 1, intMax, 127, 0 }, { intMin, intMin + 1, 0, 127 },
        { 200, 300, 0, 0 }, { -300, -200, 127, 127 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (MidiMap::scaleControllerValue (c.min, c.max, c.data2), c.expected) << c.min << ".." << c.max << " <- " << c.data2;
}

TEST_F (MidiInput, ChannelFiltering)
{
    // Incoming messages arrive on channel 5. An entry on channel 0 or 5 moves; the neighbouring
    // channels, 16, the out-of-range 20 and -1 do not.
    const struct { int entryChannel; bool moves; } cases[] = {
        { 0, true }, { 5, true }, { 4, false }, { 6, false }, { 16, false }, { 20, false }, { -1, false },
    };

    Zk417_ex9AudioProcessor processor;

    for (const auto& c : cases)
    {
        setEntry (processor, P::repeatRate, { 7, c.entryChannel, 0, 127 });
        processor.parameters[P::repeatRate]->setValue (marker);
        // Value 127 drives the parameter to 1.0, which tells a move apart from the marker.
        sendController (processor, 5, 7, 127);
        EXPECT_EQ (processor.parameters[P::repeatRate]->getValue() == 1.0f, c.moves) << c.entryChannel;
    }
}

TEST_F (MidiInput, OnlyMatchingControllersMove)
{
    Zk417_ex9AudioProcessor processor;
    setEntry (processor, P::repeatRate, { 7, 0, 0, 127 });
    setEntry (processor, P::intensity, { 200, 0, 0, 127 }); // from a file; no message carries it
    processor.parameters[P::repeatRate]->setValue (marker);
    processor.parameters[P::intensity]->setValue (marker);
    // Setting a mapped parameter queues an echo, so the queue is cleared here; the final empty
    // check then sees only what the messages below cause.
    drainEchoes (processor);

    const uint8_t sysex[] = { 1, 2, 3 };
    // A controller status with only one data byte, for a message that is too short.
    const uint8_t shortController[] = { 0xB0, 7 };
    // None of these may move a parameter, change the program or queue an echo. They include
    // controller 8, controller 72 (200 masked to 7 bits, which is not the entry's 200), a note
    // with the same number 7, system messages and two messages that are too short.
    const juce::MidiMessage others[] = {
        juce::MidiMessage::controllerEvent (1, 8, 0),
        juce::MidiMessage::controllerEvent (1, 200 & 0x7F, 0),
        juce::MidiMessage::noteOn (1, 7, (uint8_t) 100),
        juce::MidiMessage::noteOff (1, 7),
        juce::MidiMessage::pitchWheel (1, 0),
        juce::MidiMessage::aftertouchChange (1, 7, 0),
        juce::MidiMessage::channelPressureChange (1, 0),
        juce::MidiMessage::createSysExMessage (sysex, 3),
        juce::MidiMessage (0xF8, 0.0), // clock
        juce::MidiMessage (0xB0, 0.0), // status byte alone
        juce::MidiMessage (shortController, 2),
    };

    for (const auto& message : others)
        processor.handleMidiInput (message);

    EXPECT_EQ (processor.parameters[P::repeatRate]->getValue(), marker);
    EXPECT_EQ (processor.parameters[P::intensity]->getValue(), marker);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_TRUE (drainEchoes (processor).empty());
}

TEST_F (MidiInput, TwoParametersOnOneControllerMoveInTableOrder)
{
    Zk417_ex9AudioProcessor processor;
    setEntry (processor, P::repeatRate, { 7, 0, 0, 127 });
    // A reversed range, so the same data byte gives a different value: 100 gives 127 - 100 = 27.
    setEntry (processor, P::intensity, { 7, 0, 127, 0 });
    drainEchoes (processor);

    sendController (processor, 1, 7, 100);
    EXPECT_EQ (processor.parameters[P::repeatRate]->getValue(), 100.0f / 127.0f);
    EXPECT_EQ (processor.parameters[P::intensity]->getValue(), 27.0f / 127.0f);

    // Each mapped parameter echoes to its controller, in table order.
    const auto echoes = drainEchoes (processor);
    // Each echo carries the parameter's new 0..127 value, and an entry on channel 0 echoes with
    // status 0xB0.
    ASSERT_EQ (echoes.size(), 2u);
    EXPECT_EQ (echoes[0], (std::array<uint8_t, 3> { 0xB0, 7, 100 }));
    EXPECT_EQ (echoes[1], (std::array<uint8_t, 3> { 0xB0, 7, 27 }));

    // An empty range on the first does not stop the second.
    setEntry (processor, P::repeatRate, { 7, 0, 50, 50 });
    processor.parameters[P::repeatRate]->setValue (marker);
    sendController (processor, 1, 7, 0);
    EXPECT_EQ (processor.parameters[P::repeatRate]->getValue(), marker);
    EXPECT_EQ (processor.parameters[P::intensity]->getValue(), 1.0f);
}

TEST_F (MidiInput, MovesReachTheHost)
{
    // Records each parameter-change callback so the test can count host notifications.
    struct Recorder : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { changes.push_back ({ index, value }); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        std::vector<std::pair<int, float>> changes;
    };

    Zk417_ex9AudioProcessor processor;
    Recorder recorder;
    // The recorder is declared after the processor, so it is destroyed first; it must be removed
    // at the end so the processor holds no pointer to a dead listener.
    processor.addListener (&recorder);
    setEntry (processor, P::intensity, { 7, 0, 0, 127 });

    sendController (processor, 1, 7, 32);
    // One controller move must give exactly one host notification, with the new normalised value.
    ASSERT_EQ (recorder.changes.size(), 1u);
    EXPECT_EQ (recorder.changes[0], (std::pair<int, float> { P::intensity, 32.0f / 127.0f }));
    processor.removeListener (&recorder);
}

TEST_F (MidiInput, LearningAndRelearning)
{
    Zk417_ex9AudioProcessor processor;
    // The entry starts unmapped but with range 20..100; learning must keep that range.
    setEntry (processor, P::treble, { -1, 0, 20, 100 });

    processor.midiLearnTarget = P::treble;
    // Learning takes the controller number and channel from the message and also applies its
    // value: 100 is the top of 20..100, so treble goes to 1.0.
    sendController (processor, 2, 74, 100);
    EXPECT_EQ (entryOf (processor, P::treble), (Entry { 74, 2, 20, 100 }));
    EXPECT_EQ (processor.parameters[P::treble]->getValue(), 1.0f);
    // The learn target stays set after a learn, so the next controller assigns again.
    EXPECT_EQ (processor.midiLearnTarget.load(), P::treble);

    // The next controller of any number assigns again, and the old one lets go.
    sendController (processor, 16, 11, 20);
    EXPECT_EQ (entryOf (processor, P::treble), (Entry { 11, 16, 20, 100 }));
    // Data 20 is the range's minimum, so the value goes to 0.
    EXPECT_EQ (processor.parameters[P::treble]->getValue(), 0.0f);
    sendController (processor, 2, 74, 100);
    EXPECT_EQ (entryOf (processor, P::treble), (Entry { 74, 2, 20, 100 }));

    // A target of -1 ends learning; the following controller matches nothing and leaves the entry
    // alone.
    processor.midiLearnTarget = -1;
    sendController (processor, 3, 12, 60);
    EXPECT_EQ (entryOf (processor, P::treble), (Entry { 74, 2, 20, 100 }));

    // Learning moves the learnt parameter, and only the entry of the target changes.
    processor.midiLearnTarget = P::repeatRate;
    // repeatRate learns controller 74 on channel 1 while treble keeps 74 on channel 2; treble's
    // entry must not change.
    sendController (processor, 1, 74, 64);
    EXPECT_EQ (entryOf (processor, P::repeatRate), (Entry { 74, 1, 0, 127 }));
    EXPECT_EQ (processor.parameters[P::repeatRate]->getValue(), 64.0f / 127.0f);
    EXPECT_EQ (entryOf (processor, P::treble), (Entry { 74, 2, 20, 100 }));

    // Targets that name no parameter change nothing.
    for (int target : { numParameters, 1000, intMax, -2, intMin })
    {
        // Out-of-range targets, both past the last parameter and below -1, including the int
        // limits.
        processor.midiLearnTarget = target;
        sendController (processor, 1, 99, 64);
    }

    // Any target that changed an entry would have left controller 99 on it.
    for (int i = 0; i < numParameters; ++i)
        EXPECT_NE (processor.midiMap[(size_t) i].cc.load(), 99) << i;
}

// While an EngineSlot::Exclusive is held, handleMidiInput must drop program changes, controller
// moves and learning alike.
TEST_F (MidiInput, ABusyEngineIgnoresEverything)
{
    Zk417_ex9AudioProcessor processor;
    // Program changes are enabled, so a program that stays at 0 can only be due to the busy
    // engine.
    processor.globalSettings[receiveProgramChangesSetting] = 1;
    setEntry (processor, P::repeatRate, { 7, 0, 0, 127 });
    processor.parameters[P::repeatRate]->setValue (marker);
    processor.midiLearnTarget = P::intensity;

    {
        // The exclusive hold lasts until the closing brace, which frees the engine again.
        EngineSlot::Exclusive rebuilding (processor.getEngineSlot());
        ASSERT_TRUE (processor.isEngineBusy());

        processor.handleMidiInput (juce::MidiMessage::programChange (1, 5));
        sendController (processor, 3, 7, 0);
    }

    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.parameters[P::repeatRate]->getValue(), marker);
    EXPECT_EQ (entryOf (processor, P::intensity), (Entry { -1, 0, 0, 127 }));

    // Once the engine is back, the same messages act.
    sendController (processor, 3, 7, 0);
    EXPECT_EQ (processor.parameters[P::repeatRate]->getValue(), 0.0f);
    EXPECT_EQ (entryOf (processor, P::intensity), (Entry { 7, 3, 0, 127 }));
}

TEST_F (MidiInput, ProgramChangesFollowTheSetting)
{
    // A setting of 0 ignores program changes; 1, 2 and -1 all accept them on any channel. Program
    // 0 counts as not applied because every new processor already starts there.
    const struct { int setting; int channel; int program; int expected; } cases[] = {
        { 0, 1, 5, 0 }, { 1, 1, 5, 5 }, { 1, 16, 5, 5 }, { 2, 1, 7, 7 }, { -1, 1, 7, 7 },
        { 1, 1, 0, 0 }, { 1, 1, 127, 127 },
    };

    for (const auto& c : cases)
    {
        // Each case uses a new processor, so the current program starts at 0.
        Zk417_ex9AudioProcessor processor;
        processor.globalSettings[receiveProgramChangesSetting] = c.setting;
        processor.parameters[P::repeatRate]->setValue (marker);

        processor.handleMidiInput (juce::MidiMessage::programChange (c.channel, c.program));

        EXPECT_EQ (processor.getCurrentProgram(), c.expected) << c.setting << " " << c.program;
        // Applying a program moves repeatRate away from the marker; this is how the test tells
        // whether anything was loaded.
        const bool applied = processor.parameters[P::repeatRate]->getValue() != marker;
        EXPECT_EQ (applied, c.expected != 0) << c.setting << " " << c.program;
    }

    // A change to the current number applies nothing.
    Zk417_ex9AudioProcessor processor;
    processor.globalSettings[receiveProgramChangesSetting] = 1;
    processor.handleMidiInput (juce::MidiMessage::programChange (1, 5));
    processor.parameters[P::repeatRate]->setValue (marker);
    processor.handleMidiInput (juce::MidiMessage::programChange (1, 5));
    EXPECT_EQ (processor.getCurrentProgram(), 5);
    EXPECT_EQ (processor.parameters[P::repeatRate]->getValue(), marker);
}

//==============================================================================
TEST_F (MidiMapFile, RoundTrips)
{
    // The entries include values outside MIDI ranges and the int limits, so a round trip also
    // shows that neither save nor load clamps.
    const Entry entries[] = {
        { -1, 0, 0, 127 }, { 0, 0, 0, 127 }, { 127, 16, 127, 0 }, { 74, 2, 20, 100 },
        { 200, 20, -5, 300 }, { intMin, intMax, intMax, intMin }, { 7, -1, 50, 50 },
    };

    Zk417_ex9AudioProcessor processor;
    const auto path = file ("Saved.xml").getFullPathName();

    // The entries repeat by index modulo their count, so every parameter gets one.
    for (int i = 0; i < numParameters; ++i)
        setEntry (processor, i, entries[(size_t) i % std::size (entries)]);

    processor.saveMidiMap (path);
    // The map is reset before loading, so the checked values can only come from the file.
    resetMap (processor);
    ASSERT_TRUE (processor.loadMidiMap (path));

    for (int i = 0; i < numParameters; ++i)
        EXPECT_EQ (entryOf (processor, i), entries[(size_t) i % std::size (entries)]) << i;
}

TEST_F (MidiMapFile, WrittenMapListsAllParametersWithTheirNames)
{
    Zk417_ex9AudioProcessor processor;
    setEntry (processor, P::treble, { 74, 2, 20, 100 });
    const auto target = file ("Map.xml");
    processor.saveMidiMap (target.getFullPathName());

    const auto text = readBytes (target);
    // rfind with position 0 is a starts-with test on the raw bytes.
    EXPECT_EQ (text.rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n", 0), 0u);

    auto root = juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size()));
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "ZK417MIDIMAP");
    // There is one child per parameter in index order; child P::treble is read as treble below.
    ASSERT_EQ (root->getNumChildElements(), numParameters);

    const char* attributeNames[] = { "ID", "CC", "Channel", "Min", "Max" };

    for (int i = 0; i < numParameters; ++i)
    {
        const auto* element = root->getChildElement (i);
        EXPECT_EQ (element->getTagName(), "PARAM");
        // Each element has exactly the five attributes, in the order ID, CC, Channel, Min, Max.
        ASSERT_EQ (element->getNumAttributes(), 5);

        for (int a = 0; a < 5; ++a)
            EXPECT_EQ (element->getAttributeName (a), attributeNames[a]) << i;

        EXPECT_EQ (element->getStringAttribute ("ID"), parameterDescriptors[i].id);
        // The element's text is the parameter's name and its ID attribute is the descriptor id.
        EXPECT_EQ (element->getAllSubText(), parameterDescriptors[i].name);
    }

    const auto* treble = root->getChildElement (P::treble);
    EXPECT_EQ (treble->getStringAttribute ("CC"), "74");
    EXPECT_EQ (treble->getStringAttribute ("Channel"), "2");
    EXPECT_EQ (treble->getStringAttribute ("Min"), "20");
    EXPECT_EQ (treble->getStringAttribute ("Max"), "100");
    // Parameter 0 is unmapped, so its CC is written as -1.
    EXPECT_EQ (root->getChildElement (0)->getStringAttribute ("CC"), "-1");

    // An empty path writes nothing.
    const auto filesBefore = childNames();
    // An empty path must leave the folder's list of names unchanged.
    processor.saveMidiMap ({});
    EXPECT_EQ (childNames(), filesBefore);
}

TEST_F (MidiMapFile, ReadingFiles)
{
    // Distinct values, so any change to either entry shows.
    const Entry untouched { 33, 3, 3, 33 };
    const Entry marked { 44, 4, 4, 44 };
    const std::string good = param ("rpt_rate", "74", "2", "20", "100");

    // The cases expect these rules. The root and element names match in any case; attribute names
    // and the ID value must match exactly. An element with no matching ID is skipped, but the file
    // is still accepted. A missing attribute reads as 0, and a later element overwrites an earlier
    // one. Numbers are read like atoi and clamp to the int limits. A file around 70000 bytes is
    // refused while one around 60000 is read.
    const struct { const char* name; std::string content; bool accepted; Entry entry; } cases[] = {
        { "one entry",               mapDocument (good),                                  true,  { 74, 2, 20, 100 } },
        { "root in lower case",      mapDocument (good, "zk417midimap"),                  true,  { 74, 2, 20, 100 } },
        { "root in mixed case",      mapDocument (good, "Zk417MidiMap"),                  true,  { 74, 2, 20, 100 } },
        { "other root",              mapDocument (good, "ZK417SETTINGS"),                 false, marked },
        { "element in lower case",   mapDocument ("<param ID=\"rpt_rate\" CC=\"9\"/>"), true,  { 9, 0, 0, 0 } },
        { "CC in lower case",        mapDocument ("<PARAM ID=\"rpt_rate\" cc=\"9\" Channel=\"1\" Min=\"0\" Max=\"127\"/>"), true, { 0, 1, 0, 127 } },
        { "ID in lower case",        mapDocument ("<PARAM id=\"rpt_rate\" CC=\"9\"/>"), true,  marked },
        { "id value in upper case",  mapDocument (param ("RPT_RATE", "9", "0", "0", "127")), true, marked },
        { "unknown and missing ids", mapDocument (param ("sync_div", "9", "0", "0", "127") + "<PARAM CC=\"9\"/>"), true, marked },
        { "attributes missing",      mapDocument ("<PARAM ID=\"rpt_rate\"/>"),          true,  { 0, 0, 0, 0 } },
        { "other elements",          mapDocument ("<SETTING ID=\"rpt_rate\" CC=\"9\"/>"), true, marked },
        { "later element wins",      mapDocument (param ("rpt_rate", "1", "1", "1", "1") + good), true, { 74, 2, 20, 100 } },
        { "atoi",                    mapDocument (param ("rpt_rate", " +12abc", "\t-3", "1e3", "0x7F")), true, { 12, -3, 1, 0 } },
        { "atoi: no digits",         mapDocument (param ("rpt_rate", "seven", "-", "", " ")), true, { 0, 0, 0, 0 } },
        { "atoi: overflow",          mapDocument (param ("rpt_rate", "99999999999", "-99999999999", "2147483648", "-2147483648")), true, { intMax, intMin, intMax, intMin } },
        { "out of range kept",       mapDocument (param ("rpt_rate", "300", "20", "-500", "900")), true, { 300, 20, -500, 900 } },
        { "empty file",              "",                                                  false, marked },
        { "truncated file",          mapDocument (good).substr (0, 60),                   false, marked },
        { "binary garbage",          std::string ("\x00\x01\xfe<ZK417MIDIMAP>\xff\x80", 19), false, marked },
        { "too large",               mapDocument (good + std::string (70000, '\n')),     false, marked },
        { "large but within limits", mapDocument (good + "<!--" + std::string (60000, 'x') + "-->"), true, { 74, 2, 20, 100 } },
    };

    Zk417_ex9AudioProcessor processor;
    const auto target = file ("Map.xml");

    for (const auto& c : cases)
    {
        writeBytes (target, c.content);
        resetMap (processor);
        // repeatRate is the only parameter any case names, so intensity must stay untouched in
        // every case.
        setEntry (processor, P::repeatRate, marked);
        setEntry (processor, P::intensity, untouched);

        EXPECT_EQ (processor.loadMidiMap (target.getFullPathName()), c.accepted) << c.name;
        EXPECT_EQ (entryOf (processor, P::repeatRate), c.entry) << c.name;
        // A refused file must leave repeatRate marked too, as the accepted flag and entry columns
        // pair up.
        EXPECT_EQ (entryOf (processor, P::intensity), untouched) << c.name;
    }

    // No file, no path, a folder: rejected, nothing changes.
    setEntry (processor, P::repeatRate, marked);
    target.deleteFile();
    EXPECT_FALSE (processor.loadMidiMap (target.getFullPathName()));
    EXPECT_FALSE (processor.loadMidiMap ({}));
    // Recreating the path as a folder tests a path that exists but is not a file.
    target.createDirectory();
    EXPECT_FALSE (processor.loadMidiMap (target.getFullPathName()));
    EXPECT_EQ (entryOf (processor, P::repeatRate), marked);
}

TEST_F (MidiMapFile, ValuesStoredAsReadStayHarmless)
{
    Zk417_ex9AudioProcessor processor;
    const auto target = file ("Map.xml");
    // The entries read from this file have controller 200, channel 20, the full int range, and a
    // negative controller.
    writeBytes (target, mapDocument (param ("rpt_rate", "200", "20", "-2147483648", "2147483647")
                                      + param ("intensity", "7", "20", "0", "127")
                                      + param ("echo_vol", "-5", "0", "0", "127")));
    ASSERT_TRUE (processor.loadMidiMap (target.getFullPathName()));
    // Clears anything queued before the checks, so the echo count below is exact.
    drainEchoes (processor);

    // The echo masks the controller and sends channel 20 on channel 16.
    processor.parameters[P::repeatRate]->setValue (1.0f);
    const auto echoes = drainEchoes (processor);
    ASSERT_EQ (echoes.size(), 1u);
    // Channel 20 goes out as status 0xBF, the last channel, and the controller is masked to 7
    // bits.
    EXPECT_EQ (echoes[0], (std::array<uint8_t, 3> { 0xBF, 200 & 0x7F, 127 }));

    // No incoming channel is 20, and controller 200 & 0x7F is not 200.
    processor.parameters[P::intensity]->setValue (marker);
    // No incoming message has channel 20, so intensity cannot move, and controller 72 does not
    // equal repeatRate's stored 200.
    sendController (processor, 16, 7, 0);
    sendController (processor, 4, 200 & 0x7F, 0);
    EXPECT_EQ (processor.parameters[P::intensity]->getValue(), marker);
    EXPECT_EQ (processor.parameters[P::repeatRate]->getValue(), 1.0f);

    // A negative controller is no mapping: no echo.
    drainEchoes (processor);
    processor.parameters[P::echoVolume]->setValue (0.5f);
    // A negative controller means unmapped, so moving echoVolume queues nothing.
    EXPECT_TRUE (drainEchoes (processor).empty());
}

TEST_F (MidiMapFile, AFailedWriteLeavesThePreviousFileWhole)
{
    Zk417_ex9AudioProcessor processor;
    const auto target = file ("MidiMap.xml");
    const auto path = target.getFullPathName();
    setEntry (processor, P::repeatRate, { 74, 2, 20, 100 });
    processor.saveMidiMap (path);
    const auto good = readBytes (target);
    // The file must be large enough that half its size cuts the second save partway through.
    ASSERT_GT (good.size(), 2000u);
    const auto filesBefore = childNames();
    setEntry (processor, P::repeatRate, { 1, 1, 1, 1 });

    {
        // Writes in this scope are capped at half the good file's size, so the second save cannot
        // finish.
        ShortWrites fullDisk ((rlim_t) good.size() / 2);
        processor.saveMidiMap (path);
    }

    // A save that fails must leave the earlier file byte for byte.
    EXPECT_EQ (readBytes (target), good);

    if (canTestReadOnlyFolders())
    {
        folder().setReadOnly (true);
        processor.saveMidiMap (path);
        folder().setReadOnly (false);
        EXPECT_EQ (readBytes (target), good);
    }

    // Unchanged folder names mean no partial or temporary file was left behind.
    EXPECT_EQ (childNames(), filesBefore);
    ASSERT_TRUE (processor.loadMidiMap (path));
    // The reload gives the first saved entry, not { 1, 1, 1, 1 }, so neither failed save replaced
    // the file.
    EXPECT_EQ (entryOf (processor, P::repeatRate), (Entry { 74, 2, 20, 100 }));

    // A folder where the file should be.
    target.deleteFile();
    // A folder with a file inside now sits at the target path; the save must not remove or replace
    // it.
    target.getChildFile ("keep").create();
    processor.saveMidiMap (path);
    EXPECT_TRUE (target.getChildFile ("keep").existsAsFile());
    EXPECT_EQ (childNames(), filesBefore);
}

TEST_F (MidiMapFile, SavingCreatesMissingFolders)
{
    Zk417_ex9AudioProcessor processor;
    // Folders a and b do not exist yet; the save has to create them.
    const auto target = folder().getChildFile ("a/b/Map.xml");
    setEntry (processor, P::repeatRate, { 74, 2, 20, 100 });
    processor.saveMidiMap (target.getFullPathName());

    resetMap (processor);
    ASSERT_TRUE (processor.loadMidiMap (target.getFullPathName()));
    EXPECT_EQ (entryOf (processor, P::repeatRate), (Entry { 74, 2, 20, 100 }));
}

TEST_F (MidiMapFile, TheDefaultMapLivesFromOneProcessorToTheNext)
{
    {
        Zk417_ex9AudioProcessor first;
        // The default map path is the settings folder followed by MidiMap.xml.
        EXPECT_EQ (first.midiMapPath, first.settingsFolder + "MidiMap.xml");

        for (int i = 0; i < numParameters; ++i)
            EXPECT_EQ (entryOf (first, i), (Entry { -1, 0, 0, 127 })) << i;

        first.midiLearnTarget = P::treble;
        // Learning on the first processor keeps the default range 0..127, which is the entry the
        // next processor reads back.
        sendController (first, 2, 74, 64);
        first.midiLearnTarget = -1;
    }

    Zk417_ex9AudioProcessor next;
    // By the time the first processor is gone, the learnt entry is in the default file, and the
    // next one reads it on construction.
    EXPECT_EQ (entryOf (next, P::treble), (Entry { 74, 2, 0, 127 }));
    EXPECT_EQ (entryOf (next, P::bass), (Entry { -1, 0, 0, 127 }));
}

TEST_F (MidiMapFile, ConstructionQueuesTheMappedControllersForProgramZero)
{
    // The default map is written before construction, so the new processor loads it and queues the
    // mapped controller.
    writeBytes (file ("MidiMap.xml"), mapDocument (param ("rpt_rate", "20", "3", "0", "127")));

    Zk417_ex9AudioProcessor processor;
    // prepareToPlay must come before processBlock.
    processor.prepareToPlay (44100.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    // Every message of the block is the mapped controller, at position 0, and
    // the last carries program 0's value of the parameter.
    std::vector<std::array<uint8_t, 3>> messages;

    for (const auto metadata : midi)
    {
        EXPECT_EQ (metadata.samplePosition, 0);
        ASSERT_EQ (metadata.numBytes, 3);
        messages.push_back ({ metadata.data[0], metadata.data[1], metadata.data[2] });
    }

    ASSERT_FALSE (messages.empty());

    for (const auto& m : messages)
    {
        // Entry channel 3 goes out as status 0xB2, on controller 20.
        EXPECT_EQ (m[0], 0xB2);
        EXPECT_EQ (m[1], 20);
    }

    // The last queued message carries program 0's value of repeatRate, as its integer value.
    EXPECT_EQ (messages.back()[2], processor.parameters[P::repeatRate]->getIntegerValue());

    midi.clear();
    processor.processBlock (buffer, midi);
    // The queue emptied on the first block, so a second block adds nothing.
    EXPECT_TRUE (midi.isEmpty());
}
