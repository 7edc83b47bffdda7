/*
 * Drives the processor as a host would: preparing at many device rates, running blocks, mapping
 * parameters to MIDI controllers, picking programs and reading program names. What the audio
 * engine received shows in two places, the controller echoes drained by drainEchoes and the
 * engine's own parameter values read through the engine slot. prepareToPlay derives a base engine
 * rate and a divider and replaces the engine only when the base changes, echoing to mapped
 * controllers what the engine missed. Program picks set every value before any report reaches the
 * host listeners that HostReports records.
 */
#include "ParameterIndex.h"
#include "PluginProcessor.h"
#include "../support/FixedTempoPlayHead.h"
#include "../support/ProcessorTestSupport.h"
#include "../support/ProgramRecordsProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

using ProcessorTestSupport::drainEchoes;
using ProcessorTestSupport::HostReports;
using ProcessorTestSupport::normalisedValues;

namespace P = ParameterIndex;

namespace
{
    // Counts audioProcessorChanged calls only; parameter-change callbacks are ignored.
    struct ChangeCounter : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { ++changes; }
        int changes = 0;
    };

    // The engine's address while the slot is in use, or nullptr; comparing addresses across
    // prepares shows whether the engine was replaced.
    TapeEchoDsp* currentEngine (Zk417_ex9AudioProcessor& processor)
    {
        auto use = processor.getEngineSlot().use();
        return use ? &*use : nullptr;
    }
}

TEST (Processor, WhatAHostSees)
{
    Zk417_ex9AudioProcessor processor;

    EXPECT_EQ (processor.getName(), "ZK-417 Ex9");
    EXPECT_EQ (processor.getNumPrograms(), 128);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_TRUE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getTailLengthSeconds(), std::numeric_limits<double>::infinity()) << "repeats may never end";
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);

    // getParameters must list the very objects in parameters, in table order, each knowing its
    // index, so JUCE's index-based calls and the table agree.
    const auto& list = processor.getParameters();
    ASSERT_EQ (list.size(), numParameters);

    for (int i = 0; i < numParameters; ++i)
    {
        EXPECT_EQ (list[i], processor.parameters[(size_t) i]);
        EXPECT_EQ (list[i]->getParameterIndex(), i);
        EXPECT_EQ (list[i]->getName (100), parameterDescriptors[i].name);
    }

    EXPECT_FALSE (processor.isEngineBusy());
    EXPECT_TRUE (processor.settingsFolder.endsWith ("/Vardelo/ZK-417 Ex9/"));
}

TEST (Processor, BaseRateAndDividerForEveryDeviceRate)
{
    // Exact multiples 1, 2, 4 and 8 of 44100 or 48000 pick that base with divider factor − 1
    // (96000 = 2 × 48000 → 1); any other rate falls back to base 44100, with divider 0 at or above
    // it and -1 below it (32000, 22050).
    const struct { double rate; float base; int divider; } cases[] = {
        { 44100, 44100, 0 }, { 48000, 48000, 0 }, { 88200, 44100, 1 }, { 96000, 48000, 1 },
        { 176400, 44100, 3 }, { 192000, 48000, 3 }, { 352800, 44100, 7 }, { 384000, 48000, 7 },
        { 32000, 44100, -1 }, { 22050, 44100, -1 }, { 50000, 44100, 0 }, { 47999, 44100, 0 },
    };

    for (const auto& c : cases)
    {
        Zk417_ex9AudioProcessor processor;
        processor.prepareToPlay (c.rate, 512);
        EXPECT_EQ (processor.engineSampleRate, c.base) << c.rate;
        EXPECT_EQ (processor.rateDivider.load(), c.divider) << c.rate;
        // A prepare must leave the engine slot free when it returns.
        EXPECT_FALSE (processor.isEngineBusy()) << c.rate;
    }
}

TEST (Processor, EngineIsRebuiltOnlyWhenTheBaseRateChanges)
{
    Zk417_ex9AudioProcessor processor;
    // Mappings exist before the first prepare so the later rebuild has two controllers to echo;
    // the first prepare's echoes are drained below.
    processor.midiMap[P::intensity].cc = 20;
    processor.midiMap[P::stereoWidth].cc = 21;
    processor.prepareToPlay (44100, 512);
    auto* first = currentEngine (processor);
    drainEchoes (processor);

    FixedTempoPlayHead playHead;
    processor.setPlayHead (&playHead);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    buffer.clear();
    // A block reads the tempo from the play head into lastHostBpm.
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.lastHostBpm.load(), 120.0);

    // 96000 has base 48000, unlike 44100, so a new engine replaces the old and the tempo reads 0
    // until the next block.
    processor.prepareToPlay (96000, 256);
    auto* second = currentEngine (processor);
    EXPECT_NE (second, first);
    EXPECT_EQ (processor.engineSampleRate, 48000.0f);
    EXPECT_EQ (processor.lastHostBpm.load(), 0.0);

    const auto echoes = drainEchoes (processor);
    // A rebuild echoes every mapped parameter in table order with its current value: intensity at
    // 64, stereo width at 0.
    ASSERT_EQ (echoes.size(), 2u);
    EXPECT_EQ (echoes[0][1], 20);
    EXPECT_EQ (echoes[0][2], 64);
    EXPECT_EQ (echoes[1][1], 21);
    EXPECT_EQ (echoes[1][2], 0);

    buffer.clear();
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.lastHostBpm.load(), 120.0);

    // 48000 has the same base as 96000, so the engine is kept and, with nothing missed, nothing is
    // echoed.
    processor.prepareToPlay (48000, 1024);
    EXPECT_EQ (currentEngine (processor), second);
    EXPECT_TRUE (drainEchoes (processor).empty());

    // releaseResources keeps the engine; only a change of base replaces it.
    processor.releaseResources();
    EXPECT_EQ (currentEngine (processor), second);
    EXPECT_FALSE (processor.isEngineBusy());
    // The play head is a local, so the processor must not keep pointing at it after the test.
    processor.setPlayHead (nullptr);
}

// A change that meets a busy engine (inside a prepare or a release) is
// dropped on its way; every kind of prepare must end with the engine holding
// the parameters' current values, echoing only what it missed.
TEST (Processor, EveryPrepareHandsTheEngineTheChangesItMissed)
{
    Zk417_ex9AudioProcessor processor;
    processor.prepareToPlay (48000, 512);
    processor.midiMap[P::intensity].cc = 20;
    processor.midiMap[P::stereoWidth].cc = 21;
    drainEchoes (processor);

    const auto engineValue = [&processor] (int index)
    {
        auto dsp = processor.getEngineSlot().use();
        return dsp ? dsp->getParameter (index) : -1;
    };

    // Same base at another factor, the same rate again, a new base, and a
    // release in between.
    const double rates[] = { 96000, 96000, 44100, 88200, 88200 };
    // Steps 10, 20, 30, 40, 50, one per rate, so each round sets a value the engine has not seen.
    int value = 10;

    for (double rate : rates)
    {
        {
            // Holding the slot exclusively makes the engine busy, so this change cannot reach it
            // and is dropped.
            EngineSlot::Exclusive busy (processor.getEngineSlot());
            processor.parameters[P::intensity]->setValue ((float) value / 127.0f);
        }

        ASSERT_NE (engineValue (P::intensity), value) << "the change was dropped";

        // The fifth round (value 50, at 88200) also releases before preparing, covering a prepare
        // that follows a release.
        if (value == 50)
            processor.releaseResources();

        processor.prepareToPlay (rate, 512);
        EXPECT_EQ (engineValue (P::intensity), value) << rate;

        // Not just the dropped value: every engine parameter must equal its parameter's integer
        // after each prepare.
        for (int i = 0; i < numParameters; ++i)
            EXPECT_EQ (engineValue (i), processor.parameters[(size_t) i]->getIntegerValue()) << rate << " " << i;

        // A rebuild echoes every mapped parameter; the other prepares only the missed one.
        const auto echoes = drainEchoes (processor);
        // Only 44100 changes the base, since the rounds before it run at base 48000, so only it
        // rebuilds and echoes both controllers; 0xB0 is the status a default channel gives.
        const auto expected = rate == 44100 ? std::vector<std::array<uint8_t, 3>> { { 0xB0, 20, (uint8_t) value }, { 0xB0, 21, 0 } }
                                            : std::vector<std::array<uint8_t, 3>> { { 0xB0, 20, (uint8_t) value } };
        EXPECT_EQ (echoes, expected) << rate;

        value += 10;
    }
}

TEST (Processor, ControllerEchoBytes)
{
    // Status is 0xB0 plus channel − 1 with the channel held to 1..16: 3 → 0xB2, 16 and 20 → 0xBF,
    // 0 and -4 → 0xB0. The data byte is the parameter's integer: 1.0 gives 127 for a knob, 1 for a
    // switch, 11 for the mode selector, and 64/127 gives 64.
    const struct { int index; int channel; float value; uint8_t status; uint8_t data; } cases[] = {
        { P::repeatRate, 0, 1.0f, 0xB0, 127 },
        { P::repeatRate, 3, 64.0f / 127.0f, 0xB2, 64 },
        { P::repeatRate, 16, 0.0f, 0xBF, 0 },
        { P::repeatRate, 20, 0.0f, 0xBF, 0 },
        { P::repeatRate, -4, 0.0f, 0xB0, 0 },
        { P::drySwitch, 0, 1.0f, 0xB0, 1 },
        { P::drySwitch, 0, 0.0f, 0xB0, 0 },
        { P::modeSelect, 0, 1.0f, 0xB0, 11 },
    };

    for (const auto& c : cases)
    {
        Zk417_ex9AudioProcessor processor;
        // Clears what construction queued before the mapping is made.
        drainEchoes (processor);
        processor.midiMap[(size_t) c.index].cc = 64;
        processor.midiMap[(size_t) c.index].channel = c.channel;
        processor.parameters[(size_t) c.index]->setValue (c.value);

        const auto echoes = drainEchoes (processor);
        ASSERT_EQ (echoes.size(), 1u);
        EXPECT_EQ (echoes[0][0], c.status) << c.index << " " << c.channel;
        EXPECT_EQ (echoes[0][1], 64);
        EXPECT_EQ (echoes[0][2], c.data);
    }
}

TEST (Processor, ValuesOutsideTheRangeAndBadIndicesNeverReachTheEngine)
{
    Zk417_ex9AudioProcessor processor;
    drainEchoes (processor);
    processor.midiMap[P::inputLeft].cc = 1;

    // Values outside 0..127 and indices outside 0..numParameters − 1 are refused before anything
    // is queued.
    for (int value : { 128, -1, 1000, std::numeric_limits<int>::min() })
        processor.sendParameterToEngine (P::inputLeft, value);

    processor.sendParameterToEngine (-1, 5);
    processor.sendParameterToEngine (numParameters, 5);
    EXPECT_TRUE (drainEchoes (processor).empty());

    // A valid call on the same mapping still queues, so the empty queue above came from refusal
    // and not from a broken mapping.
    processor.sendParameterToEngine (P::inputLeft, 127);
    EXPECT_EQ (drainEchoes (processor).size(), 1u);
}

TEST (Processor, UnmappedParametersQueueNothing)
{
    Zk417_ex9AudioProcessor processor;
    drainEchoes (processor);
    // echo_vol has no controller mapped, so its change queues nothing.
    processor.parameters[P::echoVolume]->setValue (0.3f);
    EXPECT_TRUE (drainEchoes (processor).empty());
}

TEST (Processor, SetCurrentProgramToTheCurrentNumberDoesNothing)
{
    Zk417_ex9AudioProcessor processor;
    ChangeCounter counter;
    processor.addListener (&counter);
    // An edit that reloading program 0 would undo.
    processor.parameters[P::intensity]->setValue (0.9f);

    // Picking the current number neither reloads (the edit stays) nor notifies listeners.
    processor.setCurrentProgram (0);
    EXPECT_EQ (counter.changes, 0);
    EXPECT_FLOAT_EQ (processor.parameters[P::intensity]->getValue(), 0.9f);

    // A different number notifies once.
    processor.setCurrentProgram (3);
    EXPECT_EQ (counter.changes, 1);
    EXPECT_EQ (processor.getCurrentProgram(), 3);
    processor.removeListener (&counter);
}

TEST (Processor, ProgramChangesShortlyAfterAStateRestoreKeepTheValues)
{
    // A pick 150 ms after a state restore changes the number but keeps the restored values; one
    // 250 ms after it loads the program.
    const struct { juce::int64 ageMs; bool loads; } cases[] = { { 150, false }, { 250, true } };

    for (const auto& c : cases)
    {
        Zk417_ex9AudioProcessor processor;
        ChangeCounter counter;
        processor.addListener (&counter);
        processor.parameters[P::intensity]->setValue (0.9f);
        // Backdates the last restore instead of waiting; the processor compares it with the
        // current time.
        processor.lastStateRestoreMs = juce::Time::currentTimeMillis() - c.ageMs;

        processor.setCurrentProgram (9);

        EXPECT_EQ (processor.getCurrentProgram(), 9);
        EXPECT_EQ (counter.changes, 1);
        // The test relies on program 9 holding intensity at its default, so a load shows as a
        // change from 0.9.
        const float expected = c.loads ? processor.parameters[P::intensity]->getDefaultValue() : 0.9f;
        EXPECT_FLOAT_EQ (processor.parameters[P::intensity]->getValue(), expected) << c.ageMs;
        processor.removeListener (&counter);
    }
}

// A program pick, by the host or by a MIDI program change, sets every value
// first; then each parameter whose value changed is reported once, with its
// final value, in table order; then the program change itself. Values that
// only passed through (the defaults a load started from) reached hosts, which
// sent some of them back over the program's own.
TEST (Processor, AProgramPickReportsEachChangedParameterOnceWithItsFinalValueThenTheProgram)
{
    // The same checks run for a host pick and for a MIDI program change handled in processBlock,
    // which needs receiveProgramChangesSetting on.
    const struct { const char* how; bool midi; } cases[] = { { "host", false }, { "MIDI program change", true } };

    for (const auto& c : cases)
    {
        Zk417_ex9AudioProcessor processor;
        processor.prepareToPlay (44100.0, 64);
        processor.globalSettings[receiveProgramChangesSetting] = 1;
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        buffer.clear();
        HostReports host (processor);
        int interimReports = 0;

        for (int program : { 1, 5, 3, 9, 2, 0 })
        {
            const auto what = juce::String (c.how) + ", program " + juce::String (program);

            // An edit that no program holds: the pick must report it undone.
            processor.parameters[P::humLevel]->setValue (0.9f);
            const auto before = normalisedValues (processor);
            host.reports.clear();

            if (c.midi)
            {
                // Program change on channel 1 at sample 0, applied by the next processBlock.
                midi.addEvent (juce::MidiMessage::programChange (1, program), 0);
                processor.processBlock (buffer, midi);
                midi.clear();
            }
            else
            {
                processor.setCurrentProgram (program);
            }

            const auto after = normalisedValues (processor);
            ASSERT_EQ (processor.getCurrentProgram(), program) << what;
            ASSERT_FALSE (host.reports.empty()) << what;
            EXPECT_NE (before[P::humLevel], after[P::humLevel]) << what;

            // reported counts reports per parameter and changed marks parameters whose value
            // moved, so equal arrays mean one report per changed parameter and none for the rest.
            std::array<int, numParameters> reported {}, changed {};
            int reportedEarly = 0, outOfOrder = 0, lastIndex = -1;

            for (const auto& report : host.reports)
            {
                // The program report is checked on its own below.
                if (report.index == HostReports::programReport)
                    continue;

                ++reported[(size_t) report.index];
                // A report whose value is not the final one is an interim report; these are summed
                // over all picks and must total 0.
                interimReports += report.value != after[(size_t) report.index] ? 1 : 0;
                // held is every normalised value at the moment of the report, so any difference
                // from after means a report came before all values were set.
                reportedEarly += report.held != after ? 1 : 0;
                // Indices must strictly rise through the reports, which rules out both wrong order
                // and repeats.
                outOfOrder += report.index <= lastIndex ? 1 : 0;
                lastIndex = report.index;
            }

            for (size_t i = 0; i < changed.size(); ++i)
                changed[i] = before[i] != after[i] ? 1 : 0;

            EXPECT_EQ (reported, changed) << what << ": each changed parameter once, no other";
            EXPECT_EQ (reportedEarly, 0) << what << ": reports made before every value was set";
            EXPECT_EQ (outOfOrder, 0) << what << ": reports out of table order";

            // Exactly one program report, last, carrying the picked number and seeing every value
            // already final.
            const auto& last = host.reports.back();
            EXPECT_EQ (last.index, HostReports::programReport) << what << ": the program is reported last";
            EXPECT_EQ (last.program, program) << what;
            EXPECT_EQ (last.held, after) << what;
            EXPECT_EQ (std::count_if (host.reports.begin(), host.reports.end(),
                                      [] (const auto& r) { return r.index == HostReports::programReport; }), 1) << what;

            // The engine holds the program's values, as before.
            auto* dsp = currentEngine (processor);
            ASSERT_NE (dsp, nullptr);

            for (int i = 0; i < numParameters; ++i)
                EXPECT_EQ (dsp->getParameter (i), processor.parameters[(size_t) i]->getIntegerValue()) << what << ", parameter " << i;
        }

        EXPECT_EQ (interimReports, 0) << c.how;
    }
}

TEST (Processor, ProgramNumbersOutsideTheBankAreIgnored)
{
    Zk417_ex9AudioProcessor processor;

    // Numbers outside 0..127 change nothing: getProgramName gives an empty string, and
    // changeProgramName must accept them without writing.
    for (int index : { -1, 128, 100000 })
    {
        processor.setCurrentProgram (index);
        EXPECT_EQ (processor.getCurrentProgram(), 0);
        EXPECT_EQ (processor.getProgramName (index), "");
        processor.changeProgramName (index, "x");
    }

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    EXPECT_EQ (processor.getParameter (-1), 0.0f);
    EXPECT_EQ (processor.getParameter (numParameters), 0.0f);
    EXPECT_EQ (processor.getParameter (P::dryLevel), 1.0f);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

TEST (Processor, TheHostSeesProgramNamesAsTheProgramListShowsThem)
{
    Zk417_ex9AudioProcessor processor;
    // The probe reaches the processor's stored records, which other code cannot touch.
    const ProgramRecordsProbe records (processor);

    // A 200-character name is cut to 127 characters and byte 127 of the field stays the
    // terminating zero.
    processor.changeProgramName (5, juce::String::repeatedString ("abcdefghij", 20));
    EXPECT_EQ (processor.getProgramName (5), juce::String::repeatedString ("abcdefghij", 20).substring (0, 127));
    EXPECT_EQ (records.bank[5].name[127], 0);

    // Names are stored as UTF-8; a bank from elsewhere may hold ISO 8859-1 bytes.
    processor.changeProgramName (6, juce::String::fromUTF8 ("Caf\xc3\xa9"));
    // Writes bytes that are not UTF-8 straight into the record, bypassing changeProgramName;
    // getProgramName must read them one character per byte.
    std::strcpy (records.bank[7].name, "Cr\xe8me br\xfbl\xe9" "e");

    EXPECT_EQ (processor.getProgramName (6), juce::String::fromUTF8 ("Caf\xc3\xa9"));
    EXPECT_EQ (processor.getProgramName (7), juce::String::fromUTF8 ("Cr\xc3\xa8me br\xc3\xbbl\xc3\xa9" "e"));

    // getProgramName and getStoredProgramNames must agree for each kind of name.
    for (int number : { 5, 6, 7 })
        EXPECT_EQ (processor.getProgramName (number), processor.getStoredProgramNames()[(size_t) number]) << number;

    // A shorter name replaces a longer one whole, leaving none of the old bytes readable.
    processor.changeProgramName (6, "Short");
    EXPECT_EQ (processor.getProgramName (6), "Short");
}
