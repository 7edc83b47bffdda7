/*
 * Tests the processor's state blob both ways. getStateInformation writes the four bytes "VC2!", a
 * little-endian length, one line of XML and a trailing zero byte; setStateInformation reads that
 * back into the live values, the current program number and the current program record. The
 * helpers wrap, document and param build blobs by hand, so lengths, magic, tag and attribute case,
 * number text and hostile XML can be set freely; textOf strips the wrapper again. Each case builds
 * its own processors, and ProgramRecordsProbe exposes the bank and current record for checks.
 * Tests that need factory program names or values call startFromFactoryBank first.
 */
#include "IntegerText.h"
#include "ParameterIndex.h"
#include "../support/ProgramTestSupport.h"

using namespace ProgramTestSupport;

namespace P = ParameterIndex;

namespace
{
    // A fresh block on each call, so two saves can be compared byte for byte, as the name test
    // does.
    juce::MemoryBlock stateOf (Zk417_ex9AudioProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    void restore (Zk417_ex9AudioProcessor& processor, const juce::MemoryBlock& blob)
    {
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
    }

    // JUCE's binary XML wrapper around text, with a chosen length field.
    juce::MemoryBlock wrap (const juce::String& text, int64_t lengthField = -1, bool trailingZero = true)
    {
        // A lengthField of -1 means "use the real UTF-8 size". Any other value is written as
        // given, cast to 32 bits: 0xFFFFFFF0 comes out as the negative int -16, and 0x7FFFFFFF
        // claims far more bytes than the block holds.
        const auto utf8 = text.toStdString();
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        out.write ("VC2!", 4);
        out.writeInt ((int) (lengthField >= 0 ? (uint32_t) lengthField : (uint32_t) utf8.size()));
        out.write (utf8.data(), utf8.size());

        if (trailingZero)
            out.writeByte (0);

        // Flushing before the copy makes the returned block hold exactly the bytes written, so its
        // size matches the cases' expectations.
        out.flush();
        return block;
    }

    // The declaration, one space, then the root, all on one line: the same shape the processor
    // writes, as the first test checks.
    juce::String document (const juce::String& children, const juce::String& root = "ZK417EX9PRESET")
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <" + root + ">" + children + "</" + root + ">";
    }

    // Only ValueMidi carries the value here; ValueFloat and the text "x" are fillers. A PARAM with
    // ValueMidi alone is also read, as the tag-case test shows.
    juce::String param (const char* id, const juce::String& valueMidi)
    {
        return juce::String ("<PARAM ID=\"") + id + "\" ValueFloat=\"0.0\" ValueMidi=\"" + valueMidi + "\">x</PARAM>";
    }

    juce::String textOf (const juce::MemoryBlock& blob)
    {
        // Skips the 4-byte magic and the 4-byte length, and drops the trailing zero. A 100-byte
        // blob gives the 91 bytes from offset 8. The blob must hold at least 9 bytes.
        return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 9);
    }
}

TEST (StateBlob, WrapperAndOneLineDocument)
{
    startFromFactoryBank();
    Zk417_ex9AudioProcessor processor;
    const auto blob = stateOf (processor);
    const auto* bytes = static_cast<const uint8_t*> (blob.getData());

    // Asserted first, so that reading bytes + 4 and the last byte stays inside the block.
    ASSERT_GT (blob.getSize(), 9u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    // The length counts only the text, not the magic, the length field or the trailing zero.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (uint32_t) blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    const auto text = textOf (blob);
    // No line breaks or tabs: the whole document is one line, matching the exact prefix checked
    // next.
    EXPECT_FALSE (text.containsAnyOf ("\r\n\t"));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <ZK417EX9PRESET>"
                                  "<PROGRAM NAME=\"ZK-417ex9 Tape Echo\" NUMBER=\"0\"/>"
                                  "<PARAM ID=\"input_l\" ValueFloat=\"0.5039370059967041\" ValueMidi=\"64\">Input Left</PARAM>"
                                  "<PARAM ID=\"input_r\" "));
    EXPECT_TRUE (text.contains ("<PARAM ID=\"dry_lev\" ValueFloat=\"1.0\" ValueMidi=\"127\">Dry Signal</PARAM>"));
    EXPECT_TRUE (text.contains ("<PARAM ID=\"rev_vol\" ValueFloat=\"0.125984251499176\" ValueMidi=\"16\">Reverb Volume</PARAM>"));
    EXPECT_TRUE (text.endsWith ("<PARAM ID=\"st_wide\" ValueFloat=\"0.0\" ValueMidi=\"0\">Stereo Width</PARAM></ZK417EX9PRESET>"));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    // One PROGRAM element, then one PARAM per parameter in descriptor order, each with its
    // attributes in the order ID, ValueFloat, ValueMidi.
    ASSERT_EQ (xml->getNumChildElements(), 1 + numParameters);

    for (int i = 0; i < numParameters; ++i)
    {
        const auto* element = xml->getChildElement (i + 1);
        EXPECT_EQ (element->getTagName(), "PARAM");
        EXPECT_EQ (element->getAttributeName (0), "ID");
        EXPECT_EQ (element->getAttributeName (1), "ValueFloat");
        EXPECT_EQ (element->getAttributeName (2), "ValueMidi");
        EXPECT_EQ (element->getStringAttribute ("ID"), parameterDescriptors[i].id);
        EXPECT_EQ (element->getAllSubText(), parameterDescriptors[i].name);
    }
}

TEST (StateBlob, RoundTripGivesBackValuesNumberAndName)
{
    // The name holds a non-ASCII letter and every character XML must escape except the apostrophe,
    // to test the save's escaping.
    const auto oddName = juce::String::fromUTF8 ("Caf\xc3\xa9 <&> \"quoted\" 'x'");
    juce::MemoryBlock saved;
    Values savedValues {};

    {
        Zk417_ex9AudioProcessor processor;
        const ProgramRecordsProbe records (processor);
        processor.storeProgram (12, oddName);
        // Leaving 12 and coming back loads the record stored under the odd name, so the current
        // record carries it.
        processor.setCurrentProgram (13);
        processor.setCurrentProgram (12);
        ASSERT_EQ (nameOf (records.currentProgram), oddName);

        setLiveValue (processor, P::inputLeft, 0);
        setLiveValue (processor, P::modeSelect, 7);
        setLiveValue (processor, P::tapeQuality, 127);
        setLiveValue (processor, P::stereoWidth, 101);
        // A normalized value that is not one of the MIDI steps; the round trip must still give
        // back identical live values.
        processor.parameters[P::repeatRate]->setValue (0.3333f);
        savedValues = liveValues (processor);
        saved = stateOf (processor);
    }

    Zk417_ex9AudioProcessor restored;
    const ProgramRecordsProbe restoredRecords (restored);
    restore (restored, saved);

    EXPECT_EQ (liveValues (restored), savedValues);
    EXPECT_EQ (restored.getCurrentProgram(), 12);
    EXPECT_EQ (nameOf (restoredRecords.currentProgram), oddName);
    const auto text = textOf (stateOf (restored));
    // é is written as a numeric character reference, and <, &, > and " as entities, while the
    // apostrophe stays as it is.
    EXPECT_TRUE (text.contains ("NAME=\"Caf&#233; &lt;&amp;&gt; &quot;quoted&quot; 'x'\" NUMBER=\"12\"")) << text;
}

TEST (StateBlob, AStoredNameIsSavedAsTheProgramListShowsIt)
{
    struct Case
    {
        const char* what;
        const char* storedBytes;
    };

    // The same visible name stored two ways. Both must show as the same text in the program list,
    // and the state must save that text.
    const Case cases[] = {
        { "ISO 8859-1 bytes, as in a bank from elsewhere", "Cr\xe8me br\xfbl\xe9" "e" },
        { "UTF-8, as the editor stores names", "Cr\xc3\xa8me br\xc3\xbbl\xc3\xa9" "e" },
    };

    const auto shownText = juce::String::fromUTF8 ("Cr\xc3\xa8me br\xc3\xbbl\xc3\xa9" "e");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::MemoryBlock saved;

        {
            Zk417_ex9AudioProcessor processor;
            const ProgramRecordsProbe records (processor);
            // Raw bytes go straight into the bank record's name, bypassing the editor.
            std::strcpy (records.bank[3].name, c.storedBytes);
            processor.setCurrentProgram (3);
            ASSERT_EQ (processor.getStoredProgramNames()[3], shownText);

            saved = stateOf (processor);
            const auto xml = juce::parseXML (textOf (saved));
            ASSERT_NE (xml, nullptr);
            EXPECT_EQ (xml->getChildByName ("PROGRAM")->getStringAttribute ("NAME"), shownText);
        }

        // Restored and saved again, the name stays what the list showed.
        Zk417_ex9AudioProcessor restored;
        restore (restored, saved);
        EXPECT_EQ (restored.getCurrentProgramName(), shownText);
        // Restoring and saving again gives identical bytes, so the name does not drift between
        // encodings.
        EXPECT_EQ (stateOf (restored), saved);
    }
}

TEST (StateBlob, UnreadableBlobsChangeNothingButOpenTheRestoreWindow)
{
    const auto good = wrap (document ("<PROGRAM NAME=\"n\" NUMBER=\"9\"/>" + param ("intensity", "1")));
    const auto text = document ("<PROGRAM NAME=\"n\" NUMBER=\"9\"/>");

    auto wrongMagic = good;
    static_cast<char*> (wrongMagic.getData())[0] = 'W';

    // "eight bytes" is magic plus length with no text; "another root" differs only by a trailing
    // S.
    const struct { const char* what; juce::MemoryBlock blob; } cases[] = {
        { "empty", juce::MemoryBlock() },
        { "eight bytes", juce::MemoryBlock (good.getData(), 8) },
        { "wrong magic", wrongMagic },
        { "length 0", wrap (text, 0) },
        { "negative length", wrap (text, 0xFFFFFFF0u) },
        { "text that does not parse", wrap ("<ZK417EX9PRESET><PROGRAM NUMBER=\"9\"") },
        { "not XML at all", wrap ("\x01\x02 hello") },
        { "another root", wrap (document ("<PROGRAM NAME=\"n\" NUMBER=\"9\"/>", "ZK417EX9PRESETS")) },
    };

    for (const auto& c : cases)
    {
        Zk417_ex9AudioProcessor processor;
        const ProgramRecordsProbe records (processor);
        processor.setCurrentProgram (3);
        setLiveValue (processor, P::intensity, 1);
        const auto live = liveValues (processor);
        const auto current = bytesOf (&records.currentProgram, sizeof (ProgramRecord));
        // Zeroed, so that the check below proves this very call stamped the restore time, even
        // though it changed nothing else.
        processor.lastStateRestoreMs = 0;

        // An empty blob arrives as a null pointer with size 0.
        processor.setStateInformation (c.blob.getSize() > 0 ? c.blob.getData() : nullptr, (int) c.blob.getSize());

        EXPECT_EQ (liveValues (processor), live) << c.what;
        EXPECT_EQ (processor.getCurrentProgram(), 3) << c.what;
        EXPECT_EQ (bytesOf (&records.currentProgram, sizeof (ProgramRecord)), current) << c.what;
        EXPECT_GT (processor.lastStateRestoreMs.load(), juce::Time::currentTimeMillis() - 10000) << c.what;
    }
}

TEST (StateBlob, LengthFieldLargerThanTheDataReadsOnlyTheBytesPresent)
{
    const auto text = document ("<PROGRAM NAME=\"Long\" NUMBER=\"4\"/>" + param ("echo_vol", "3"));

    for (bool trailingZero : { true, false })
    {
        // Lengths one past the text (which covers the zero byte when present), a million, and the
        // largest int. The text must be read in every case, with or without the trailing zero.
        for (int64_t length : { (int64_t) text.getNumBytesAsUTF8() + 1, (int64_t) 1000000, (int64_t) 0x7FFFFFFF })
        {
            Zk417_ex9AudioProcessor processor;
            const ProgramRecordsProbe records (processor);
            restore (processor, wrap (text, length, trailingZero));

            EXPECT_EQ (processor.getCurrentProgram(), 4) << length;
            EXPECT_EQ (nameOf (records.currentProgram), "Long") << length;
            EXPECT_EQ (liveValues (processor)[P::echoVolume], 3) << length;
        }
    }
}

TEST (StateBlob, TagCaseIsIgnoredAttributeCaseIsNot)
{
    auto defaultsWith = [] (int index, int value)
    {
        auto values = defaultValues();
        values[(size_t) index] = value;
        return values;
    };

    // Tag names match in any case, attribute names only exactly. A misspelt ValueMidi gives 0, a
    // misspelt ID drops the element, and a misspelt NAME or NUMBER leaves program 0 with an empty
    // name.
    const struct { const char* what; juce::String text; int number; const char* name; Values values; } cases[] = {
        { "lower-case root", document ("<PROGRAM NAME=\"a\" NUMBER=\"2\"/>" + param ("tape_len", "5"), "zk417ex9preset"), 2, "a", defaultsWith (P::tapeLength, 5) },
        { "mixed-case element tags", document ("<Program NAME=\"b\" NUMBER=\"3\"/><param ID=\"tape_len\" ValueMidi=\"6\"/>"), 3, "b", defaultsWith (P::tapeLength, 6) },
        { "id instead of ID passes the element over", document ("<PROGRAM NAME=\"c\" NUMBER=\"4\"/><PARAM id=\"tape_len\" ValueMidi=\"7\"/>"), 4, "c", defaultValues() },
        { "valuemidi instead of ValueMidi gives 0", document ("<PROGRAM NAME=\"d\" NUMBER=\"5\"/><PARAM ID=\"tape_len\" valuemidi=\"8\"/>"), 5, "d", defaultsWith (P::tapeLength, 0) },
        { "name and number in lower case are missing", document ("<PROGRAM name=\"e\" number=\"6\"/>"), 0, "", defaultValues() },
        { "no PROGRAM element", document (param ("tape_len", "9")), 0, "", defaultsWith (P::tapeLength, 9) },
        { "a later PROGRAM and PARAM replace earlier ones",
          document ("<PROGRAM NAME=\"f\" NUMBER=\"7\"/>" + param ("tape_len", "1") + "<PROGRAM NAME=\"g\" NUMBER=\"8\"/>" + param ("tape_len", "2")),
          8, "g", defaultsWith (P::tapeLength, 2) },
        { "unknown ids and elements are passed over",
          document ("<PROGRAM NAME=\"h\" NUMBER=\"9\"/><OTHER ID=\"tape_len\" ValueMidi=\"3\"/>" + param ("sync_div", "4") + param ("Tape_len", "5")),
          9, "h", defaultValues() },
    };

    for (const auto& c : cases)
    {
        Zk417_ex9AudioProcessor processor;
        const ProgramRecordsProbe records (processor);
        // initBank, then program 0 loaded, so values the blob leaves out fall back to
        // defaultValues whatever the bank file held.
        processor.initBank();
        processor.loadProgram (records.bank[0]);
        restore (processor, wrap (c.text));

        EXPECT_EQ (processor.getCurrentProgram(), c.number) << c.what;
        EXPECT_EQ (nameOf (records.currentProgram), c.name) << c.what;
        EXPECT_EQ (liveValues (processor), c.values) << c.what;
    }
}

TEST (StateBlob, NumbersAreReadLikeAtoiAndNumbersOutsideTheBankKeepThePreviousOne)
{
    // NUMBER is read like atoi: " +5x" gives 5. Numbers outside the bank keep program 3:
    // "99999999999" clamps to the int maximum, which is still outside, so 3 stays.
    const struct { const char* number; int expected; } cases[] = {
        { "12", 12 }, { " +5x", 5 }, { "\t 0042", 42 }, { "abc", 0 }, { "", 0 },
        { "128", 3 }, { "-1", 3 }, { "99999999999", 3 }, { "-2147483648", 3 }, { "2147483647", 3 },
    };

    for (const auto& c : cases)
    {
        Zk417_ex9AudioProcessor processor;
        processor.setCurrentProgram (3);
        restore (processor, wrap (document (juce::String ("<PROGRAM NAME=\"x\" NUMBER=\"") + c.number + "\"/>")));
        EXPECT_EQ (processor.getCurrentProgram(), c.expected) << "NUMBER=\"" << c.number << "\"";
    }

    // ValueMidi text is read the same way: "0x10" stops at the x and gives 0, and "--3" gives 0.
    const struct { const char* text; int expected; } values[] = {
        { " 12abc", 12 }, { "+7", 7 }, { "0x10", 0 }, { "\n9", 9 }, { "--3", 0 },
    };

    for (const auto& c : values)
    {
        Zk417_ex9AudioProcessor processor;
        const ProgramRecordsProbe records (processor);
        restore (processor, wrap (document (param ("h1_qual", c.text))));
        // The parsed number lands both in the record's slot and in the live value.
        EXPECT_EQ (records.currentProgram.slots[P::head1Quality].value, c.expected) << c.text;
        EXPECT_EQ (liveValues (processor)[P::head1Quality], c.expected) << c.text;
    }
}

TEST (IntegerText, ReadsLikeAtoiAndHoldsTheIntLimits)
{
    // Overflow clamps instead of wrapping: "2147483648" gives 2147483647, and any lower text gives
    // the int minimum.
    const struct { const char* text; int expected; } cases[] = {
        { "0", 0 }, { "17", 17 }, { "-17", -17 }, { "+17", 17 }, { "  \t\n\v\f\r8", 8 }, { "8 9", 8 },
        { "", 0 }, { "-", 0 }, { "+-1", 0 }, { "x1", 0 }, { "1.9", 1 }, { "2147483647", 2147483647 },
        { "2147483648", 2147483647 }, { "-2147483648", -2147483647 - 1 }, { "-99999999999999999999", -2147483647 - 1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (IntegerText::read (c.text), c.expected) << c.text;
}

TEST (StateBlob, MissingParamsKeepTheLastAppliedProgramNotTheLiveValues)
{
    startFromFactoryBank();
    Zk417_ex9AudioProcessor processor;
    const ProgramRecordsProbe records (processor);
    // Live edits are made after the program is applied, so the restore below must fall back to
    // program 3's stored values, not to these edits.
    processor.setCurrentProgram (3); // Just springs: mode_sel 11, rev_vol 27, st_wide 16
    setLiveValue (processor, P::modeSelect, 2);
    setLiveValue (processor, P::reverbVolume, 100);

    restore (processor, wrap (document ("<PROGRAM NAME=\"Partial\" NUMBER=\"3\"/>" + param ("rpt_rate", "5"))));

    const auto values = liveValues (processor);
    EXPECT_EQ (values[P::modeSelect], 11);
    EXPECT_EQ (values[P::reverbVolume], 27);
    EXPECT_EQ (values[P::stereoWidth], 16);
    EXPECT_EQ (values[P::repeatRate], 5);
    EXPECT_EQ (nameOf (records.currentProgram), "Partial");
}

TEST (StateBlob, ValuesGoToTheSlotOfTheParameterIndexWhateverItsId)
{
    Zk417_ex9AudioProcessor processor;
    const ProgramRecordsProbe records (processor);
    // The record puts id st_wide in slot 0 and input_l in slot 5.
    processor.loadProgram (makeRecord ({ { 0, "st_wide", 7 }, { 5, "input_l", 33 } }));

    // input_l's parameter index is slot 0, so its 90 lands there. The live values then follow the
    // ids the slots carry: st_wide gets 90, and input_l gets the 33 from slot 5.
    restore (processor, wrap (document (param ("input_l", "90"))));

    const auto values = liveValues (processor);
    EXPECT_EQ (values[P::stereoWidth], 90) << "slot 0 carries st_wide";
    EXPECT_EQ (values[P::inputLeft], 33) << "input_l takes the value of the slot that carries its id";
    EXPECT_STREQ (records.currentProgram.slots[0].id, "st_wide");
}

TEST (StateBlob, RenamingTheCurrentBankProgramDoesNotRenameTheState)
{
    startFromFactoryBank();
    Zk417_ex9AudioProcessor processor;
    processor.setCurrentProgram (2);
    // Renames the bank entry only; the state keeps the name of the program as it was applied.
    processor.changeProgramName (2, "Renamed");

    const auto text = textOf (stateOf (processor));
    EXPECT_TRUE (text.contains ("<PROGRAM NAME=\"Practically digital\" NUMBER=\"2\"/>")) << text;
    EXPECT_EQ (processor.getProgramName (2), "Renamed");
}

// A hostile blob pushed parameters far outside 0..1 (1.69e7, -0.039), and the
// host was told so. Values that never reach the engine now reach neither the
// parameter nor the host; values the engine takes are held at the maximum.
TEST (StateBlob, ValuesOutsideAParametersRangeNeverLeaveZeroToOne)
{
    // Stands in for a host: it counts every notification reporting a normalized value outside
    // 0..1.
    struct HostView : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float value) override   { outside += (value < 0.0f || value > 1.0f) ? 1 : 0; }
        void parameterGestureChanged (int, bool) override         {}
        int outside = 0;
    };

    // Out-of-range rpt_rate values leave its 64, while 127 is taken. sync_sw 5 is held at 1, and
    // mode_sel 50 is held at 11, while 128 and the int minimum leave mode_sel at 6.
    const struct { const char* id; const char* valueMidi; int expected; } cases[] = {
        { "rpt_rate", "2147483647",  64 },
        { "rpt_rate", "-5",          64 },
        { "rpt_rate", "128",         64 },
        { "rpt_rate", "127",        127 },
        { "sync_sw",  "5",            1 },
        { "sync_sw",  "-1",           0 },
        { "mode_sel", "50",          11 },
        { "mode_sel", "128",          6 },
        { "mode_sel", "-2147483648",  6 },
    };

    for (const auto& c : cases)
    {
        const auto what = std::string (c.id) + " " + c.valueMidi;
        Zk417_ex9AudioProcessor processor;
        HostView host;

        // A listener on every parameter, so a stray notification from any of them is counted, not
        // just from the one the blob names.
        for (auto* parameter : processor.parameters)
            parameter->addListener (&host);

        restore (processor, wrap (document (param (c.id, c.valueMidi))));

        EXPECT_EQ (liveValues (processor)[(size_t) Zk417_ex9AudioProcessor::findParameterIndex (c.id)], c.expected) << what;
        EXPECT_EQ (host.outside, 0) << what;

        for (auto* parameter : processor.parameters)
        {
            EXPECT_GE (parameter->getValue(), 0.0f) << what;
            EXPECT_LE (parameter->getValue(), 1.0f) << what;
            // The host is destroyed before the processor, so each listener is removed here while
            // both still exist.
            parameter->removeListener (&host);
        }
    }
}

// Blobs that would crash JUCE's XML parser are refused before it sees them.
TEST (StateBlob, TextUnsafeForTheXmlParserIsRefused)
{
    const auto head = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> ");
    const auto program = juce::String ("<PROGRAM NUMBER=\"7\"/>") + param ("rpt_rate", "5");

    // Every refused blob must leave program 3 and rpt_rate at 64. The accepted one has exactly 40
    // elements (one PROGRAM, one rpt_rate and 38 eq_bass) among comments, processing instructions
    // and CDATA, against the 300 of the refused flat case.
    const struct { const char* what; juce::MemoryBlock blob; bool accepted; } cases[] = {
        { "nested a million deep", wrap (document (juce::String::repeatedString ("<a>", 1000000))), false },
        { "300 flat elements", wrap (document (juce::String::repeatedString ("<x/>", 300) + program)), false },
        { "an entity that names itself",
          wrap (head + "<!DOCTYPE ZK417EX9PRESET [<!ENTITY a \"x&a;\">]><ZK417EX9PRESET>" + program + "<PROGRAM NAME=\"&a;\"/></ZK417EX9PRESET>"), false },
        { "ending in a character reference", wrap (head + "<ZK417EX9PRESET>" + program + "<a>&#x"), false },
        { "text after a processing instruction", wrap (document (program + "<?pi?>text")), false },
        { "ending inside a UTF-8 sequence",
          [&] { auto b = wrap (head + "<ZK417EX9PRESET>" + program + "text", 0x7FFFFFFF, false); b.append ("\xf8lu", 3); return b; }(), false },
        { "our own 40 with comments and a processing instruction",
          wrap (document (juce::String::repeatedString ("<!-- a comment --><?pi?>", 50) + program
                            + juce::String::repeatedString (param ("eq_bass", "5"), 38) + "<![CDATA[ text ]]>")), true },
    };

    for (const auto& c : cases)
    {
        Zk417_ex9AudioProcessor processor;
        processor.setCurrentProgram (3);
        restore (processor, c.blob);
        // Accepted means program 7 and rpt_rate 5 were applied; refused means nothing moved.
        EXPECT_EQ (processor.getCurrentProgram(), c.accepted ? 7 : 3) << c.what;
        EXPECT_EQ (liveValues (processor)[P::repeatRate], c.accepted ? 5 : 64) << c.what;
    }
}
