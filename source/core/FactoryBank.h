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
}
