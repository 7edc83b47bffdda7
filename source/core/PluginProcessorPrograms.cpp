#include "PluginProcessor.h"
#include "BinaryFile.h"
#include "FactoryBank.h"
#include "ParameterValue.h"
#include "ProgramText.h"
#include "SharedBankFile.h"

#include <cstring>

namespace
{
    constexpr const char* writtenCategory = "Fx|Delay|Reverb|Stereo";

    // Reads a whole program or bank image into dest: the file must be a
    // regular file of exactly size bytes and begin with the magic. Bytes that
    // did not arrive (a file that shrank while being read) are zero. The
    // identity of what was read (or found) goes to identityRead when given.
    bool readImage (const juce::String& path, void* dest, size_t size, BinaryFile::Identity* identityRead = nullptr)
    {
        const auto contents = BinaryFile::readStart (BinaryFile::fromPath (path), size);

        if (identityRead != nullptr)
            *identityRead = contents.identity;

        if (! contents.opened || contents.size != (juce::int64) size || contents.start.getSize() < sizeof (programMagic))
            return false;

        std::memset (dest, 0, size);
        contents.start.copyTo (dest, 0, contents.start.getSize());
        return SharedBankFile::startsWithMagic (dest);
    }
}

//==============================================================================
void Zk417_ex9AudioProcessor::copyNames (const ProgramRecord* first, int count, NameField* names)
{
    const RecordGuard::Lock records (recordGuard);

    for (int i = 0; i < count; ++i)
        std::memcpy (names[i].data(), first[i].name, sizeof (NameField));
}

Zk417_ex9AudioProcessor::NameField Zk417_ex9AudioProcessor::copyName (const ProgramRecord& record)
{
    NameField name;
    copyNames (&record, 1, &name);
    return name;
}

juce::String Zk417_ex9AudioProcessor::getStoredProgramName (int number)
{
    if (! isProgramNumber (number))
        return {};

    const auto name = copyName (bank[number]);
    return ProgramText::programNameText (name.data(), name.size());
}

std::vector<juce::String> Zk417_ex9AudioProcessor::getStoredProgramNames()
{
    refreshBank();

    std::vector<NameField> fields ((size_t) numPrograms);
    copyNames (&bank[0], numPrograms, fields.data());

    std::vector<juce::String> names;
    names.reserve (fields.size());

    for (const auto& field : fields)
        names.push_back (ProgramText::programNameText (field.data(), field.size()));

    return names;
}

juce::String Zk417_ex9AudioProcessor::getCurrentProgramName()
{
    const auto name = copyName (currentProgram);
    return ProgramText::programNameText (name.data(), name.size());
}

void Zk417_ex9AudioProcessor::copyProgramToClipboard()
{
    refreshBank();

    const int number = currentProgramNumber.load();
    const RecordGuard::Lock records (recordGuard);
    std::memcpy (&clipboardProgram, &bank[number], sizeof (ProgramRecord));
    clipboardValid = true;
}

bool Zk417_ex9AudioProcessor::pasteProgramFromClipboard()
{
    {
        const RecordGuard::Lock records (recordGuard);

        if (! clipboardValid)
            return false;

        std::memcpy (&currentProgram, &clipboardProgram, sizeof (ProgramRecord));
    }

    // Applied after the guard is released: loading takes it itself.
    loadProgram (currentProgram);
    return true;
}

//==============================================================================
ProgramRecord& Zk417_ex9AudioProcessor::makeInitProgram (int number, ProgramRecord& out)
{
    ProgramRecord record;
    std::memset (&record, 0, sizeof (record));

    record.magic = programMagic;
    record.version = writtenRecordVersion;

    const auto name = juce::String ("Init Program ") + juce::String (number);
    ProgramText::setTextField (record.name, name.toRawUTF8());
    ProgramText::setTextField (record.name2, name.toRawUTF8());
    ProgramText::setTextField (record.category, writtenCategory);

    for (int i = 0; i < numParameters; ++i)
    {
        const auto& row = parameterDescriptors[i];
        auto& slot = record.slots[i];
        ProgramText::setTextField (slot.id, row.id);
        slot.value = row.defaultValue;
        slot.normalised = (float) (row.defaultValue / 127.0); // over 127 for every parameter
    }

    std::memcpy (&out, &record, sizeof (record));
    return out;
}

bool Zk417_ex9AudioProcessor::initBank()
{
    {
        const RecordGuard::Lock records (recordGuard);

        for (int n = 0; n < numPrograms; ++n)
            makeInitProgram (n, bank[n]);

        waitingRecords.set();
        renamedRecords.reset();
    }

    bankNamesChanged = true;
    return saveBankFile (defaultBankPath);
}

bool Zk417_ex9AudioProcessor::storeProgram (int number, const juce::String& name)
{
    if (! isProgramNumber (number))
        return false;

    currentProgramNumber = number;

    {
        const RecordGuard::Lock records (recordGuard);
        auto& record = bank[number];

        record.magic = programMagic;
        record.version = writtenRecordVersion;
        ProgramText::setTextField (record.name, name.toRawUTF8());
        ProgramText::setTextField (record.name2, name.toRawUTF8());
        ProgramText::setTextField (record.category, writtenCategory);

        for (int i = 0; i < numParameters; ++i)
        {
            const auto* parameter = parameters[(size_t) i];
            const float value = parameter->getValue();
            auto& slot = record.slots[i];
            ProgramText::setTextField (slot.id, parameterDescriptors[i].id);
            slot.value = ParameterValue::toInteger (parameter->getMaxValue(), value);
            slot.normalised = value;
        }

        waitingRecords.set ((size_t) number);
        renamedRecords.reset ((size_t) number);
    }

    bankNamesChanged = true;
    return writeDefaultBank (BankWrite::records);
}

bool Zk417_ex9AudioProcessor::importProgram (const juce::String& path)
{
    ProgramRecord imported;

    if (! readImage (path, &imported, sizeof (imported)))
        return false;

    loadProgram (imported);
    return true;
}

bool Zk417_ex9AudioProcessor::exportProgram (const juce::String& path)
{
    refreshBank();

    const int number = currentProgramNumber.load();

    if (! isProgramNumber (number))
        return false;

    ProgramRecord stored;

    {
        const RecordGuard::Lock records (recordGuard);
        std::memcpy (&stored, &bank[number], sizeof (stored));
    }

    return BinaryFile::replace (BinaryFile::fromPath (path), &stored, sizeof (stored));
}

// Reloaded on purpose, the factory bank reaches every copy; installed where
// no file is, it is the factory bank as it is.
bool Zk417_ex9AudioProcessor::installFactoryBank (bool force)
{
    const auto file = BinaryFile::fromPath (defaultBankPath);

    if (force || ! file.exists())
    {
        {
            const RecordGuard::Lock records (recordGuard);
            FactoryBank::copyTo (bank);

            if (force)
                FactoryBank::markAsChosen (bank);

            waitingRecords.set();
            renamedRecords.reset();
        }

        bankNamesChanged = true;
    }

    return saveBankFile (defaultBankPath);
}

bool Zk417_ex9AudioProcessor::loadBankFile (const juce::String& path)
{
    auto image = std::make_unique<ProgramBank>();

    if (! readImage (path, image.get(), sizeof (ProgramBank)))
        return false;

    // Chosen on purpose: once saved, every copy takes it up.
    FactoryBank::markAsChosen (*image);

    {
        const RecordGuard::Lock records (recordGuard);
        std::memcpy (&bank, image.get(), sizeof (ProgramBank));
        waitingRecords.set(); // until a save puts this bank in the default bank file
        renamedRecords.reset();
    }

    bankNamesChanged = true;
    applyFirstProgram();
    return true;
}

bool Zk417_ex9AudioProcessor::saveBankFile (const juce::String& path)
{
    if (isDefaultBankFile (path))
        return writeDefaultBank (BankWrite::wholeBank);

    const auto file = BinaryFile::fromPath (path);

    // An export holds what every copy stored up to now.
    refreshBank();

    // Checked before the unused bytes are cleared: a save that cannot start
    // leaves the bank as it was. No empty file is made first: a link at the
    // path would make it where the link points.
    if (file == juce::File() || ! file.getParentDirectory().createDirectory().wasOk())
        return false;

    juce::HeapBlock<char> image (sizeof (ProgramBank));

    {
        const RecordGuard::Lock records (recordGuard);

        for (auto& record : bank.programs)
            SharedBankFile::clearUnusedFields (record);

        std::memcpy (image, &bank, sizeof (ProgramBank));
    }

    return BinaryFile::replace (file, image, sizeof (ProgramBank));
}
