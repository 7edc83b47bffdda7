#pragma once

#include <juce_core/juce_core.h>

// Walks a text the way JUCE's XmlDocument parses it, building nothing, to
// learn beforehand what the parser would do to the stack, to memory and to
// the thread that runs it. The parser recurses once per nesting level,
// including elements it finds in the name of an unknown entity
// ("&<a><a>...;"), so a document of a few KiB can overflow a small thread
// stack; a character reference cut off by the end of the text ("&#x") makes
// it step past the text's end and read on; and a processing instruction
// followed by text inside an element ("<r><?p?>x</r>") makes it loop for ever.
//
// The walk copies the parser's control flow step for step (JUCE 7.0.5,
// juce_XmlDocument.cpp), so it must follow any change there. It assumes the
// text declares no entities (XmlSafety refuses those first): unknown entities
// then expand to their own names, as the parser does.
namespace XmlParserWalk
{
    struct Result
    {
        // Levels of child elements the parser enters; limit + 1 once it would
        // go beyond the limit (the walk stops there).
        int deepestNesting = 0;

        // The parser would read past the end of the text (the walk stops there).
        bool readsPastEnd = false;

        // The parser would never end (the walk stops there).
        bool neverEnds = false;
    };

    Result walk (const juce::String& text, int limit);
}
