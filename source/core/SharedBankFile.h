#pragma once

#include "BinaryFile.h"
#include "ProgramRecord.h"

#include <juce_core/juce_core.h>

#include <memory>

// The default bank file that every copy of the plug-in shares, as one read
// of it found it.
namespace SharedBankFile
{
    enum class State
    {
        usable,     // a whole bank: image holds it
        missing,    // nothing at the path
        refused,    // there and read, but no bank (size, magic), or no regular file
        unreadable  // a file that could not be opened or read (no descriptor free,
                    // no permission, an I/O error): no verdict on its content
    };

    struct Read
    {
        State state = State::missing;
        BinaryFile::Identity identity;        // what was read, or found
        std::unique_ptr<ProgramBank> image;   // the bank, when usable
    };

    Read read (const juce::File& file);

    // A bank image's first record begins with the magic.
    bool startsWithMagic (const void* data) noexcept;

    // What a saved record holds beyond its parameters is zero.
    void clearUnusedFields (ProgramRecord& record) noexcept;
}
