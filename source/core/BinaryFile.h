#pragma once

#include <juce_core/juce_core.h>

// Every read and write of the plug-in's files goes through here: the files in
// the settings folder and the program, bank and map files the user picks.
namespace BinaryFile
{
    // The file at a full path; an empty path gives no file.
    juce::File fromPath (const juce::String& path);

    // What reading the start of a file found.
    struct Contents
    {
        bool opened = false;        // a regular file was there and could be opened
        juce::int64 size = 0;       // its size then
        juce::MemoryBlock start;    // its first bytes, no more than were asked for
    };

    // Reads at most maxBytes from the start of the file. Only regular files
    // (or links to them) are opened: a FIFO would block the caller in open(),
    // and a device such as /dev/zero never ends.
    Contents readStart (const juce::File& file, size_t maxBytes);

    // Text read from a file, decoded the way JUCE decodes files (UTF-16 with a
    // byte-order mark, UTF-8, otherwise Windows-1252).
    juce::String toText (const juce::MemoryBlock& bytes);

    // Writes the data whole or not at all: to a new temporary file beside the
    // target, flushed to the disk and checked for its size, then renamed over
    // the target. A failed or interrupted save leaves the previous file as it
    // was and nothing behind. The rename replaces a symbolic link at the
    // target instead of writing where it points, so the data stay in the
    // target's folder. Missing folders are made. False for no file.
    bool replace (const juce::File& target, const void* data, size_t size);
}
