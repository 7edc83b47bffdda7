// The guard in front of JUCE's XML parser refuses what the parser cannot read
// safely, and only that.

#include "PluginProcessor.h"
#include "ScratchSettings.h"
#include "XmlFile.h"
#include "XmlParserWalk.h"
#include "XmlSafety.h"

#include <gtest/gtest.h>

#include <iterator>
#include <pthread.h>
#include <random>

using namespace ScratchSettings;

namespace
{
    constexpr int rptRate = 5;

    std::string mapWith (const std::string& body, const std::string& prolog = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")
    {
        return prolog + "<ZK417MIDIMAP>\r\n" + body + "</ZK417MIDIMAP>\r\n";
    }

    const std::string rptRateEntry = "<PARAM ID=\"rpt_rate\" CC=\"74\" Channel=\"2\" Min=\"0\" Max=\"127\">Repeat Rate</PARAM>\r\n";

    std::string nested (int levels, const std::string& open = "<a>", const std::string& close = "</a>")
    {
        std::string s;
        for (int i = 0; i < levels; ++i) s += open;
        for (int i = 0; i < levels; ++i) s += close;
        return s;
    }

    // The text as UTF-16 with a byte-order mark.
    std::string utf16 (const std::string& text, bool bigEndian)
    {
        std::string bytes = bigEndian ? "\xfe\xff" : "\xff\xfe";

        for (const auto c : juce::String::fromUTF8 (text.data(), (int) text.size()))
        {
            const auto unit = (char16_t) c;
            const char high = (char) (unit >> 8), low = (char) (unit & 0xff);
            bytes += bigEndian ? std::string { high, low } : std::string { low, high };
        }

        return bytes;
    }

    // Loads a map file the way the MIDI-learn menu does; true when accepted and
    // its rpt_rate entry arrived.
    bool loadsRptRate (Zk417_ex9AudioProcessor& processor, const std::string& content)
    {
        const auto target = file ("Map.xml");
        writeBytes (target, content);
        processor.midiMap[(size_t) rptRate].cc = -1;
        return processor.loadMidiMap (target.getFullPathName()) && processor.midiMap[(size_t) rptRate].cc.load() == 74;
    }

    // Runs f on a thread with a stack of the given size.
    template <typename Function>
    void runOnSmallStack (size_t stackBytes, Function f)
    {
        pthread_attr_t attributes;
        pthread_attr_init (&attributes);
        ASSERT_EQ (pthread_attr_setstacksize (&attributes, stackBytes), 0);

        pthread_t thread;
        auto body = [] (void* context) -> void* { (*static_cast<Function*> (context))(); return nullptr; };
        ASSERT_EQ (pthread_create (&thread, &attributes, body, &f), 0);
        pthread_join (thread, nullptr);
        pthread_attr_destroy (&attributes);
    }

    int treeDepth (const juce::XmlElement& element)
    {
        int deepest = 0;

        for (auto* child = element.getFirstChildElement(); child != nullptr; child = child->getNextElement())
            deepest = juce::jmax (deepest, treeDepth (*child));

        return deepest + 1;
    }

    using XmlFiles = Fixture;
}

//==============================================================================
// The guard refused files the parser reads safely, and the user's map or
// settings were lost with them.
TEST_F (XmlFiles, DocumentsTheParserReadsSafelyAreRead)
{
    const auto ours = mapWith (rptRateEntry);

    const struct { const char* what; std::string content; } cases[] = {
        { "as we write it",                       ours },
        { "a Latin-1 byte in a display name",     mapWith ("<PARAM ID=\"intensity\" CC=\"3\">Intensit\xe9</PARAM>" + rptRateEntry) },
        { "a Latin-1 byte in a comment",          mapWith ("<!-- r\xe9glages -->" + rptRateEntry) },
        { "UTF-16, little-endian",                utf16 (mapWith (rptRateEntry, "<?xml version=\"1.0\" encoding=\"UTF-16\"?>"), false) },
        { "UTF-16, big-endian",                   utf16 (mapWith (rptRateEntry, "<?xml version=\"1.0\" encoding=\"UTF-16\"?>"), true) },
        { "UTF-8 with a byte-order mark",         "\xef\xbb\xbf" + ours },
        { "a DOCTYPE",                            mapWith (rptRateEntry, "<!DOCTYPE ZK417MIDIMAP>") },
        { "a DOCTYPE with element declarations",  mapWith (rptRateEntry, "<!DOCTYPE ZK417MIDIMAP [<!ELEMENT ZK417MIDIMAP (PARAM*)><!ATTLIST PARAM ID CDATA #REQUIRED>]>") },
        { "a DOCTYPE naming an outside file",     mapWith (rptRateEntry, "<!DOCTYPE ZK417MIDIMAP SYSTEM \"/etc/passwd\">") },
        { "three thousand elements",              mapWith (juce::String::repeatedString ("<PARAM ID=\"x\"/>", 3000).toStdString() + rptRateEntry) },
        { "nesting at the limit",                 mapWith (nested (XmlFile::maxNestingDepth - 1) + rptRateEntry) },
        { "markup inside quotes and CDATA",       mapWith ("<PARAM ID=\"x\" Min=\"</a></a></a>\" Max='<a><a>'><![CDATA[</a></a><b>]]></PARAM>" + rptRateEntry) },
        { "an undeclared entity",                 mapWith ("<PARAM ID=\"x\">&what;</PARAM>" + rptRateEntry) },
    };

    Zk417_ex9AudioProcessor processor;

    for (const auto& c : cases)
        EXPECT_TRUE (loadsRptRate (processor, c.content)) << c.what;
}

TEST_F (XmlFiles, DocumentsThatCouldCrashTheParserAreRefused)
{
    const int beyond = XmlFile::maxNestingDepth;

    const struct { const char* what; std::string content; } cases[] = {
        // Declared entities are expanded inside one another without end.
        { "an entity declaration",                mapWith (rptRateEntry, "<!DOCTYPE ZK417MIDIMAP [<!ENTITY a \"b\">]>") },
        { "one in lower case",                    mapWith (rptRateEntry, "<!DOCTYPE ZK417MIDIMAP [<!entity a \"b\">]>") },
        { "one from a parameter entity",          mapWith (rptRateEntry, "<!DOCTYPE ZK417MIDIMAP [%<!eNtItY;]>") },
        // Every level is a recursion of the parser.
        { "nesting past the limit",               mapWith (nested (beyond) + rptRateEntry) },
        { "past the limit with attributes",       mapWith (nested (beyond, "<a x=\"/>\" y='>'>") + rptRateEntry) },
        { "past the limit, never closed",         mapWith (rptRateEntry + nested (beyond).substr (0, 3 * (size_t) beyond)) },
        { "past the limit in an entity's name",   mapWith ("<PARAM>&" + juce::String::repeatedString ("<a>", beyond).toStdString() + ";</PARAM>" + rptRateEntry) },
        { "past the limit behind false closes",   mapWith (nested (beyond, "<a><!-- </a> -->", "</a>") + rptRateEntry) },
        // The parser reads on past the end of the text.
        { "ending in a character reference",      "<ZK417MIDIMAP>" + rptRateEntry + "<a>&#x" },
        { "one cut off in an entity's name",      mapWith ("<PARAM>&<a>&#x41;</PARAM>" + rptRateEntry) },
        // The parser goes round for ever.
        { "text after a processing instruction",  mapWith (rptRateEntry + "<PARAM><?pi?>text</PARAM>") },
        // Far larger than ours.
        { "70 KiB",                               mapWith (rptRateEntry + std::string (70 * 1024, ' ')) },
    };

    Zk417_ex9AudioProcessor processor;

    for (const auto& c : cases)
        EXPECT_FALSE (loadsRptRate (processor, c.content)) << c.what;
}

// A 7 KiB map nested 1,023 deep passed the old check and overflowed a
// 256 KiB stack inside loadMidiMap.
TEST_F (XmlFiles, NestingIsSafeOnASmallThreadStack)
{
    Zk417_ex9AudioProcessor processor;
    const auto deep = mapWith (nested (1022) + rptRateEntry);
    const auto deepest = mapWith (nested (XmlFile::maxNestingDepth - 1) + rptRateEntry);
    ASSERT_LT (deep.size(), 8u * 1024);

    bool deepLoaded = true, deepestLoaded = false;

    runOnSmallStack (256 * 1024, [&]
    {
        deepLoaded = loadsRptRate (processor, deep);
        deepestLoaded = loadsRptRate (processor, deepest);
    });

    EXPECT_FALSE (deepLoaded);
    EXPECT_TRUE (deepestLoaded);
}

// The walk must reach at least the depth the parser reaches, or the guard
// lets a document through that the parser recurses deeper on. For documents
// the parser reads, the deepest element sits one level below the deepest
// level whose children the parser read.
TEST (XmlParserWalk, ReachesTheDepthTheParserReaches)
{
    const char* const pieces[] = {
        "<a>", "</a>", "<b/>", "<c x=\"", "\">", "\"/>", "'", "=", " ", "\r\n", "text", "<", ">", "/", "&", ";",
        "&<a>;", "&<a><b>;", "&<a></a><a>;", "&#x41;", "&#65;", "&amp;", "<!-- ", " -->", "<![CDATA[", "]]>",
        "<?p ", "?>", "</", "<d y='1' z=\"2\">",
    };

    std::mt19937 random (417);
    int parsed = 0;

    for (int round = 0; round < 20000; ++round)
    {
        std::string body;
        const auto count = random() % 30;

        for (size_t i = 0; i < count; ++i)
            body += pieces[random() % std::size (pieces)];

        const auto prolog = (random() % 4 == 0) ? std::string ("<!DOCTYPE r>") : std::string();
        const auto text = juce::String::fromUTF8 ((prolog + "<r>" + body + "</r>").c_str());
        // The parser itself would read past the end or go round for ever on these.
        const auto walk = XmlParserWalk::walk (text, 1000);

        if (walk.readsPastEnd || walk.neverEnds)
            continue;

        if (auto root = juce::XmlDocument (text).getDocumentElement())
        {
            ++parsed;
            const auto depth = treeDepth (*root);
            ASSERT_GE (walk.deepestNesting, depth - 1) << text;
            ASSERT_LE (walk.deepestNesting, depth) << text;
        }
    }

    EXPECT_GT (parsed, 2000);
}

TEST (XmlParserWalk, FindsWhatWouldStopOrHurtTheParser)
{
    const struct { const char* text; int deepest; bool readsPastEnd; bool neverEnds; } cases[] = {
        { "<r/>",                          0, false, false },
        { "<r></r>",                       1, false, false },
        { "<r><a><b/></a></r>",            2, false, false },
        { "<r><a><a><a><a><a>",            5, false, false }, // stops beyond the limit of 4
        { "<r>&<a><a><a><a>;</r>",         5, false, false },
        { "<r><a>&#x",                     2, true,  false },
        { "<r a=\"&#x",                    0, true,  false },
        { "<r>&#x41</r>",                  1, false, false },
        { "<r>&<a>&#x41;</r>",             2, true,  false }, // the entity's name ends at the ';'
        { "<r>&#x41;&#65;&amp;&lt;</r>",   1, false, false },
        { "<r><?p x?>text</r>",            1, false, true },
        { "<r> \r\n <!-- c --><?p?>x</r>", 1, false, true },
        { "<r><a>&<b><?p?>x;</a></r>",     3, false, true },
        { "<r><?p?><a/>text<?p?></r>",     1, false, false },
    };

    for (const auto& c : cases)
    {
        const auto walk = XmlParserWalk::walk (c.text, 4);
        EXPECT_EQ (walk.deepestNesting, c.deepest) << c.text;
        EXPECT_EQ (walk.readsPastEnd, c.readsPastEnd) << c.text;
        EXPECT_EQ (walk.neverEnds, c.neverEnds) << c.text;
    }
}
