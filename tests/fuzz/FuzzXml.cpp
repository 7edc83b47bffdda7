// Arbitrary bytes as a MIDI map file. Besides crashes, it catches the guard
// letting through a document that the parser nests deeper than the guard's
// walk of it says.

#include "BinaryFile.h"
#include "FuzzProcessor.h"
#include "XmlFile.h"
#include "XmlParserWalk.h"
#include "XmlSafety.h"

namespace
{
    int treeDepth (const juce::XmlElement& element)
    {
        int deepest = 0;

        for (auto* child = element.getFirstChildElement(); child != nullptr; child = child->getNextElement())
            deepest = juce::jmax (deepest, treeDepth (*child));

        return deepest + 1;
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzProcessor::get();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = FuzzProcessor::get();
    processor.loadMidiMap (FuzzProcessor::writeFile ("map.xml", data, size).getFullPathName());

    const auto text = BinaryFile::toText (juce::MemoryBlock (data, size));

    if (XmlSafety::isSafeDocument (text, XmlFile::maxNestingDepth))
        if (auto root = juce::XmlDocument (text).getDocumentElement())
            if (treeDepth (*root) > XmlParserWalk::walk (text, XmlFile::maxNestingDepth).deepestNesting + 1)
                __builtin_trap();

    return 0;
}
