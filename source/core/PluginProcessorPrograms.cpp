#include "PluginProcessor.h"
#include "BinaryFile.h"
#include "FactoryBank.h"
#include "FolderLock.h"
#include "ParameterValue.h"
#include "ProgramText.h"
#include "UnusableFile.h"

#include <cstring>

namespace
{
    constexpr int32_t writtenVersion = 0x00010001;
    constexpr const char* writtenCategory = "Fx|Delay|Reverb|Stereo";
    constexpr int numSlots = (int) (sizeof (ProgramRecord::slots) / sizeof (ProgramSlot));

    bool startsWithMagic (const void* data) noexcept
    {
        int32_t magic;
        std::memcpy (&magic, data, sizeof (magic));
        return magic == programMagic;
    }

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
        return startsWithMagic (dest);
    }

    // What a saved record holds beyond its parameters is zero.
    void clearUnusedFields (ProgramRecord& record) noexcept
    {
        std::memset (&record.slots[numParameters], 0, sizeof (ProgramSlot) * (size_t) (numSlots - numParameters));
        std::memset (record.reserved, 0, sizeof (record.reserved));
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
    record.version = writtenVersion;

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

        unsavedRecords.set();
    }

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
        record.version = writtenVersion;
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

        unsavedRecords.set ((size_t) number);
    }

    return writeDefaultBank (number);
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

bool Zk417_ex9AudioProcessor::installFactoryBank (bool force)
{
    const auto file = BinaryFile::fromPath (defaultBankPath);

    if (force || ! file.exists())
    {
        const RecordGuard::Lock records (recordGuard);
        FactoryBank::copyTo (bank);
        unsavedRecords.set();
    }

    return saveBankFile (defaultBankPath);
}

bool Zk417_ex9AudioProcessor::loadBankFile (const juce::String& path)
{
    auto image = std::make_unique<ProgramBank>();

    if (! readImage (path, image.get(), sizeof (ProgramBank)))
        return false;

    {
        const RecordGuard::Lock records (recordGuard);
        std::memcpy (&bank, image.get(), sizeof (ProgramBank));
        unsavedRecords.set(); // until a save puts this bank in the default bank file
    }

    applyFirstProgram();
    return true;
}

bool Zk417_ex9AudioProcessor::saveBankFile (const juce::String& path)
{
    if (isDefaultBankFile (path))
        return writeDefaultBank (-1);

    const auto file = BinaryFile::fromPath (path);

    // Checked before the unused bytes are cleared: a save that cannot start
    // leaves the bank as it was. No empty file is made first: a link at the
    // path would make it where the link points.
    if (file == juce::File() || ! file.getParentDirectory().createDirectory().wasOk())
        return false;

    juce::HeapBlock<char> image (sizeof (ProgramBank));

    {
        const RecordGuard::Lock records (recordGuard);

        for (auto& record : bank.programs)
            clearUnusedFields (record);

        std::memcpy (image, &bank, sizeof (ProgramBank));
    }

    return BinaryFile::replace (file, image, sizeof (ProgramBank));
}

//==============================================================================
bool Zk417_ex9AudioProcessor::isDefaultBankFile (const juce::String& path) const
{
    return path.isNotEmpty() && BinaryFile::fromPath (path) == BinaryFile::fromPath (defaultBankPath);
}

// At construction: the default bank file, or the factory bank in its place.
// Copies starting together may all find it missing or unusable: only the
// file this copy read and refused is kept aside, and the factory bank is
// written only where no file is; when another copy was first, its file is
// read. True when the file was read.
bool Zk417_ex9AudioProcessor::openDefaultBank()
{
    const auto file = BinaryFile::fromPath (defaultBankPath);
    const std::lock_guard<std::mutex> fileAccess (bankFileMutex);
    const FolderLock folderLock (file.getParentDirectory());
    auto image = std::make_unique<ProgramBank>();

    for (int attempt = 0; attempt < 3; ++attempt)
    {
        BinaryFile::Identity identityRead;

        if (readImage (defaultBankPath, image.get(), sizeof (ProgramBank), &identityRead))
        {
            {
                const RecordGuard::Lock records (recordGuard);
                std::memcpy (&bank, image.get(), sizeof (ProgramBank));
            }

            bankFileIdentity = identityRead;
            return true;
        }

        UnusableFile::keepAside (file, identityRead);

        FactoryBank::copyTo (*image);

        {
            const RecordGuard::Lock records (recordGuard);
            std::memcpy (&bank, image.get(), sizeof (ProgramBank));
        }

        BinaryFile::Identity written;
        const auto creation = BinaryFile::create (file, image.get(), sizeof (ProgramBank), &written);

        if (creation == BinaryFile::Creation::created)
        {
            bankFileIdentity = written;
            return false;
        }

        if (creation == BinaryFile::Creation::failed)
            break;
    }

    // The factory bank stays in memory; whatever is at the path is left alone.
    bankSaveFailed = true;
    return false;
}

// Takes up what other copies stored since this one last read or wrote the
// file. Never on the audio thread: it reads a file.
void Zk417_ex9AudioProcessor::refreshBank()
{
    if (recordGuard.isAudioThread())
        return;

    const std::lock_guard<std::mutex> fileAccess (bankFileMutex);
    const auto file = BinaryFile::fromPath (defaultBankPath);

    if (BinaryFile::identify (file) == bankFileIdentity)
        return;

    auto image = std::make_unique<ProgramBank>();
    BinaryFile::Identity identityRead;

    if (readImage (defaultBankPath, image.get(), sizeof (ProgramBank), &identityRead))
        takeUpBank (*image);

    bankFileIdentity = identityRead;
}

// The file's records replace those in memory, except the ones changed here
// and not saved.
void Zk417_ex9AudioProcessor::takeUpBank (const ProgramBank& image)
{
    const RecordGuard::Lock records (recordGuard);

    for (int n = 0; n < numPrograms; ++n)
        if (! unsavedRecords[(size_t) n])
            std::memcpy (&bank[n], &image[n], sizeof (ProgramRecord));
}

// Writes the default bank file under the folder lock. For one record (a
// number), that record replaces its place in the file as it is now, so the
// other records stay as other copies stored them; with -1, or when there is
// no usable file to change, the whole bank in memory is written.
bool Zk417_ex9AudioProcessor::writeDefaultBank (int number)
{
    const auto file = BinaryFile::fromPath (defaultBankPath);

    // A save that cannot start leaves the bank as it was.
    if (file == juce::File() || ! file.getParentDirectory().createDirectory().wasOk())
    {
        bankSaveFailed = true;
        return false;
    }

    const std::lock_guard<std::mutex> fileAccess (bankFileMutex);
    const FolderLock folderLock (file.getParentDirectory());

    if (folderLock.isBusy())
    {
        bankSaveFailed = true;
        return false;
    }

    auto image = std::make_unique<ProgramBank>();
    const bool oneRecord = isProgramNumber (number) && readImage (defaultBankPath, image.get(), sizeof (ProgramBank));

    // The records that go to the file count as saved from here on: a change
    // made while the file is written marks its record again.
    RecordSet written;

    {
        const RecordGuard::Lock records (recordGuard);

        if (oneRecord)
        {
            clearUnusedFields (bank[number]);
            std::memcpy (&(*image)[number], &bank[number], sizeof (ProgramRecord));
            written.set ((size_t) number);
        }
        else
        {
            for (auto& record : bank.programs)
                clearUnusedFields (record);

            std::memcpy (image.get(), &bank, sizeof (ProgramBank));
            written = unsavedRecords;
        }

        unsavedRecords &= ~written;
    }

    BinaryFile::Identity identityWritten;

    if (! BinaryFile::replace (file, image.get(), sizeof (ProgramBank), &identityWritten))
    {
        const RecordGuard::Lock records (recordGuard);
        unsavedRecords |= written;
        bankSaveFailed = true;
        return false;
    }

    bankFileIdentity = identityWritten;
    bankSaveFailed = false;

    if (oneRecord)
        takeUpBank (*image);

    return true;
}
