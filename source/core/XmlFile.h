#pragma once

#include "BinaryFile.h"

#include <juce_core/juce_core.h>

#include <memory>

// Reading and writing the small XML files the plug-in keeps (settings, MIDI
// map): tags compared without regard to letter case, attribute names exactly,
// numbers read the way atoi reads them.
namespace XmlFile
{
    // Larger files are not parsed; the files we write are a few KiB.
    constexpr juce::int64 maxFileSize = 64 * 1024;

    // The root element of the file when it is a regular file no larger than
    // maxFileSize, is safe to parse (XmlSafety), parses, and its tag is rootTag
    // (letter case ignored); nullptr otherwise. The text is decoded as JUCE
    // decodes any file: UTF-16 with a byte-order mark, UTF-8, else Windows-1252.
    // The identity of what was read (or found) goes to identityRead when given.
    std::unique_ptr<juce::XmlElement> readRoot (const juce::File& file, const juce::String& rootTag,
                                                BinaryFile::Identity* identityRead = nullptr);

    bool hasTag (const juce::XmlElement& element, const juce::String& tag);

    // The attribute whose name is exactly name, read the way atoi reads
    // (IntegerText::read); 0 when missing.
    int getIntegerAttribute (const juce::XmlElement& element, const juce::String& name);

    // Writes the document with the default text format, whole or not at all
    // (BinaryFile::replace). Missing folders are made.
    bool write (const juce::XmlElement& root, const juce::File& file);
}
