// Arbitrary bytes as a MIDI map file. Besides crashes and hangs, it catches
// the guard letting through a document that the parser nests deeper than its
// element starts allow.

#include "BinaryFile.h"
#include "FuzzProcessor.h"
#include "XmlFile.h"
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

    if (XmlSafety::isSafeDocument (text))
        if (auto root = juce::XmlDocument (text).getDocumentElement())
            if (treeDepth (*root) > XmlSafety::countElementStarts (text) + 1) // text is one level below
                __builtin_trap();

    return 0;
}
