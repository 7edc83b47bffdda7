/*
 * Gives access to the factory bank image built into the plug-in and compares or copies it against
 * a ProgramBank. copyTo and isFactoryRecord both act only when the image is exactly one
 * ProgramBank in size. markAsChosen uses isFactoryRecord to find the records that still match the
 * image byte for byte.
 */
#include "FactoryBank.h"

#include <FactoryBankData.h>

#include <cstring>

namespace FactoryBank
{
    const void* getData() noexcept
    {
        return FactoryBankData::FactoryBank_ZK417Bank;
    }

    size_t getSize() noexcept
    {
        return (size_t) FactoryBankData::FactoryBank_ZK417BankSize;
    }

    bool copyTo (ProgramBank& bank) noexcept
    {
        if (getSize() != sizeof (ProgramBank))
            return false;

        std::memcpy (&bank, getData(), sizeof (ProgramBank));
        return true;
    }

    bool isFactoryRecord (const ProgramRecord& record, int number) noexcept
    {
        if (! isProgramNumber (number) || getSize() != sizeof (ProgramBank))
            return false;

        // The image is read as an array of ProgramRecord, so record n starts n * sizeof
        // (ProgramRecord) bytes in.
        const auto* factory = static_cast<const ProgramRecord*> (getData()) + number;
        return std::memcmp (&record, factory, sizeof (ProgramRecord)) == 0;
    }

    void markAsChosen (ProgramBank& bank) noexcept
    {
        for (int n = 0; n < numPrograms; ++n)
            if (isFactoryRecord (bank[n], n))
                bank[n].version = writtenRecordVersion;
    }
}
