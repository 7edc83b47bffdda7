#pragma once

#include "BinaryFile.h"

#include <juce_core/juce_core.h>

// A file in the settings folder that is there but cannot be used (unreadable,
// refused, not a regular file) is moved aside before the plug-in falls back to
// its defaults and later writes a new one, so what the user had is never lost.
namespace UnusableFile
{
    // The name of the number-th copy kept of a file, in the same folder:
    // "Settings.xml" gives "Settings.unusable-1.xml".
    juce::File keptName (const juce::File& file, int number);

    // Moves the file that was read and refused (a file, a folder, a link, a
    // FIFO) to the first keptName that is free, never over an earlier kept
    // copy. Only that very file is moved: when another copy of the plug-in
    // has put a new file at the path since it was read, that one stays.
    // True when the refused file is no longer at the path, also when nothing
    // was there when it was read.
    // Only while holding the folder's lock (FolderLock): no other copy
    // changes the name meanwhile.
    bool keepAside (const juce::File& file, const BinaryFile::Identity& refused);

    // At start-up, which waits for nothing: keeps the refused file aside when
    // the folder's lock is free at once. Otherwise the file stays until a
    // write replaces it, which keeps it aside first.
    void keepAsideWithoutWaiting (const juce::File& file, const BinaryFile::Identity& refused);
}
