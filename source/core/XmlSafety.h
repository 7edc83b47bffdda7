#pragma once

#include <cstddef>

namespace XmlSafety
{
    // False for text that could crash JUCE's XML parser: it recurses once per
    // nesting level and once per entity inside an entity (a deeply nested
    // document, or a DTD entity that names itself, overflows the stack), and
    // it steps over invalid UTF-8 past the end of the text. Our own documents
    // are UTF-8 without a DTD and with a few dozen elements, so anything with a
    // DTD, invalid UTF-8 or more than maxElementStarts element starts is refused
    // unparsed.
    bool isSafeToParse (const char* text, size_t size, int maxElementStarts);
}
