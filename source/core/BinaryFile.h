#pragma once

#include <juce_core/juce_core.h>

// Whole-file reads and writes of the binary program and bank images.
namespace BinaryFile
{
    // The file at a full path; an empty path gives no file.
    juce::File fromPath (const juce::String& path);

    // Reads up to size bytes from the start of the file into dest; returns the
    // number of bytes that arrived (0 when the file cannot be opened).
    size_t read (const juce::File& file, void* dest, size_t size);

    // Writes the data to a temporary file beside the target and renames it over
    // the target only when every byte reached the disk, so a failed save leaves
    // the previous file whole. Missing folders are made (and an empty file
    // where none is); false for no file.
    //
    // JUCE's File::replaceWithData renames the temporary file over the target
    // even when writing it failed, which can leave a truncated file behind.
    bool replace (const juce::File& target, const void* data, size_t size);
}
