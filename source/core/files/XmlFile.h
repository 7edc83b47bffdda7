#pragma once

#include "BinaryFile.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

class FolderLock;

// Reading and writing the small XML files the plug-in keeps (settings, MIDI
// map): tags compared without regard to letter case, attribute names exactly,
// numbers read the way atoi reads them.
namespace XmlFile
{
    // Larger files are not parsed; the files we write are a few KiB.
    constexpr juce::int64 maxFileSize = 64 * 1024;

    // What reading a file found.
    struct Reading
    {
        enum class Verdict
        {
            usable,     // root holds the document
            missing,    // nothing at the path
            refused,    // read and refused for its content, or not a regular file
            unreadable  // a regular file that could not be opened or read (no
                        // descriptor free, no permission, an I/O error): no
                        // verdict on its content, so it is no damage
        };

        Verdict verdict = Verdict::missing;
        std::unique_ptr<juce::XmlElement> root;
        BinaryFile::Identity identity;  // what was read, or what was there
    };

    // A file is usable when it is a regular file no larger than maxFileSize,
    // is safe to parse (XmlSafety), parses, and its root's tag is rootTag
    // (letter case ignored). The text is decoded as JUCE decodes any file:
    // UTF-16 with a byte-order mark, UTF-8, else Windows-1252.
    Reading read (const juce::File& file, const juce::String& rootTag);

    bool hasTag (const juce::XmlElement& element, const juce::String& tag);

    // The attribute whose name is exactly name, read the way atoi reads
    // (IntegerText::read); 0 when missing.
    int getIntegerAttribute (const juce::XmlElement& element, const juce::String& name);

    // Writes the document with the default text format, whole or not at all
    // (BinaryFile::replace). Missing folders are made.
    bool write (const juce::XmlElement& root, const juce::File& file);

    // Builds the document to write from the file as it is now: given its root
    // when it is usable, nullptr when there is none (missing or refused).
    // Returns nullptr when nothing needs writing.
    using DocumentMaker = std::function<std::unique_ptr<juce::XmlElement> (const juce::XmlElement* current)>;

    // For a file that every copy shares: under the folder's lock, reads the
    // file as it is now and writes what makeDocument makes of it. A refused
    // file is kept aside first (UnusableFile). True when the file holds what
    // was asked: false when the lock is not held, the file cannot be read (it
    // is left as it is), a refused file cannot be kept aside, or the write fails.
    bool update (const juce::File& file, const juce::String& rootTag, const FolderLock& lock,
                 const DocumentMaker& makeDocument);
}
