#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

// Checks made before text reaches JUCE's XML parser, which can be made to
// overflow the stack, read past the end of its text or run for ever. Each
// check is a plain scan of the text; each rule says which harm it prevents.
namespace XmlSafety
{
    // Our files and blobs have about forty elements. The parser recurses at
    // most once per '<' that is no end tag, so this many keep its stack use
    // within a few dozen KiB, safe on a small thread stack.
    constexpr int maxElementStarts = 256;

    // For files, once decoded to the text that the parser is given. False only
    // for what can hurt: an entity declaration (the parser expands entities
    // inside entities without end), more element starts than maxElementStarts,
    // and the constructs listed with hasParserHazard(). Everything else the
    // parser reads as it reads any file.
    bool isSafeDocument (const juce::String& text);

    // For the state blob, which comes from the host as raw bytes: as above,
    // and also refuses invalid UTF-8 (the decoder steps over it past the end)
    // and any DTD, which our blobs never have.
    bool isSafeToParse (const char* text, size_t size);

    // Constructs on which the parser reads past the end of its text, recurses
    // out of the element structure, or never ends:
    // - an unknown entity whose name starts with '<' ("&<a><a>...;"), which
    //   the parser parses again as elements, nested once more per level;
    // - a hexadecimal character reference whose digits run to the end of the
    //   text ("&#x4"): the parser steps over the end while looking for ';';
    // - a processing instruction inside the root element that is followed by
    //   text (past white space, comments and further instructions): the parser
    //   goes back to it for ever ("<r><?p?>x</r>").
    bool hasParserHazard (const juce::String& text);

    // Every '<' that is no end tag: a bound on the parser's nesting.
    int countElementStarts (const juce::String& text);
}
