#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Reading and writing the small XML files the plug-in keeps (settings, MIDI
// map): tags compared without regard to letter case, attribute names exactly,
// numbers read the way atoi reads them.
namespace XmlFile
{
    // Larger files are not parsed; the files we write are a few KiB.
    constexpr juce::int64 maxFileSize = 64 * 1024;

    // Files with more tags than this are not parsed either: the parser
    // recurses once per nested element, and a few thousand levels exhaust a
    // thread's stack. A MIDI map has 41 elements.
    constexpr int maxTags = 1024;

    // The file a path names; a relative path is taken from the working folder.
    juce::File fileAt (const juce::String& path);

    // The root element of the file when it exists, is no larger than
    // maxFileSize, holds no more than maxTags tags and no document type
    // declaration, parses, and its tag is rootTag (letter case ignored);
    // nullptr otherwise.
    std::unique_ptr<juce::XmlElement> readRoot (const juce::File& file, const juce::String& rootTag);

    bool hasTag (const juce::XmlElement& element, const juce::String& tag);

    // Leading white space, an optional sign, then decimal digits up to the
    // first other character; no digits give 0. Values beyond the int range
    // clamp to its ends.
    int parseInteger (const juce::String& text) noexcept;

    // The attribute whose name is exactly name, read with parseInteger; 0 when missing.
    int getIntegerAttribute (const juce::XmlElement& element, const juce::String& name);

    // Writes the document with the default text format. The text goes to a
    // temporary file that then replaces the target, so a failed write leaves
    // the previous file whole.
    bool write (const juce::XmlElement& root, const juce::File& file);
}
