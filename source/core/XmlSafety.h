#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace XmlSafety
{
    // For the state blob, which comes from the host as raw bytes. False for
    // text that could crash or hang JUCE's XML parser: it recurses once per
    // nesting level and once per entity inside an entity (a deeply nested
    // document, or a DTD entity that names itself, overflows the stack), it
    // steps over invalid UTF-8 past the end of the text, and XmlParserWalk
    // finds the rest. Our own blobs are UTF-8 without a DTD and with a few
    // dozen elements, so anything with a DTD, invalid UTF-8 or more than
    // maxElementStarts element starts is refused unparsed.
    bool isSafeToParse (const char* text, size_t size, int maxElementStarts);

    // For files, once decoded to the text that the parser is given. False only
    // for what the parser cannot read safely: an entity declaration (entities
    // are expanded inside entities without end), nesting deeper than maxDepth
    // (the parser recurses once per level, so its stack use grows with the
    // depth), and what XmlParserWalk finds would make it read past the end of
    // the text or never end. Everything else the parser reads as it reads any
    // file.
    bool isSafeDocument (const juce::String& text, int maxDepth);
}
