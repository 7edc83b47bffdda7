/*
 * Reads the shared bank file into a verdict and, when it is usable, a full bank image. Helpers
 * check a bank's magic and zero a record's unused fields.
 */
#include "SharedBankFile.h"
#include "ParameterTable.h"

#include <cstring>

namespace SharedBankFile
{
    void clearUnusedFields (ProgramRecord& record) noexcept
    {
        constexpr int numSlots = (int) (sizeof (ProgramRecord::slots) / sizeof (ProgramSlot));
        // Clears the slots from numParameters up to 256, so numParameters must not exceed 256.
        std::memset (&record.slots[numParameters], 0, sizeof (ProgramSlot) * (size_t) (numSlots - numParameters));
        std::memset (record.reserved, 0, sizeof (record.reserved));
    }

    bool startsWithMagic (const void* data) noexcept
    {
        int32_t magic;
        // Copied rather than cast because data need not be aligned; the caller must supply at
        // least 4 bytes.
        std::memcpy (&magic, data, sizeof (magic));
        return magic == programMagic;
    }

    Read read (const juce::File& file)
    {
        Read result;
        const auto contents = BinaryFile::readStart (file, sizeof (ProgramBank));
        result.identity = contents.identity;

        // Checked in this order, so a missing file never counts as unreadable, and refusal needs
        // an opened file. A bank must be exactly 857088 bytes long.
        if (! contents.identity.exists)
            result.state = State::missing;
        else if (contents.unreadable)
            result.state = State::unreadable;
        else if (! contents.opened || contents.size != (juce::int64) sizeof (ProgramBank)
                   || contents.start.getSize() < sizeof (programMagic) || ! startsWithMagic (contents.start.getData()))
            result.state = State::refused;
        else
            result.state = State::usable;

        if (result.state == State::usable)
        {
            // Bytes that did not arrive (a file cut while it was read) are zero.
            result.image = std::make_unique<ProgramBank>();
            std::memset (result.image.get(), 0, sizeof (ProgramBank));
            contents.start.copyTo (result.image.get(), 0, contents.start.getSize());
        }

        return result;
    }
}
