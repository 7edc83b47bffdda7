#pragma once

#include "ProgramRecord.h"

#include <cstddef>

// The factory bank image compiled into the plug-in (resources/bank/).
namespace FactoryBank
{
    const void* getData() noexcept;
    size_t getSize() noexcept;

    // Copies the image into bank; false, leaving bank as it was, when the
    // embedded image is not a whole bank.
    bool copyTo (ProgramBank& bank) noexcept;

    // True when the record is, byte for byte, the factory record of that
    // number. A copy that finds no usable bank file writes the factory bank
    // as it is, so its records tell other copies that nobody chose them:
    // they keep their own programs in those places.
    bool isFactoryRecord (const ProgramRecord& record, int number) noexcept;

    // For a bank that replaces the whole bank on purpose (reloading the
    // factory bank, an import): its factory records get the version of a
    // record written here, so that every other copy takes them up too.
    void markAsChosen (ProgramBank& bank) noexcept;
}
