/*
 * Tests that the three global settings survive a trip through the XML settings file in the
 * fixture's scratch folder. They cover reading, writing, round trips, hostile or broken input,
 * failed writes and the order in which processors save. Each test writes or reads the file through
 * the fixture's helpers (file, folder, writeBytes, readBytes, childNames). It then drives
 * Zk417_ex9AudioProcessor through loadSettings and saveSettings, or through its constructor and
 * destructor, which read and write the same file. The results are checked on globalSettings and on
 * outputGain, which is derived from the level.
 */
#include "GlobalSettings.h"
#include "PluginProcessor.h"
#include "../support/ScratchSettings.h"
#include "UnusableFile.h"
#include "XmlFile.h"
#include "XmlSafety.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ScratchSettings;

namespace
{
    // Uses CRLF line endings like a saved file. The root parameter lets cases try other root tags.
    std::string settingsDocument (const std::string& body, const std::string& root = "ZK417SETTINGS")
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<" + root + ">\r\n" + body + "</" + root + ">\r\n";
    }

    // The element text "x" stands where a saved file puts a label; the expected values show the
    // reader ignores it.
    std::string setting (const std::string& id, const std::string& value)
    {
        return "  <SETTING ID=\"" + id + "\" Value=\"" + value + "\">x</SETTING>\r\n";
    }

    // Order is output level, show tool tips, receive program changes, matching the glb_olv,
    // glb_stt and glb_rpc order of a saved file.
    std::array<int, 3> valuesOf (const Zk417_ex9AudioProcessor& processor)
    {
        return { processor.globalSettings[0].load(), processor.globalSettings[1].load(), processor.globalSettings[2].load() };
    }

    using SettingsFile = Fixture;
}

TEST (GlobalSettings, OutputGainForEveryLevel)
{
    // The cases fit gain = 2^((level - 2) / 4). For example, level 3 gives 2^0.25 = 1.18921, and
    // level -2 gives 2^-1 = 0.5.
    const struct { int level; float gain; } cases[] = {
        { 0, 0.70711f }, { 1, 0.84090f }, { 2, 1.0f }, { 3, 1.18921f }, { 4, 1.41421f },
        { 6, 2.0f }, { -2, 0.5f }, { 10, 4.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (GlobalSettings::outputGainForLevel (c.level), c.gain, 1.0e-5f) << c.level;

    // Level 2 must be exactly unity, not merely near it.
    EXPECT_EQ (GlobalSettings::outputGainForLevel (2), 1.0f);

    // Levels from a file are kept as read; the gain must stay a usable number.
    EXPECT_EQ (GlobalSettings::outputGainForLevel (std::numeric_limits<int>::max()), std::numeric_limits<float>::max());
    // The extremes must clamp: int max gives float max rather than infinity, and int min gives
    // exactly zero.
    EXPECT_EQ (GlobalSettings::outputGainForLevel (std::numeric_limits<int>::min()), 0.0f);
}

// Defaults are {2, 1, 0}. Every failed or rejected read brings back all three, not only the level
// poisoned with 99 before each load.
TEST_F (SettingsFile, ReadingFiles)
{
    const int intMax = std::numeric_limits<int>::max();
    const int intMin = std::numeric_limits<int>::min();
    const std::string written = settingsDocument (setting ("glb_olv", "4") + setting ("glb_stt", "0") + setting ("glb_rpc", "1"));

    // Root and element names match in any case, but the ID and Value attribute names and the ID
    // values must match exactly. A known SETTING without a usable Value reads as 0. Values go
    // through atoi-style parsing that saturates at the int limits, and levels out of range are
    // kept. The size limit lies between the 50000-character comment that is accepted and the 70000
    // spaces that are rejected.
    const struct { const char* name; std::string content; std::array<int, 3> values; } cases[] = {
        { "only glb_stt",            settingsDocument (setting ("glb_stt", "0")),                   { 2, 0, 0 } },
        { "all three",               written,                                                       { 4, 0, 1 } },
        { "glb_olv without Value",   settingsDocument ("<SETTING ID=\"glb_olv\"/>"),               { 0, 1, 0 } },
        { "root in lower case",      settingsDocument (setting ("glb_rpc", "1"), "zk417settings"),  { 2, 1, 1 } },
        { "root in mixed case",      settingsDocument (setting ("glb_rpc", "1"), "Zk417Settings"),  { 2, 1, 1 } },
        { "other root",              settingsDocument (setting ("glb_rpc", "1"), "ZK417SETTING"),   { 2, 1, 0 } },
        { "element in lower case",   settingsDocument ("<setting ID=\"glb_rpc\" Value=\"1\"/>"),   { 2, 1, 1 } },
        { "ID in lower case",        settingsDocument ("<SETTING id=\"glb_rpc\" Value=\"1\"/>"),   { 2, 1, 0 } },
        { "Value in lower case",     settingsDocument ("<SETTING ID=\"glb_stt\" value=\"1\"/>"),   { 2, 0, 0 } },
        { "id value in upper case",  settingsDocument (setting ("GLB_RPC", "1")),                   { 2, 1, 0 } },
        { "unknown and missing ids", settingsDocument (setting ("glb_xyz", "1") + "<SETTING Value=\"3\"/>"), { 2, 1, 0 } },
        { "other elements",          settingsDocument ("<PARAM ID=\"glb_olv\" Value=\"0\"/>"),     { 2, 1, 0 } },
        { "later element wins",      settingsDocument (setting ("glb_olv", "0") + setting ("glb_olv", "3")), { 3, 1, 0 } },
        { "out of range kept",       settingsDocument (setting ("glb_olv", "6") + setting ("glb_rpc", "-7")), { 6, 1, -7 } },
        { "atoi: blanks and sign",   settingsDocument (setting ("glb_olv", " \t+3")),               { 3, 1, 0 } },
        { "atoi: trailing text",     settingsDocument (setting ("glb_olv", "1.9dB")),               { 1, 1, 0 } },
        { "atoi: no digits",         settingsDocument (setting ("glb_olv", "high")),                { 0, 1, 0 } },
        { "atoi: sign only",         settingsDocument (setting ("glb_olv", "-")),                   { 0, 1, 0 } },
        { "atoi: overflow",          settingsDocument (setting ("glb_olv", "99999999999999999999")), { intMax, 1, 0 } },
        { "atoi: underflow",         settingsDocument (setting ("glb_olv", "-2147483649")),         { intMin, 1, 0 } },
        { "atoi: int limits",        settingsDocument (setting ("glb_olv", "-2147483648") + setting ("glb_rpc", "2147483647")), { intMin, 1, intMax } },
        { "empty file",              "",                                                            { 2, 1, 0 } },
        { "truncated file",          written.substr (0, written.size() / 2),                         { 2, 1, 0 } },
        { "binary garbage",          std::string ("\x00\xff\x3c\x9a\x01ZK417\xfe<<>>\x00\x7f", 17), { 2, 1, 0 } },
        { "text, not XML",           "glb_olv=4\n",                                                 { 2, 1, 0 } },
        { "large but within limits", settingsDocument (setting ("glb_olv", "1") + "<!--" + std::string (50000, 'x') + "-->"), { 1, 1, 0 } },
        { "too large",               settingsDocument (setting ("glb_olv", "1") + std::string (70000, ' ')), { 2, 1, 0 } },
    };

    Zk417_ex9AudioProcessor processor;
    const auto target = file ("Settings.xml");

    for (const auto& c : cases)
    {
        writeBytes (target, c.content);
        // Without this reset, a failing case that kept the previous case's level would pass
        // whenever the two levels happened to match.
        processor.globalSettings[0] = 99;
        processor.loadSettings();

        EXPECT_EQ (valuesOf (processor), c.values) << c.name;
        // outputGain is recomputed from the level on every load, including loads that fall back to
        // defaults.
        EXPECT_EQ (processor.outputGain.load(), GlobalSettings::outputGainForLevel (c.values[0])) << c.name;
    }

    // A missing file gives defaults and a gain of exactly 1.
    target.deleteFile();
    processor.loadSettings();
    EXPECT_EQ (valuesOf (processor), (std::array<int, 3> { 2, 1, 0 }));
    EXPECT_EQ (processor.outputGain.load(), 1.0f);

    // A folder in place of the file is read as no settings at all.
    target.createDirectory();
    processor.loadSettings();
    EXPECT_EQ (valuesOf (processor), (std::array<int, 3> { 2, 1, 0 }));
}

TEST_F (SettingsFile, HostileDocumentsNeitherCrashNorHang)
{
    // Builds the root, one glb_rpc setting and depth nested <a> elements, left unclosed when
    // closed is false. That makes depth + 2 element starts in all.
    const auto nested = [] (int depth, bool closed)
    {
        std::string s = "<ZK417SETTINGS>" + setting ("glb_rpc", "1");
        for (int i = 0; i < depth; ++i) s += "<a>";
        for (int i = 0; closed && i < depth; ++i) s += "</a>";
        return s + "</ZK417SETTINGS>";
    };

    // An expected 0 means the whole document was thrown away, so the glb_rpc setting before the
    // trouble is not applied either. An undeclared entity alone still lets the document be read.
    const struct { const char* name; std::string content; int receiveProgramChanges; } cases[] = {
        // Entities that refer to themselves (the parser's expansion recursed
        // until the stack ran out), multiply, or name a file outside.
        { "self-referring entity", "<!DOCTYPE ZK417SETTINGS [<!ENTITY a \"xxa;&\">]><ZK417SETTINGS>&a;" + setting ("glb_rpc", "1") + "</ZK417SETTINGS>", 0 },
        { "entity loop",           "<!DOCTYPE ZK417SETTINGS [<!ENTITY a \"&b;&b;\"><!ENTITY b \"&a;&a;\">]><ZK417SETTINGS ID=\"&a;\"/>", 0 },
        { "external document",     "<!DOCTYPE ZK417SETTINGS SYSTEM \"/etc/passwd\"><ZK417SETTINGS>&x;</ZK417SETTINGS>", 0 },
        { "undeclared entity",     "<ZK417SETTINGS>&x;" + setting ("glb_rpc", "1") + "</ZK417SETTINGS>", 1 },
        // Nesting that fits the size limit but needs megabytes of stack to
        // parse, nesting just past the limit, and nesting at the limit (the
        // root and its children are two levels).
        { "deep nesting",          nested (20000, false), 0 },
        { "nesting past the limit", nested (XmlSafety::maxElementStarts - 1, true), 0 },
        { "nesting at the limit",  nested (XmlSafety::maxElementStarts - 2, true), 1 },
    };

    Zk417_ex9AudioProcessor processor;

    for (const auto& c : cases)
    {
        writeBytes (file ("Settings.xml"), c.content);
        processor.loadSettings();
        // Only glb_rpc differs from the defaults, because no case sets anything else.
        EXPECT_EQ (valuesOf (processor), (std::array<int, 3> { 2, 1, c.receiveProgramChanges })) << c.name;
    }
}

// The saved layout is fixed: the header with CRLF, the root, then three SETTING elements in order,
// each carrying ID before Value and a label as text.
TEST_F (SettingsFile, WrittenFileHoldsThreeSettingsInOrder)
{
    Zk417_ex9AudioProcessor processor;
    processor.globalSettings[0] = 4;
    processor.globalSettings[1] = 0;
    processor.globalSettings[2] = 1;
    processor.saveSettings();

    const auto text = readBytes (file ("Settings.xml"));
    EXPECT_EQ (text.rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n", 0), 0u);

    // Parsing with JUCE checks the structure, while the rfind check above covers the exact leading
    // bytes.
    auto root = juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size()));
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "ZK417SETTINGS");
    ASSERT_EQ (root->getNumChildElements(), 3);

    const struct { const char* id; const char* value; const char* label; } expected[] = {
        { "glb_olv", "4", "Output Level" },
        { "glb_stt", "0", "Show Tool Tips" },
        { "glb_rpc", "1", "Receive MIDI Program" },
    };

    for (int i = 0; i < 3; ++i)
    {
        const auto* element = root->getChildElement (i);
        EXPECT_EQ (element->getTagName(), "SETTING");
        ASSERT_EQ (element->getNumAttributes(), 2);
        EXPECT_EQ (element->getAttributeName (0), "ID");
        EXPECT_EQ (element->getAttributeValue (0), expected[i].id);
        EXPECT_EQ (element->getAttributeName (1), "Value");
        EXPECT_EQ (element->getAttributeValue (1), expected[i].value);
        EXPECT_EQ (element->getAllSubText(), expected[i].label);
    }
}

// Includes values out of range and the int limits, which the reader keeps as read.
TEST_F (SettingsFile, RoundTrips)
{
    const std::array<int, 3> cases[] = {
        { 2, 1, 0 }, { 0, 0, 1 }, { 4, 1, 1 }, { 6, -1, 2 },
        { std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 0 },
    };

    Zk417_ex9AudioProcessor processor;

    for (const auto& values : cases)
    {
        for (size_t i = 0; i < 3; ++i)
            processor.globalSettings[i] = values[i];

        processor.saveSettings();

        // Filling with 12345 proves the values after the load came from the file.
        for (auto& value : processor.globalSettings)
            value = 12345;

        processor.loadSettings();
        EXPECT_EQ (valuesOf (processor), values);
        EXPECT_EQ (processor.outputGain.load(), GlobalSettings::outputGainForLevel (values[0]));
    }
}

// A new processor reads the file, and destroying it saves its values. Locals die in reverse order,
// so first saves after second and its {3, 1, 1} is what next reads. Level 3 gives 1.18921.
TEST_F (SettingsFile, TheProcessorDestroyedLastDecidesWhatTheNextOneReads)
{
    {
        Zk417_ex9AudioProcessor first;
        EXPECT_EQ (valuesOf (first), (std::array<int, 3> { 2, 1, 0 }));
        EXPECT_EQ (first.outputGain.load(), 1.0f);
        first.globalSettings[0] = 3;
        first.globalSettings[2] = 1;

        Zk417_ex9AudioProcessor second;
        second.globalSettings[0] = 0;
    } // second goes first, then first writes over it

    Zk417_ex9AudioProcessor next;
    EXPECT_EQ (valuesOf (next), (std::array<int, 3> { 3, 1, 1 }));
    EXPECT_NEAR (next.outputGain.load(), 1.18921f, 1.0e-5f);
}

// A save that cannot finish must leave the earlier file byte for byte and leave no extra file in
// the folder.
TEST_F (SettingsFile, AFailedWriteLeavesThePreviousFileWhole)
{
    Zk417_ex9AudioProcessor processor;
    const auto target = file ("Settings.xml");
    processor.globalSettings[0] = 3;
    processor.saveSettings();
    const auto good = readBytes (target);
    // More than 100 bytes makes the half-size cut fall well inside the file.
    ASSERT_GT (good.size(), 100u);
    const auto filesBefore = childNames();
    processor.globalSettings[0] = 1;

    {
        // Writes are cut off halfway through the new file.
        ShortWrites fullDisk ((rlim_t) good.size() / 2);
        processor.saveSettings();
    }

    EXPECT_EQ (readBytes (target), good);

    // The read-only check runs only where the platform lets a folder refuse writes.
    if (canTestReadOnlyFolders())
    {
        folder().setReadOnly (true);
        processor.saveSettings();
        folder().setReadOnly (false);
        EXPECT_EQ (readBytes (target), good);
    }

    // No temporary file stays behind.
    EXPECT_EQ (childNames(), filesBefore);

    // A folder where the file should be: kept aside whole before the file is written.
    target.deleteFile();
    // A folder at the file's path is kept aside whole under keptName (target, 1). The save then
    // succeeds, and the level 1 written reads back.
    target.getChildFile ("keep").create();
    EXPECT_TRUE (processor.saveSettings());
    EXPECT_TRUE (UnusableFile::keptName (target, 1).getChildFile ("keep").existsAsFile());
    processor.loadSettings();
    EXPECT_EQ (processor.globalSettings[0].load(), 1);
    auto withKeptFolder = filesBefore;
    withKeptFolder.add (UnusableFile::keptName (target, 1).getFileName());
    withKeptFolder.sort (false);
    EXPECT_EQ (childNames(), withKeptFolder);

    // A plain file where the folder should be.
    folder().deleteRecursively();
    // A plain file where the settings folder belongs makes saving fail without touching it, and
    // loading then gives defaults.
    writeBytes (folder(), "not a folder");
    processor.saveSettings();
    processor.loadSettings();
    EXPECT_EQ (readBytes (folder()), "not a folder");
    EXPECT_EQ (valuesOf (processor), (std::array<int, 3> { 2, 1, 0 }));
}

// The folder is removed first, so saving must create it again.
TEST_F (SettingsFile, SavingCreatesTheFolder)
{
    Zk417_ex9AudioProcessor processor;
    folder().deleteRecursively();
    processor.globalSettings[1] = 0;
    processor.saveSettings();

    // Setting 1 before the load proves that the 0 read back came from the file written above.
    processor.globalSettings[1] = 1;
    processor.loadSettings();
    EXPECT_EQ (processor.globalSettings[1].load(), 0);
}
