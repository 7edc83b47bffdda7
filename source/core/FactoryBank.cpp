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
}
