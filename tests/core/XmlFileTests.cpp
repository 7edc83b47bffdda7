// The guard in front of JUCE's XML parser refuses what the parser cannot read
// safely, and only that.

#include "ParameterIndex.h"
#include "PluginProcessor.h"
#include "../support/ScratchSettings.h"
#include "XmlFile.h"
#include "XmlSafety.h"

#include <gtest/gtest.h>

#include <iterator>
#include <pthread.h>
#include <random>

using namespace ScratchSettings;

namespace
{
    constexpr int rptRate = ParameterIndex::repeatRate;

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

    // Element starts a map file with our rpt_rate entry may add before the guard refuses it.
    int roomForElements()
    {
        return XmlSafety::maxElementStarts - XmlSafety::countElementStarts (juce::String (mapWith (rptRateEntry)));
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
        { "nesting at the limit",                 mapWith (nested (roomForElements()) + rptRateEntry) },
        { "a processing instruction before the root", "<?xml version=\"1.0\"?><?style x?>" + mapWith (rptRateEntry, "") },
        { "character references",                 mapWith ("<PARAM ID=\"x\" Min=\"&#x41;&#65;\">&#x42;&amp;&lt;</PARAM>" + rptRateEntry) },
        { "markup inside quotes and CDATA",       mapWith ("<PARAM ID=\"x\" Min=\"</a></a></a>\" Max='<a><a>'><![CDATA[</a></a><b>]]></PARAM>" + rptRateEntry) },
        { "an undeclared entity",                 mapWith ("<PARAM ID=\"x\">&what;</PARAM>" + rptRateEntry) },
    };

    Zk417_ex9AudioProcessor processor;

    for (const auto& c : cases)
        EXPECT_TRUE (loadsRptRate (processor, c.content)) << c.what;
}

TEST_F (XmlFiles, DocumentsThatCouldCrashTheParserAreRefused)
{
    const int beyond = roomForElements() + 1;

    const struct { const char* what; std::string content; } cases[] = {
        // Declared entities are expanded inside one another without end.
        { "an entity declaration",                mapWith (rptRateEntry, "<!DOCTYPE ZK417MIDIMAP [<!ENTITY a \"b\">]>") },
        { "one in lower case",                    mapWith (rptRateEntry, "<!DOCTYPE ZK417MIDIMAP [<!entity a \"b\">]>") },
        { "one from a parameter entity",          mapWith (rptRateEntry, "<!DOCTYPE ZK417MIDIMAP [%<!eNtItY;]>") },
        // Every level is a recursion of the parser.
        { "nesting past the limit",               mapWith (nested (beyond) + rptRateEntry) },
        { "past the limit with attributes",       mapWith (nested (beyond, "<a x=\"/>\" y='>'>") + rptRateEntry) },
        { "past the limit, never closed",         mapWith (rptRateEntry + nested (beyond).substr (0, 3 * (size_t) beyond)) },
        { "past the limit behind false closes",   mapWith (nested (beyond, "<a><!-- </a> -->", "</a>") + rptRateEntry) },
        { "far more elements than ours",          mapWith (juce::String::repeatedString ("<PARAM ID=\"x\"/>", 3000).toStdString() + rptRateEntry) },
        // An entity's name that starts with markup is parsed again as elements.
        { "markup in an entity's name",           mapWith ("<PARAM>&" + juce::String::repeatedString ("<a>", 8).toStdString() + ";</PARAM>" + rptRateEntry) },
        // The parser reads on past the end of the text.
        { "ending in a character reference",      "<ZK417MIDIMAP>" + rptRateEntry + "<a>&#x" },
        { "ending in its digits",                 "<ZK417MIDIMAP>" + rptRateEntry + "<a b=\"&#X4a" },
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
    const auto deepest = mapWith (nested (roomForElements()) + rptRateEntry);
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

// The element-start bound must hold for whatever the parser makes of a
// document the guard lets through, entities and broken markup included (a
// document on which the parser ran for ever would hang this test).
TEST (XmlSafety, NoAcceptedDocumentNestsDeeperThanItsElementStarts)
{
    const char* const pieces[] = {
        "<a>", "</a>", "<b/>", "<c x=\"", "\">", "\"/>", "'", "=", " ", "\r\n", "text", "<", ">", "/", "&", ";",
        "&<a>;", "&<a><b>;", "&#x41;", "&#65;", "&amp;", "&#x", "<!-- ", " -->", "<![CDATA[", "]]>",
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

        if (! XmlSafety::isSafeDocument (text))
            continue;

        if (auto root = juce::XmlDocument (text).getDocumentElement())
        {
            ++parsed;
            // Text elements are one level below the deepest element.
            ASSERT_LE (treeDepth (*root), XmlSafety::countElementStarts (text) + 1) << text;
        }
    }

    EXPECT_GT (parsed, 2000);
}

TEST (XmlSafety, HazardsAreFoundOnlyWhereTheParserWouldBeHurt)
{
    const struct { const char* text; bool hazard; } cases[] = {
        { "<r>&#x41;&#65;&amp;&lt;</r>",            false },
        { "<r a=\"&#x41\"/>",                        false }, // no ';', but the text goes on
        { "<r>&#x",                                  true },
        { "<r a=\"&#X4a",                            true },
        { "<r>&<a><b>;</r>",                         true },
        { "<r>&what;</r>",                           false },
        { "<?xml version=\"1.0\"?><?p?><r/>",        false }, // before the root
        { "<r><?p?><a/> <?p?>\r\n</r>",              false }, // followed by markup
        { "<r><?p x?>text</r>",                      true },
        { "<r> \r\n <!-- c --><?p?>x</r>",           true },
        { "<r><?p?><!-- c --><?q?>&amp;</r>",        true },
        { "<r><?p never closed",                     false }, // the parser runs out of text
    };

    for (const auto& c : cases)
        EXPECT_EQ (XmlSafety::hasParserHazard (c.text), c.hazard) << c.text;
}
