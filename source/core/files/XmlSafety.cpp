/*
 * Scans text for what would harm JUCE's XML parser before it parses: entity declarations, too many
 * element starts, and three constructs that hasParserHazard finds in one pass. isSafeToParse adds
 * checks on raw bytes (valid UTF-8, no DTD), then decodes them and runs isSafeDocument.
 */
#include "XmlSafety.h"

#include <cstring>
#include <limits>

namespace XmlSafety
{
    namespace
    {
        using Text = juce::String::CharPointerType;

        // Moves p past the next occurrence of end; false when there is none.
        bool skipPast (Text& p, const char* end)
        {
            // indexOf counts characters from p. end is ASCII, so its byte length equals its
            // character length. For "a?>b" and "?>", index is 1 and p moves 3 to "b".
            const auto index = p.indexOf (juce::CharPointer_ASCII (end));

            if (index < 0)
                return false;

            p += index + (int) std::strlen (end);
            return true;
        }

        // What follows a processing instruction whose body starts at p, past
        // white space, comments and further instructions; 0 at the end.
        juce::juce_wchar firstCharAfterInstruction (Text p)
        {
            // An instruction with no "?>" gives 0, which the caller does not count as a hazard.
            if (! skipPast (p, "?>"))
                return 0;

            for (;;)
            {
                p.incrementToEndOfWhitespace();

                if (juce::CharacterFunctions::compareUpTo (p, juce::CharPointer_ASCII ("<!--"), 4) == 0)
                {
                    if (! skipPast (p, "-->"))
                        return 0;
                }
                else if (juce::CharacterFunctions::compareUpTo (p, juce::CharPointer_ASCII ("<?"), 2) == 0)
                {
                    if (! skipPast (p, "?>"))
                        return 0;
                }
                else
                {
                    // This is '<' for a following element or end tag, and any other character for
                    // text.
                    return *p;
                }
            }
        }
    }

    bool isSafeDocument (const juce::String& text)
    {
        // The parser recognises a declaration in any letter case.
        return ! text.containsIgnoreCase ("<!ENTITY")
            && countElementStarts (text) <= maxElementStarts
            && ! hasParserHazard (text);
    }

    bool isSafeToParse (const char* text, size_t size)
    {
        // Both String and the UTF-8 check take int lengths.
        if (text == nullptr || size > (size_t) std::numeric_limits<int>::max())
            return false;

        if (! juce::CharPointer_UTF8::isValidString (text, (int) size))
            return false;

        const auto startsWith = [text, size] (size_t index, const char* prefix)
        {
            const auto length = std::strlen (prefix);
            return index + length <= size && std::memcmp (text + index, prefix, length) == 0;
        };

        // A DTD, the only source of entities beyond the five built-in ones.
        for (size_t i = 0; i < size; ++i)
            if (startsWith (i, "<!") && ! startsWith (i, "<!--") && ! startsWith (i, "<![CDATA["))
                return false;

        return isSafeDocument (juce::String::fromUTF8 (text, (int) size));
    }

    bool hasParserHazard (const juce::String& text)
    {
        // This becomes true at the first '<' followed by neither '?' nor '!'. Instructions before
        // it, such as the XML declaration, are not checked.
        bool insideRoot = false;

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();

            if (c == '&')
            {
                if (*p == '<')
                    return true;

                if (*p == '#' && (p[1] == 'x' || p[1] == 'X'))
                {
                    auto digit = p + 2;

                    while (juce::CharacterFunctions::getHexDigitValue (*digit) >= 0)
                        ++digit;

                    // The digits ran to the end of the text: "&#x4" is refused, while "&#x41;"
                    // stops at ';' and passes.
                    if (digit.isEmpty())
                        return true;
                }
            }
            else if (c == '<')
            {
                if (*p == '?')
                {
                    if (insideRoot)
                    {
                        // p + 1 skips the '?'. "<r><?p?>x</r>" gives 'x' and is refused;
                        // "<r><?p?></r>" gives '<' and passes.
                        const auto next = firstCharAfterInstruction (p + 1);

                        if (next != 0 && next != '<')
                            return true;
                    }
                }
                else if (*p != '!')
                {
                    insideRoot = true;
                }
            }
        }

        return false;
    }

    int countElementStarts (const juce::String& text)
    {
        int starts = 0;

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
            if (p.getAndAdvance() == '<' && *p != '/')
                ++starts;

        return starts;
    }
}
