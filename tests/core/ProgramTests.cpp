/*
 * Tests program records and the bank: a ProgramRecord's binary layout, how names are cut and read,
 * how a record is loaded into the parameters, and how banks and single programs move between
 * memory and files. ProgramRecordsProbe gives tests a view of the processor's bank and current
 * record, which the processor keeps out of reach of other code, as checked at compile time below.
 * A load reports each changed parameter once with its final value; store, export and save write
 * records and files without applying values; a refused read leaves bank, current record and values
 * as they were. The last tests cover failed writes and program changes from the audio thread.
 */
#include "ParameterIndex.h"
#include "../support/ProcessorTestSupport.h"
#include "../support/ProgramTestSupport.h"

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <type_traits>
#include <vector>

using namespace ProgramTestSupport;
using ProcessorTestSupport::HostReports;
using ProcessorTestSupport::normalisedValues;

namespace P = ParameterIndex;

namespace
{
    // Records every value a parameter's listeners are told about.
    struct ValueRecorder : juce::AudioProcessorParameter::Listener
    {
        // Keeps the value of each call in order, showing both how many reports came and which
        // value each carried.
        void parameterValueChanged (int, float newValue) override { values.push_back (newValue); }
        void parameterGestureChanged (int, bool) override {}
        std::vector<float> values;
    };
}

TEST (ProgramRecord, FieldOffsetsAndMagicBytes)
{
    // The offsets fix the file layout: 4-byte magic, 4-byte version, two 128-byte name fields, a
    // 32-byte category at 264, slots from 296 to 6440 (256 slots of 24 bytes; slots[255] is
    // written elsewhere), then the reserved bytes.
    EXPECT_EQ (offsetof (ProgramRecord, magic), 0u);
    EXPECT_EQ (offsetof (ProgramRecord, version), 4u);
    EXPECT_EQ (offsetof (ProgramRecord, name), 8u);
    EXPECT_EQ (offsetof (ProgramRecord, name2), 136u);
    EXPECT_EQ (offsetof (ProgramRecord, category), 264u);
    EXPECT_EQ (offsetof (ProgramRecord, slots), 296u);
    EXPECT_EQ (offsetof (ProgramRecord, reserved), 6440u);
    // Inside a slot a 16-byte id comes first, then the integer value at 16 and the float
    // normalised value at 20.
    EXPECT_EQ (offsetof (ProgramSlot, value), 16u);
    EXPECT_EQ (offsetof (ProgramSlot, normalised), 20u);

    // Even an empty record carries the magic in its first four bytes.
    const auto record = makeRecord ({});
    EXPECT_EQ (std::memcmp (&record, "4LPW", 4), 0);
}

TEST (ProgramRecord, LongNamesAreCutAtTheLastWholeCharacterWhereverTheyAreStored)
{
    const auto repeated = [] (const char* text, int times) { return juce::String::repeatedString (juce::CharPointer_UTF8 (text), times); };
    // Characters of 2, 3 and 4 UTF-8 bytes.
    const juce::String e2 (juce::CharPointer_UTF8 ("\xc3\xa9")), e3 (juce::CharPointer_UTF8 ("\xe2\x82\xac")),
                       e4 (juce::CharPointer_UTF8 ("\xf0\x9f\x98\x80"));

    // Names longer than the field's 127 bytes, and the bytes that fit.
    const std::pair<juce::String, int> cases[] = {
        { repeated ("a", 126) + e2, 126 },          // a 2-byte letter would end past the field
        { repeated ("a", 125) + e2 + "b", 127 },    // it ends just inside
        { repeated ("a", 125) + e3, 125 },          // 3 bytes, cut after the first
        { repeated ("a", 126) + e3, 126 },          // 3 bytes, cut after the second
        { repeated ("a", 124) + e4, 124 },          // 4 bytes, cut after the third
        { repeated ("\xc3\xa9", 64), 126 },         // accented letters only
        { repeated ("a", 127) + e2, 127 },          // the cut falls between characters
        { repeated ("a", 60), 60 },                 // short names are kept whole
    };

    // Reads a field up to its first zero or its 128th byte, whichever comes first, as UTF-8.
    const auto storedBytes = [] (const char* field) { return juce::String::fromUTF8 (field, (int) strnlen (field, 128)); };

    Zk417_ex9AudioProcessor processor;
    const ProgramRecordsProbe records (processor);

    for (const auto& [name, bytes] : cases)
    {
        // The first bytes bytes of the name, which each case picks to end on a character boundary.
        const auto expected = juce::String::fromUTF8 (name.toRawUTF8(), bytes);
        ASSERT_TRUE (expected.isNotEmpty());

        // storeProgram writes both name fields, which must match byte for byte.
        processor.storeProgram (5, name);
        EXPECT_EQ (storedBytes (records.bank[5].name), expected) << "writing, " << bytes;
        EXPECT_EQ (std::memcmp (records.bank[5].name, records.bank[5].name2, 128), 0);

        processor.changeProgramName (6, name);
        EXPECT_EQ (storedBytes (records.bank[6].name), expected) << "renaming, " << bytes;

        // A state whose PROGRAM element holds the long name; restoring it writes the name into the
        // current record under the same cutting rule.
        juce::XmlElement state ("ZK417EX9PRESET");
        auto* program = state.createNewChildElement ("PROGRAM");
        program->setAttribute ("NAME", name);
        program->setAttribute ("NUMBER", 7);
        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary (state, blob);
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (storedBytes (records.currentProgram.name), expected) << "state restore, " << bytes;

        // Every field must be valid UTF-8 of exactly the expected length, so no partial character
        // sits before the zero.
        for (const auto* field : { records.bank[5].name, records.bank[6].name, records.currentProgram.name })
        {
            EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (field, 128)) << bytes;
            EXPECT_EQ ((int) strnlen (field, 128), bytes);
        }
    }
}

//==============================================================================
// The names the editor shows: UTF-8 when the bytes are UTF-8 (as this system
// writes them), otherwise one character per byte; never past the field.
TEST (ProgramNames, StoredAndCurrentNamesReadAsUtf8OrByteByByte)
{
    // Builds the expected text one character per byte, the reading used when the bytes are not
    // UTF-8.
    const auto latin1 = [] (const char* bytes)
    {
        juce::String text;
        for (auto* b = bytes; *b != 0; ++b)
            text += (juce::juce_wchar) (uint8_t) *b;
        return text;
    };

    // A name filling all 128 bytes with no zero; reading must stop at the field's end.
    const std::string fullField (sizeof (ProgramRecord::name), 'x');

    const struct
    {
        const char* what;
        std::string bytes;
        juce::String expected;
    } cases[] = {
        { "plain",                        "Echo",                  "Echo" },
        { "UTF-8",                        "Caf\xc3\xa9 \xe2\x82\xac", juce::String::fromUTF8 ("Caf\xc3\xa9 \xe2\x82\xac") },
        { "not UTF-8: byte by byte",      "Caf\xe9 \xc3",          latin1 ("Caf\xe9 \xc3") },
        { "no terminating zero",          fullField,               juce::String (fullField) },
        { "empty",                        "",                      "" },
    };

    Zk417_ex9AudioProcessor processor;
    const ProgramRecordsProbe records (processor);
    // Each case uses its own program number from 20 on.
    int number = 20;

    for (const auto& c : cases)
    {
        auto& field = records.bank[number].name;
        // Clearing first keeps bytes of an earlier, longer name from trailing a shorter one.
        std::memset (field, 0, sizeof (field));
        std::memcpy (field, c.bytes.data(), c.bytes.size());

        EXPECT_EQ (processor.getStoredProgramName (number), c.expected) << c.what;
        EXPECT_EQ (processor.getStoredProgramNames()[(size_t) number], c.expected) << c.what;

        // Loading copies the name into the current record, which getCurrentProgramName reads the
        // same way.
        processor.loadProgram (records.bank[number]);
        EXPECT_EQ (processor.getCurrentProgramName(), c.expected) << c.what;
        ++number;
    }

    const auto names = processor.getStoredProgramNames();
    ASSERT_EQ (names.size(), (size_t) numPrograms);

    for (int n = 0; n < numPrograms; ++n)
        EXPECT_EQ (names[(size_t) n], processor.getStoredProgramName (n)) << n;

    // Numbers outside the bank give an empty name.
    EXPECT_EQ (processor.getStoredProgramName (-1), "");
    EXPECT_EQ (processor.getStoredProgramName (numPrograms), "");
}

namespace
{
    // Each trait is true only when &T::member forms in this scope, which fails both for a missing
    // member and for a private one, since access is checked during substitution.
    template <typename T, typename = void> struct ReachesGuard : std::false_type {};
    template <typename T> struct ReachesGuard<T, std::void_t<decltype (&T::recordGuard)>> : std::true_type {};

    template <typename T, typename = void> struct ReachesBank : std::false_type {};
    template <typename T> struct ReachesBank<T, std::void_t<decltype (&T::bank)>> : std::true_type {};

    template <typename T, typename = void> struct ReachesClipboard : std::false_type {};
    template <typename T> struct ReachesClipboard<T, std::void_t<decltype (&T::clipboardProgram)>> : std::true_type {};
}

// Only the processor takes its record guard: other code asks it for names,
// copies and loads, and can neither take the guard nor touch the records.
TEST (ProgramRecord, NeitherTheGuardNorTheRecordsAreReachableFromOutside)
{
    // A build fails as soon as any of these members becomes reachable from here.
    static_assert (! ReachesGuard<Zk417_ex9AudioProcessor>::value);
    static_assert (! ReachesBank<Zk417_ex9AudioProcessor>::value);
    static_assert (! ReachesClipboard<Zk417_ex9AudioProcessor>::value);
}

//==============================================================================
TEST (LoadProgram, SlotsAreFoundByIdWhateverTheirOrder)
{
    // Values that differ from the defaults, so the reversed record must set all three to match.
    auto values = defaultValues();
    values[P::repeatRate] = 27;
    values[P::stereoWidth] = 99;
    values[P::modeSelect] = 11;

    // Defaults with a few changes, for cases that set only some parameters.
    auto withDefaults = [] (std::initializer_list<std::pair<int, int>> changes)
    {
        auto v = defaultValues();
        for (auto [index, value] : changes)
            v[(size_t) index] = value;
        return v;
    };

    // Slots are matched by id, not position; the first number of each entry is the slot's place in
    // the array. Both versions 0x00010001 and 0x00010000 load. In the last case 300, -3 and 128
    // fall outside 0..127 and are passed over, while 5 for a switch is held at its maximum 1.
    const struct
    {
        const char* what;
        ProgramRecord record;
        Values expected;
    } cases[] = {
        { "table order", makeFullRecord (values), values },
        { "reversed order", makeRecord ({ { 200, "st_wide", 99 }, { 100, "mode_sel", 11 }, { 0, "rpt_rate", 27 } }), values },
        { "same id twice: the later slot wins", makeRecord ({ { 3, "intensity", 10 }, { 9, "intensity", 90 } }), withDefaults ({ { P::intensity, 90 } }) },
        { "unknown and miscased ids are passed over",
          makeRecord ({ { 0, "Input_l", 3 }, { 1, "sync_div", 1 }, { 2, "eq_bass", 5 }, { 3, "input_lx", 7 } }),
          withDefaults ({ { P::bass, 5 } }) },
        { "an id filling all 16 bytes names nothing", makeRecord ({ { 0, "st_wide_and_more", 50 } }), defaultValues() },
        { "an empty record leaves every default", makeRecord ({}), defaultValues() },
        { "version 0x00010000 loads alike", makeRecord ({ { 7, "echo_vol", 1 } }, 0x00010000), withDefaults ({ { P::echoVolume, 1 } }) },
        { "a value past the last id slot", makeRecord ({ { 255, "dry_sw", 0 } }), withDefaults ({ { P::drySwitch, 0 } }) },
        { "values outside 0..127 are passed over, those above a maximum held there",
          makeRecord ({ { 0, "rpt_rate", 300 }, { 1, "sync_sw", 5 }, { 2, "mode_sel", -3 }, { 3, "st_wide", 128 } }),
          withDefaults ({ { P::syncSwitch, 1 } }) },
    };

    for (const auto& c : cases)
    {
        Zk417_ex9AudioProcessor processor;
        const ProgramRecordsProbe records (processor);

        // Every live value is 1 first, so any parameter the record leaves out visibly returns to
        // its default.
        for (int i = 0; i < numParameters; ++i)
            setLiveValue (processor, i, 1);

        processor.loadProgram (c.record);

        EXPECT_EQ (liveValues (processor), c.expected) << c.what;
        // The loaded record becomes the current record byte for byte, including ids and values
        // that were passed over.
        EXPECT_EQ (std::memcmp (&records.currentProgram, &c.record, sizeof (ProgramRecord)), 0) << c.what;
    }
}

// A parameter's listeners hear of a load once, with the value it ends at,
// and only when that value differs from the one it had.
TEST (LoadProgram, EachParameterIsReportedOnceWithItsFinalValueAndOnlyWhenItChanges)
{
    // editedTo -1 leaves the parameter at its default, otherwise it is set to that integer first.
    // The record names bass twice (3, then 90), rev_vol at 100, st_wide at 300 and tape_len at -1,
    // the last two passed over; 64/127 is the default both echo_vol and tape_len return to.
    const struct { const char* what; int index; int editedTo; std::vector<float> reported; } cases[] = {
        { "named, from its default", P::repeatRate, -1, { 27.0f / 127.0f } },
        { "named twice: the later slot", P::bass, -1, { 90.0f / 127.0f } },
        { "named with its current value", P::reverbVolume, 100, {} },
        { "not named, at its default", P::intensity, -1, {} },
        { "not named, edited: back to its default", P::echoVolume, 10, { 64.0f / 127.0f } },
        { "named with a value passed over, at its default", P::stereoWidth, -1, {} },
        { "named with a value passed over, edited", P::tapeLength, 3, { 64.0f / 127.0f } },
    };

    Zk417_ex9AudioProcessor processor;
    // Sized before any listener is added, so the vector never reallocates and each listener
    // address stays valid.
    std::vector<ValueRecorder> recorders (std::size (cases));

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        // Edits come before listeners attach, so only the load's reports are recorded.
        if (cases[i].editedTo >= 0)
            setLiveValue (processor, cases[i].index, cases[i].editedTo);

        processor.parameters[(size_t) cases[i].index]->addListener (&recorders[i]);
    }

    processor.loadProgram (makeRecord ({ { 0, "rpt_rate", 27 }, { 1, "eq_bass", 3 }, { 2, "eq_bass", 90 }, { 3, "rev_vol", 100 },
                                         { 4, "st_wide", 300 }, { 5, "tape_len", -1 } }));

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        EXPECT_EQ (recorders[i].values, cases[i].reported) << cases[i].what;
        processor.parameters[(size_t) cases[i].index]->removeListener (&recorders[i]);
    }
}

TEST (LoadProgram, ReloadingTheCurrentProgramUndoesEdits)
{
    Zk417_ex9AudioProcessor processor;
    processor.setCurrentProgram (3);
    const auto loaded = liveValues (processor);

    setLiveValue (processor, P::reverbVolume, 100);
    // reloadCurrentProgram reloads program 3 although its number is already current, unlike
    // setCurrentProgram with the same number.
    processor.reloadCurrentProgram();

    EXPECT_EQ (liveValues (processor), loaded);
}

//==============================================================================
TEST (MakeInitProgram, NumberedNameDefaultsAndNormalisedOver127)
{
    Zk417_ex9AudioProcessor processor;
    const ProgramRecordsProbe records (processor);
    // A current program of 2 lets the test show makeInitProgram leaves bank, current record and
    // number alone.
    processor.setCurrentProgram (2);
    const auto bankBefore = bankImage (records.bank);
    const auto currentBefore = bytesOf (&records.currentProgram, sizeof (ProgramRecord));

    for (int number : { 0, 5, 127 })
    {
        ProgramRecord record;
        // 0xAB in every byte shows that makeInitProgram writes the whole record; zeroed memory
        // would pass the tail check unwritten.
        std::memset (&record, 0xAB, sizeof (record));
        auto& result = processor.makeInitProgram (number, record);

        // The returned reference is the record passed in.
        EXPECT_EQ (&result, &record);
        EXPECT_EQ (record.magic, programMagic);
        EXPECT_EQ (record.version, 0x00010001);
        EXPECT_EQ (nameOf (record), "Init Program " + juce::String (number));
        EXPECT_EQ (std::memcmp (record.name, record.name2, sizeof (record.name)), 0);
        EXPECT_STREQ (record.category, "Fx|Delay|Reverb|Stereo");

        for (int i = 0; i < numParameters; ++i)
        {
            EXPECT_STREQ (record.slots[i].id, parameterDescriptors[i].id);
            EXPECT_EQ (record.slots[i].value, parameterDescriptors[i].defaultValue);
            // The stored normalised value is default / 127 for every row, the mode selector
            // included, whose parameter divides by 11.
            EXPECT_FLOAT_EQ (record.slots[i].normalised, (float) parameterDescriptors[i].defaultValue / 127.0f);
        }

        // Everything from slots[numParameters] to the end of the record, the spare slots and
        // reserved, must be zero.
        const auto* tail = reinterpret_cast<const char*> (&record.slots[numParameters]);
        const auto tailSize = sizeof (ProgramRecord) - offsetof (ProgramRecord, slots) - sizeof (ProgramSlot) * numParameters;
        EXPECT_EQ (std::count (tail, tail + tailSize, 0), (std::ptrdiff_t) tailSize) << "the unused slots and reserved";
    }

    ProgramRecord five;
    processor.makeInitProgram (5, five);
    EXPECT_EQ (five.slots[P::modeSelect].value, 6);
    // Default 6 over 127, computed in double then rounded to float.
    EXPECT_EQ (five.slots[P::modeSelect].normalised, (float) (6 / 127.0));

    EXPECT_EQ (bankImage (records.bank), bankBefore);
    EXPECT_EQ (bytesOf (&records.currentProgram, sizeof (ProgramRecord)), currentBefore);
    EXPECT_EQ (processor.getCurrentProgram(), 2);
}

TEST (InitBank, EveryProgramIsAnInitProgramAndTheBankIsSaved)
{
    Zk417_ex9AudioProcessor processor;
    const ProgramRecordsProbe records (processor);
    processor.setCurrentProgram (4);
    const auto current = bytesOf (&records.currentProgram, sizeof (ProgramRecord));

    // True once every program is an init program and the default bank file is written.
    EXPECT_TRUE (processor.initBank());

    for (int n = 0; n < numPrograms; ++n)
    {
        ProgramRecord expected;
        processor.makeInitProgram (n, expected);
        EXPECT_EQ (std::memcmp (&records.bank[n], &expected, sizeof (expected)), 0) << n;
    }

    EXPECT_EQ (fileBytes (defaultBankFile (processor)), bankImage (records.bank));
    // Only the bank is replaced; the current record and number are kept.
    EXPECT_EQ (bytesOf (&records.currentProgram, sizeof (ProgramRecord)), current);
    EXPECT_EQ (processor.getCurrentProgram(), 4);

    // A path below the bank file, which is a plain file, cannot be created, so the save fails and
    // initBank returns false.
    processor.defaultBankPath = defaultBankFile (processor).getChildFile ("cannot/be/here").getFullPathName();
    EXPECT_FALSE (processor.initBank());
}

//==============================================================================
TEST (StoreProgram, StoresLiveValuesWithoutLoadingAndRewritesTheBankFile)
{
    Zk417_ex9AudioProcessor processor;
    const ProgramRecordsProbe records (processor);
    const auto bankFile = defaultBankFile (processor);
    setLiveValue (processor, P::repeatRate, 100);
    processor.parameters[P::modeSelect]->setValue (0.99f);  // trunc (11 * 0.99) = 10
    processor.parameters[P::drySwitch]->setValue (0.5f);    // off
    const auto current = bytesOf (&records.currentProgram, sizeof (ProgramRecord));
    const auto live = liveValues (processor);

    // Left-overs that the save must clear.
    records.bank[5].slots[200].value = 77;
    records.bank[5].reserved[10] = 1;
    // bank[90] is not the program being stored: the file save clears every record's spare slots,
    // not just program 5.
    records.bank[90].slots[numParameters].value = 5;

    ValueRecorder recorder;
    processor.parameters[P::repeatRate]->addListener (&recorder);
    // A 210-character name is cut to 127; storing makes 5 the current number but applies no
    // values.
    processor.storeProgram (5, juce::String::repeatedString ("Stored ", 30));
    processor.parameters[P::repeatRate]->removeListener (&recorder);

    EXPECT_EQ (processor.getCurrentProgram(), 5);
    EXPECT_TRUE (recorder.values.empty()) << "nothing is applied";
    EXPECT_EQ (liveValues (processor), live);
    EXPECT_EQ (bytesOf (&records.currentProgram, sizeof (ProgramRecord)), current);

    const auto& record = records.bank[5];
    EXPECT_EQ (record.magic, programMagic);
    EXPECT_EQ (record.version, 0x00010001);
    EXPECT_EQ (nameOf (record), juce::String::repeatedString ("Stored ", 30).substring (0, 127));
    EXPECT_EQ (std::memcmp (record.name, record.name2, sizeof (record.name)), 0);
    EXPECT_STREQ (record.category, "Fx|Delay|Reverb|Stereo");

    for (int i = 0; i < numParameters; ++i)
    {
        EXPECT_STREQ (record.slots[i].id, parameterDescriptors[i].id);
        EXPECT_EQ (record.slots[i].value, live[(size_t) i]);
        // Each slot keeps the parameter's normalised value as it is, not the integer over 127 that
        // makeInitProgram writes.
        EXPECT_EQ (record.slots[i].normalised, processor.parameters[(size_t) i]->getValue());
    }

    EXPECT_EQ (record.slots[P::modeSelect].value, 10);
    EXPECT_EQ (record.slots[P::drySwitch].value, 0);
    EXPECT_EQ (record.slots[200].value, 0);
    EXPECT_EQ (record.reserved[10], 0);
    EXPECT_EQ (records.bank[90].slots[numParameters].value, 0);
    // The bank file is rewritten to match memory, cleared left-overs included.
    EXPECT_EQ (fileBytes (bankFile), bankImage (records.bank));
}

TEST (ExportProgram, WritesTheStoredRecordNotTheEditedValues)
{
    ScratchFolder scratch;
    Zk417_ex9AudioProcessor processor;
    const ProgramRecordsProbe records (processor);
    processor.setCurrentProgram (7);
    // An edit after the pick, which the export must ignore.
    setLiveValue (processor, P::intensity, 3);

    // The export creates the folders along the path.
    const auto target = scratch.file ("new/folder/Noise.ZK417Program");
    ASSERT_TRUE (processor.exportProgram (target.getFullPathName()));
    EXPECT_EQ (fileBytes (target), bytesOf (&records.bank[7], sizeof (ProgramRecord)));

    // An existing file is replaced whole.
    processor.setCurrentProgram (1);
    ASSERT_TRUE (processor.exportProgram (target.getFullPathName()));
    EXPECT_EQ (fileBytes (target), bytesOf (&records.bank[1], sizeof (ProgramRecord)));

    const auto blocked = scratch.file ("plain-file");
    // A plain file where a folder is needed makes the path impossible; export fails, as it does
    // for an empty path.
    blocked.replaceWithText ("x");
    EXPECT_FALSE (processor.exportProgram (blocked.getChildFile ("p.ZK417Program").getFullPathName()));
    EXPECT_FALSE (processor.exportProgram (""));
}

//==============================================================================
TEST (ImportProgram, RefusesWrongSizesAndMagicAndChangesNothing)
{
    ScratchFolder scratch;
    auto good = makeRecord ({ { 0, "intensity", 120 } });
    // A name shows that the whole record, not only its values, becomes current.
    std::strcpy (good.name, "Imported");
    const auto goodBytes = bytesOf (&good, sizeof (good));

    // A zero-filled block of the given size holding as much of the good record as fits.
    auto withSize = [&goodBytes] (size_t size)
    {
        juce::MemoryBlock block (size, true);
        block.copyFrom (goodBytes.getData(), 0, juce::jmin (size, goodBytes.getSize()));
        return block;
    };

    auto badMagic = goodBytes;
    // Changing the first byte breaks the magic.
    static_cast<char*> (badMagic.getData())[0] = 'W';

    // A file must be exactly one record long and start with the magic; 6695 and 6697 are one byte
    // under and over the good size.
    const struct { const char* what; juce::MemoryBlock bytes; bool accepted; } cases[] = {
        { "6,695 bytes", withSize (6695), false },
        { "6,697 bytes", withSize (6697), false },
        { "empty", juce::MemoryBlock(), false },
        { "wrong magic", badMagic, false },
        { "a good record", goodBytes, true },
    };

    for (const auto& c : cases)
    {
        Zk417_ex9AudioProcessor processor;
        const ProgramRecordsProbe records (processor);
        processor.setCurrentProgram (3);
        // An edit before the import, which a refused import must leave in place.
        setLiveValue (processor, P::bass, 1);
        const auto bank = bankImage (records.bank);
        const auto current = bytesOf (&records.currentProgram, sizeof (ProgramRecord));
        const auto live = liveValues (processor);

        const auto file = scratch.file ("import.ZK417Program");
        file.replaceWithData (c.bytes.getData(), c.bytes.getSize());

        EXPECT_EQ (processor.importProgram (file.getFullPathName()), c.accepted) << c.what;
        // Import never writes the bank or changes the program number, accepted or not.
        EXPECT_EQ (bankImage (records.bank), bank) << c.what;
        EXPECT_EQ (processor.getCurrentProgram(), 3) << c.what;

        if (c.accepted)
        {
            // On success the file's bytes become the current record, and values are the record's
            // over the defaults.
            EXPECT_EQ (bytesOf (&records.currentProgram, sizeof (ProgramRecord)), goodBytes);
            auto expected = defaultValues();
            expected[P::intensity] = 120;
            EXPECT_EQ (liveValues (processor), expected);
        }
        else
        {
            EXPECT_EQ (bytesOf (&records.currentProgram, sizeof (ProgramRecord)), current) << c.what;
            EXPECT_EQ (liveValues (processor), live) << c.what;
        }
    }

    // A missing file, a folder and an empty path are all refused.
    Zk417_ex9AudioProcessor processor;
    EXPECT_FALSE (processor.importProgram (scratch.file ("missing").getFullPathName()));
    EXPECT_FALSE (processor.importProgram (scratch.folder.getFullPathName()));
    EXPECT_FALSE (processor.importProgram (""));
}

TEST (ImportProgram, ExportedProgramComesBack)
{
    startFromFactoryBank();
    ScratchFolder scratch;
    Zk417_ex9AudioProcessor processor;
    const ProgramRecordsProbe records (processor);
    processor.setCurrentProgram (12);
    const auto raindrops = liveValues (processor);
    const auto file = scratch.file ("Raindrops.ZK417Program");
    ASSERT_TRUE (processor.exportProgram (file.getFullPathName()));

    // Picking 0 first makes the import visible: the number stays 0 while values and name become
    // the exported program's.
    processor.setCurrentProgram (0);
    ASSERT_TRUE (processor.importProgram (file.getFullPathName()));

    EXPECT_EQ (liveValues (processor), raindrops);
    EXPECT_EQ (nameOf (records.currentProgram), "Raindrops");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
}

//==============================================================================
TEST (LoadBankFile, RefusesWrongSizesAndMagicAndChangesNothing)
{
    ScratchFolder scratch;
    Zk417_ex9AudioProcessor source;
    const ProgramRecordsProbe sourceRecords (source);
    // initBank gives an image of the exact size a bank file must have.
    source.initBank();
    const auto image = bankImage (sourceRecords.bank);

    auto withSize = [&image] (size_t size)
    {
        juce::MemoryBlock block (size, true);
        block.copyFrom (image.getData(), 0, juce::jmin (size, image.getSize()));
        return block;
    };

    auto badMagic = image;
    // Byte 3 lies inside the first record's magic.
    static_cast<char*> (badMagic.getData())[3] = 'w';

    // Only the first record's magic counts.
    auto junkAfterFirst = image;
    // Every byte after the first record is overwritten, later magics included, and the bank is
    // still accepted.
    for (size_t i = sizeof (ProgramRecord); i < junkAfterFirst.getSize(); ++i)
        static_cast<char*> (junkAfterFirst.getData())[i] = (char) (i * 31);

    // Sizes one byte under and over the good image, and a single record, are refused.
    const struct { const char* what; juce::MemoryBlock bytes; bool accepted; } cases[] = {
        { "857,087 bytes", withSize (857087), false },
        { "857,089 bytes", withSize (857089), false },
        { "one record", withSize (sizeof (ProgramRecord)), false },
        { "wrong magic", badMagic, false },
        { "junk after the first record", junkAfterFirst, true },
        { "a good bank", image, true },
    };

    for (const auto& c : cases)
    {
        Zk417_ex9AudioProcessor processor;
        const ProgramRecordsProbe records (processor);
        processor.setCurrentProgram (6);
        const auto bank = bankImage (records.bank);
        const auto current = bytesOf (&records.currentProgram, sizeof (ProgramRecord));
        const auto live = liveValues (processor);
        // Read before the load, so the test can show loadBankFile never writes the default bank
        // file.
        const auto defaultBank = fileBytes (defaultBankFile (processor));

        const auto file = scratch.file ("import.ZK417Bank");
        file.replaceWithData (c.bytes.getData(), c.bytes.getSize());

        EXPECT_EQ (processor.loadBankFile (file.getFullPathName()), c.accepted) << c.what;
        EXPECT_EQ (fileBytes (defaultBankFile (processor)), defaultBank) << c.what << ": a loaded bank is not saved";

        if (c.accepted)
        {
            // Accepted bytes become the bank as they are, junk included, and program 0 is then
            // applied.
            EXPECT_EQ (bankImage (records.bank), c.bytes) << c.what;
            EXPECT_EQ (processor.getCurrentProgram(), 0) << c.what;
            // The source bank came from initBank, so program 0 is Init Program 0 with default
            // values.
            EXPECT_EQ (nameOf (records.currentProgram), "Init Program 0") << c.what;
            EXPECT_EQ (liveValues (processor), defaultValues()) << c.what;
        }
        else
        {
            EXPECT_EQ (bankImage (records.bank), bank) << c.what;
            EXPECT_EQ (processor.getCurrentProgram(), 6) << c.what;
            EXPECT_EQ (bytesOf (&records.currentProgram, sizeof (ProgramRecord)), current) << c.what;
            EXPECT_EQ (liveValues (processor), live) << c.what;
        }
    }

    Zk417_ex9AudioProcessor processor;
    EXPECT_FALSE (processor.loadBankFile (scratch.file ("missing").getFullPathName()));
    EXPECT_FALSE (processor.loadBankFile (scratch.folder.getFullPathName()));
    EXPECT_FALSE (processor.loadBankFile (""));
}

TEST (LoadBankFile, AppliesProgramZeroEvenWhenItWasCurrent)
{
    ScratchFolder scratch;
    Zk417_ex9AudioProcessor processor;
    const ProgramRecordsProbe records (processor);
    ASSERT_EQ (processor.getCurrentProgram(), 0);

    // A whole bank on the heap holding the processor's own bank, so the file differs only in
    // program 0.
    auto bank = std::make_unique<ProgramBank>();
    std::memcpy (bank.get(), &records.bank, sizeof (ProgramBank));
    bank->programs[0] = makeRecord ({ { 0, "tape_len", 3 } });
    const auto file = scratch.file ("other.ZK417Bank");
    file.replaceWithData (bank.get(), sizeof (ProgramBank));

    // Program 0 is already current and an edit is made, so the load must apply program 0 although
    // the number does not change, unlike setCurrentProgram(0).
    setLiveValue (processor, P::inputLeft, 1);
    ASSERT_TRUE (processor.loadBankFile (file.getFullPathName()));

    auto expected = defaultValues();
    expected[P::tapeLength] = 3;
    EXPECT_EQ (liveValues (processor), expected);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (nameOf (records.currentProgram), "Made in a test");
}

// Parameter info never changes: telling the VST3 wrapper it did makes it
// re-read the info of every parameter.
TEST (LoadBankFile, TellsTheHostOnlyThatTheProgramChanged)
{
    struct HostDisplay : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        // Keeps the details of every change notification.
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override { updates.push_back (details); }
        std::vector<ChangeDetails> updates;
    };

    ScratchFolder scratch;
    Zk417_ex9AudioProcessor processor;
    const ProgramRecordsProbe records (processor);
    const auto file = scratch.file ("other.ZK417Bank");
    file.replaceWithData (bankImage (records.bank).getData(), sizeof (ProgramBank));

    HostDisplay display;
    processor.addListener (&display);
    ASSERT_TRUE (processor.loadBankFile (file.getFullPathName()));
    processor.removeListener (&display);

    // One notification, flagged as a program change and nothing else.
    ASSERT_EQ (display.updates.size(), 1u);
    EXPECT_TRUE (display.updates[0].programChanged);
    EXPECT_FALSE (display.updates[0].parameterInfoChanged);
    EXPECT_FALSE (display.updates[0].latencyChanged);
    EXPECT_FALSE (display.updates[0].nonParameterStateChanged);
}

//==============================================================================
TEST (SaveBankFile, ClearsUnusedSlotsAndReservedInFileAndMemory)
{
    ScratchFolder scratch;
    Zk417_ex9AudioProcessor processor;
    const ProgramRecordsProbe memory (processor);

    for (int n = 0; n < numPrograms; n += 9)
    {
        // Every ninth program gets junk: a value in a spare slot (index 39 + n % 200, at most
        // 238), an id in slot 255 naming a real parameter, and a reserved byte.
        memory.bank[n].slots[numParameters + n % 200].value = n + 1;
        std::strcpy (memory.bank[n].slots[255].id, "input_l");
        memory.bank[n].reserved[n % 256] = 0xEE;
    }

    const auto file = scratch.file ("deep/er/Saved.ZK417Bank");
    ASSERT_TRUE (processor.saveBankFile (file.getFullPathName()));

    const auto saved = fileBytes (file);
    ASSERT_EQ (saved.getSize(), sizeof (ProgramBank));
    // The file equals memory, so the save clears the junk in memory too, not only in the file.
    EXPECT_EQ (saved, bankImage (memory.bank));

    const auto* records = static_cast<const ProgramRecord*> (saved.getData());

    for (int n = 0; n < numPrograms; ++n)
    {
        const auto* tail = reinterpret_cast<const char*> (&records[n].slots[numParameters]);
        const auto tailSize = sizeof (ProgramRecord) - offsetof (ProgramRecord, slots) - sizeof (ProgramSlot) * numParameters;
        EXPECT_EQ (std::count (tail, tail + tailSize, 0), (std::ptrdiff_t) tailSize) << n;
    }

    const auto blocked = scratch.file ("plain-file");
    blocked.replaceWithText ("x");
    EXPECT_FALSE (processor.saveBankFile (blocked.getChildFile ("b.ZK417Bank").getFullPathName()));
    EXPECT_FALSE (processor.saveBankFile (""));
}

//==============================================================================
TEST (InstallFactoryBank, CopiesWhenForcedOrMissingAndAlwaysSaves)
{
    // Without force an existing file keeps the bank; a missing file or force copies the factory
    // bank. Every case then writes the bank file.
    const struct { bool force; bool fileExists; bool copies; } cases[] = {
        { false, true, false }, { false, false, true }, { true, true, true },
    };

    for (const auto& c : cases)
    {
        Zk417_ex9AudioProcessor processor;
        const ProgramRecordsProbe records (processor);
        const auto bankFile = defaultBankFile (processor);
        // initBank sets program 1 to Init Program 1, telling it apart from the factory's.
        processor.initBank();

        if (! c.fileExists)
            bankFile.deleteFile();

        processor.installFactoryBank (c.force);

        EXPECT_EQ (nameOf (records.bank[1]), c.copies ? "EchoGamma" : "Init Program 1");
        EXPECT_EQ (fileBytes (bankFile), bankImage (records.bank));
    }

    Zk417_ex9AudioProcessor processor;
    const ProgramRecordsProbe records (processor);
    processor.initBank();
    processor.defaultBankPath = "";
    processor.installFactoryBank (false);
    EXPECT_EQ (nameOf (records.bank[1]), "EchoGamma") << "an empty path counts as missing";
}

TEST (StartUp, DefaultBankIsLoadedOrReplacedByTheFactoryBank)
{
    // Every processor here uses this default bank file, so each case rewrites it before
    // constructing.
    const auto bankFile = defaultBankFile (Zk417_ex9AudioProcessor());
    const auto factory = factoryImage();

    auto ownBank = []
    {
        Zk417_ex9AudioProcessor p;
        const ProgramRecordsProbe records (p);
        p.initBank();
        std::strcpy (records.bank[0].name, "Mine");
        return bankImage (records.bank);
    }();

    auto badMagic = ownBank;
    static_cast<char*> (badMagic.getData())[0] = 0;

    // One byte short of a full bank.
    juce::MemoryBlock shortBank (ownBank.getData(), ownBank.getSize() - 1);

    // A missing, wrong-magic or short file is replaced at start-up by the factory bank, which is
    // then written; a good file is loaded and not rewritten.
    const struct { const char* what; const juce::MemoryBlock* contents; bool keepsOwn; } cases[] = {
        { "missing", nullptr, false },
        { "wrong magic", &badMagic, false },
        { "one byte short", &shortBank, false },
        { "a good bank", &ownBank, true },
    };

    for (const auto& c : cases)
    {
        bankFile.deleteFile();

        if (c.contents != nullptr)
            bankFile.replaceWithData (c.contents->getData(), c.contents->getSize());

        Zk417_ex9AudioProcessor processor;
        const ProgramRecordsProbe records (processor);

        if (c.keepsOwn)
        {
            EXPECT_EQ (nameOf (records.bank[0]), "Mine") << c.what;
            EXPECT_EQ (fileBytes (bankFile), ownBank) << c.what << ": loading writes nothing";
        }
        else
        {
            EXPECT_EQ (bankImage (records.bank), factory) << c.what;
            EXPECT_EQ (fileBytes (bankFile), factory) << c.what;
        }

        EXPECT_EQ (processor.getCurrentProgram(), 0) << c.what;
        // Start-up makes program 0 current and copies bank[0] into the current record.
        EXPECT_EQ (std::memcmp (&records.currentProgram, &records.bank[0], sizeof (ProgramRecord)), 0) << c.what;
    }
}

//==============================================================================
namespace
{
    // Makes every file write past limitBytes fail, as a full disk would.
    struct FileSizeLimit
    {
        explicit FileSizeLimit (rlim_t limitBytes)
        {
            // The limit and the SIGXFSZ disposition are saved for the destructor to restore.
            getrlimit (RLIMIT_FSIZE, &previous);
            // Ignoring SIGXFSZ makes an over-limit write fail with an error instead of ending the
            // process.
            previousHandler = std::signal (SIGXFSZ, SIG_IGN);
            // Only the soft limit is lowered; the hard limit stays, so the destructor can raise
            // the soft limit back.
            rlimit limit { limitBytes, previous.rlim_max };
            // false if the limit could not be set, and the test then stops instead of passing on
            // writes that never failed.
            active = setrlimit (RLIMIT_FSIZE, &limit) == 0;
        }

        ~FileSizeLimit()
        {
            setrlimit (RLIMIT_FSIZE, &previous);
            std::signal (SIGXFSZ, previousHandler);
        }

        rlimit previous {};
        void (*previousHandler) (int) = nullptr;
        bool active = false;
    };
}

TEST (BankFiles, AFailedWriteLeavesThePreviousFileWholeAndNoLeftovers)
{
    ScratchFolder scratch;
    Zk417_ex9AudioProcessor processor;
    const ProgramRecordsProbe records (processor);
    const auto bankFile = scratch.file ("Whole.ZK417Bank");
    const auto programFile = scratch.file ("Whole.ZK417Program");
    ASSERT_TRUE (processor.saveBankFile (bankFile.getFullPathName()));
    processor.setCurrentProgram (2);
    ASSERT_TRUE (processor.exportProgram (programFile.getFullPathName()));
    const auto bankBefore = fileBytes (bankFile);
    const auto programBefore = fileBytes (programFile);

    // Memory now differs from both files, so a partial write would show in their bytes.
    processor.initBank();
    processor.setCurrentProgram (1);

    {
        // 1000 bytes is less than one record, so both the bank save and the program export fail.
        const FileSizeLimit limit (1000);
        ASSERT_TRUE (limit.active);

        EXPECT_FALSE (processor.saveBankFile (bankFile.getFullPathName()));
        EXPECT_FALSE (processor.exportProgram (programFile.getFullPathName()));
    }

    EXPECT_EQ (fileBytes (bankFile), bankBefore);
    EXPECT_EQ (fileBytes (programFile), programBefore);
    EXPECT_EQ (scratch.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 2);
    // Counting without and then with hidden files shows no temporary file is left, visible or
    // hidden.
    EXPECT_EQ (scratch.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 2) << "no temporary file is left";

    // The same saves succeed once the disk has room again.
    EXPECT_TRUE (processor.saveBankFile (bankFile.getFullPathName()));
    EXPECT_EQ (fileBytes (bankFile), bankImage (records.bank));
}

//==============================================================================
// A program change from the audio thread never waits: while another thread
// holds the records it stays pending and the next block applies it. The host
// hears of the program once its values are set; of one that a later change
// or load supersedes, still (so it learns the number).
TEST (ProgramThreads, AudioProgramChangeWaitsForTheNextBlockWhileRecordsAreHeld)
{
    startFromFactoryBank();
    Zk417_ex9AudioProcessor processor;
    const ProgramRecordsProbe records (processor);
    processor.prepareToPlay (44100.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    buffer.clear();
    const auto programZero = liveValues (processor);
    HostReports host (processor);

    // Runs work on another thread inside enterAudioCallback's scope, so the processor treats the
    // calls as coming from the audio thread; joining makes each call finish before the test goes
    // on.
    auto onAudioThread = [&processor] (auto&& work)
    {
        std::thread audio ([&processor, &work]
        {
            const auto scope = processor.enterAudioCallback();
            work();
        });
        audio.join();
    };

    auto programReports = [&host]
    {
        return std::count_if (host.reports.begin(), host.reports.end(), [] (const auto& r) { return r.index == HostReports::programReport; });
    };

    {
        // While this guard is held, the audio-thread pick cannot reach the records.
        const auto held = records.hold();
        onAudioThread ([&processor] { processor.setCurrentProgram (5); });

        // The number changes at once; the load waits as pendingProgram.
        EXPECT_EQ (processor.getCurrentProgram(), 5);
        EXPECT_EQ (processor.pendingProgram.load(), 5);
        EXPECT_EQ (liveValues (processor), programZero) << "nothing applied while the records are held";

        // A block while the guard is held only retries: pendingProgram stays and nothing is
        // reported.
        processor.processBlock (buffer, midi);
        EXPECT_EQ (processor.pendingProgram.load(), 5) << "still held: tried again next block";
        EXPECT_TRUE (host.reports.empty()) << "nothing set, nothing reported";
    }

    // With the guard released, the next block applies program 5 and sets pendingProgram back to
    // -1.
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.pendingProgram.load(), -1);
    EXPECT_EQ (nameOf (records.currentProgram), "Needs service");
    EXPECT_EQ (liveValues (processor)[P::humFrequency], 1) << "Needs service";

    const auto programFive = normalisedValues (processor);
    ASSERT_FALSE (host.reports.empty());
    // Every report, the program report included, sees program 5's final values.
    EXPECT_TRUE (std::all_of (host.reports.begin(), host.reports.end(), [&] (const auto& r) { return r.held == programFive; }))
        << "reports made before every value was set";
    EXPECT_EQ (host.reports.back().index, HostReports::programReport);
    EXPECT_EQ (host.reports.back().program, 5);

    // Superseded: a later change by another thread, a load there (the
    // editor's undo), or a state restore drops it.
    {
        const auto held = records.hold();
        onAudioThread ([&processor] { processor.setCurrentProgram (8); });
    }
    host.reports.clear();
    // Pending 8 is dropped by setCurrentProgram(9) here; the host hears only of 9.
    processor.setCurrentProgram (9);
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.pendingProgram.load(), -1);
    EXPECT_EQ (nameOf (records.currentProgram), "Stereo BBD Chorus");
    EXPECT_EQ (programReports(), 1);
    EXPECT_EQ (host.reports.back().program, 9);

    {
        const auto held = records.hold();
        onAudioThread ([&processor] { processor.setCurrentProgram (7); });
    }
    host.reports.clear();
    // The reload of program 9 drops pending 7; the block then reports the number 7 alone, without
    // loading its values.
    processor.reloadCurrentProgram();
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.pendingProgram.load(), -1);
    EXPECT_EQ (nameOf (records.currentProgram), "Stereo BBD Chorus");
    ASSERT_EQ (host.reports.size(), 1u) << "the values stay, the number is new";
    EXPECT_EQ (host.reports[0].index, HostReports::programReport);
    EXPECT_EQ (host.reports[0].program, 7);

    {
        const auto held = records.hold();
        onAudioThread ([&processor] { processor.setCurrentProgram (10); });
    }
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    // A state restore also drops pending 10: program 9's values remain after the next block.
    processor.setStateInformation (state.getData(), (int) state.getSize());
    processor.processBlock (buffer, midi);
    EXPECT_EQ (nameOf (records.currentProgram), "Stereo BBD Chorus");
}
