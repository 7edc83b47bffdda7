#include "XmlSafety.h"
#include "XmlParserWalk.h"

#include <cstring>

namespace XmlSafety
{
    namespace
    {
        bool startsWith (const char* text, size_t size, size_t index, const char* prefix)
        {
            const auto length = std::strlen (prefix);
            return index + length <= size && std::memcmp (text + index, prefix, length) == 0;
        }
    }

    bool isSafeToParse (const char* text, size_t size, int maxElementStarts)
    {
        if (text == nullptr || size > (size_t) std::numeric_limits<int>::max())
            return false;

        if (! juce::CharPointer_UTF8::isValidString (text, (int) size))
            return false;

        int starts = 0;

        for (size_t i = 0; i < size; ++i)
        {
            if (text[i] != '<')
                continue;

            // A DTD, the only source of entities beyond the five built-in ones.
            if (startsWith (text, size, i, "<!") && ! startsWith (text, size, i, "<!--") && ! startsWith (text, size, i, "<![CDATA["))
                return false;

            // Every other '<' that is no end tag or processing instruction may open an element.
            if (! startsWith (text, size, i, "</") && ! startsWith (text, size, i, "<!") && ! startsWith (text, size, i, "<?"))
                if (++starts > maxElementStarts)
                    return false;
        }

        // The element count bounds the nesting; the walk finds the rest.
        const auto walk = XmlParserWalk::walk (juce::String::fromUTF8 (text, (int) size), maxElementStarts);
        return ! walk.readsPastEnd && ! walk.neverEnds;
    }

    bool isSafeDocument (const juce::String& text, int maxDepth)
    {
        // The parser recognises a declaration in any letter case.
        if (text.containsIgnoreCase ("<!ENTITY"))
            return false;

        const auto walk = XmlParserWalk::walk (text, maxDepth);
        return walk.deepestNesting <= maxDepth && ! walk.readsPastEnd && ! walk.neverEnds;
    }
}
