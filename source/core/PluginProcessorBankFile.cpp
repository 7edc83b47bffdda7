#include "PluginProcessor.h"
#include "BankFileWatch.h"
#include "BinaryFile.h"
#include "FactoryBank.h"
#include "FolderLock.h"
#include "UnusableFile.h"

#include <cstring>
#include <iostream>
#include <optional>

namespace
{
    // A start waits this long at most for the lock, and only when it has a
    // refused file to keep aside or a missing one to write.
    constexpr std::chrono::milliseconds startLockWait { 500 };

    bool sameRecord (const ProgramRecord& a, const ProgramRecord& b) noexcept
    {
        return std::memcmp (&a, &b, sizeof (ProgramRecord)) == 0;
    }
}

//==============================================================================
// At construction: the default bank file, or the factory bank in its place.
// Reading takes no lock. Only a start that finds no usable file takes it,
// briefly, to keep a refused file aside and write the factory bank where no
// file is; copies starting together may all find it missing, and the one
// that comes second reads the first one's file. A file that cannot be read
// at all (no descriptor free) is no verdict: it is left as it is, and read
// once it can be. True when the file was read.
bool Zk417_ex9AudioProcessor::openDefaultBank()
{
    const auto file = BinaryFile::fromPath (defaultBankPath);
    const std::lock_guard<std::mutex> fileAccess (bankFileMutex);
    std::optional<FolderLock> folderLock;

    for (int attempt = 0; attempt < 4; ++attempt)
    {
        const auto found = SharedBankFile::read (file);

        if (found.state == SharedBankFile::State::usable)
        {
            {
                const RecordGuard::Lock records (recordGuard);
                std::memcpy (&bank, found.image.get(), sizeof (ProgramBank));
            }

            bankFileIdentity = found.identity;
            bankFileKnown = true;
            return true;
        }

        // The factory bank as it is: other copies tell it from one chosen on purpose.
        {
            const RecordGuard::Lock records (recordGuard);
            FactoryBank::copyTo (bank);
        }

        if (found.state == SharedBankFile::State::unreadable)
        {
            bankProblem = BankProblem::unreadable;
            sayBankFileUnreadable();
            return false;
        }

        bankFileIdentity = found.identity;
        bankFileKnown = true;

        if (! folderLock.has_value())
        {
            // Read again under the lock: another copy may have been first.
            folderLock.emplace (file.getParentDirectory(), startLockWait);

            if (! folderLock->isHeld())
            {
                bankProblem = BankProblem::notLocked;
                break;
            }

            continue;
        }

        if (found.state == SharedBankFile::State::refused)
        {
            if (! UnusableFile::keepAside (file, found.identity))
            {
                bankProblem = BankProblem::notKeptAside;
                break;
            }

            continue;
        }

        BinaryFile::Identity written;
        const auto creation = BinaryFile::create (file, FactoryBank::getData(), FactoryBank::getSize(), &written);

        if (creation == BinaryFile::Creation::created)
        {
            bankFileIdentity = written;
            return false;
        }

        if (creation == BinaryFile::Creation::failed)
        {
            bankProblem = BankProblem::notWritten;
            break;
        }
    }

    // The factory bank stays in memory; whatever is at the path is left alone.
    bankFileLost = true;
    return false;
}

// The standalone program says so where whoever started it sees it; the
// bank is read as soon as it can be.
void Zk417_ex9AudioProcessor::sayBankFileUnreadable()
{
    if (wrapperType == wrapperType_Standalone)
        std::cerr << "ZK-417 Ex9: could not read " << BinaryFile::fromPath (defaultBankPath).getFileName()
                  << " in " << settingsFolder << "; the factory bank is used until it can be read" << std::endl;
}

//==============================================================================
// Takes up what other copies stored since this one last read or wrote the
// file. Never on the audio thread: it reads a file.
void Zk417_ex9AudioProcessor::refreshBank()
{
    if (recordGuard.isAudioThread())
        return;

    const std::lock_guard<std::mutex> fileAccess (bankFileMutex);
    refreshBankLocked();
}

// A file that went missing or was refused is to be written back from this
// copy's bank, as are this copy's records that a factory bank written in its
// place hides; that is left to the message thread's watch, which may wait
// for the lock.
void Zk417_ex9AudioProcessor::refreshBankLocked()
{
    const auto file = BinaryFile::fromPath (defaultBankPath);

    if (bankFileKnown && BinaryFile::identify (file) == bankFileIdentity)
        return;

    const auto found = SharedBankFile::read (file);

    switch (found.state)
    {
        case SharedBankFile::State::unreadable:
            bankProblem = BankProblem::unreadable;
            bankFileKnown = false; // read again next time
            return;

        case SharedBankFile::State::usable:
            if (takeUpBank (*found.image))
                bankNamesChanged = true;

            bankFileLost = false;
            break;

        case SharedBankFile::State::missing:
        case SharedBankFile::State::refused:
            bankRestoreWanted = true;
            break;
    }

    bankFileIdentity = found.identity;
    bankFileKnown = true;
}

// The file's records replace those in memory, except the ones changed here
// and not saved, and except where the file holds the factory bank's own
// record while this copy holds another: a copy that found no usable file
// wrote that, and nobody chose it. True when a stored name changed.
bool Zk417_ex9AudioProcessor::takeUpBank (const ProgramBank& image)
{
    const RecordGuard::Lock records (recordGuard);
    bool namesChanged = false;

    for (int n = 0; n < numPrograms; ++n)
    {
        hiddenRecords.reset ((size_t) n);

        if (waitingRecords[(size_t) n] || renamedRecords[(size_t) n] || sameRecord (bank[n], image[n]))
            continue;

        if (FactoryBank::isFactoryRecord (image[n], n))
        {
            hiddenRecords.set ((size_t) n);
            continue;
        }

        namesChanged = namesChanged || std::memcmp (bank[n].name, image[n].name, sizeof (bank[n].name)) != 0;
        std::memcpy (&bank[n], &image[n], sizeof (ProgramRecord));
    }

    if (hiddenRecords.any())
        bankRestoreWanted = true;

    return namesChanged;
}

//==============================================================================
bool Zk417_ex9AudioProcessor::isDefaultBankFile (const juce::String& path) const
{
    return path.isNotEmpty() && BinaryFile::fromPath (path) == BinaryFile::fromPath (defaultBankPath);
}

bool Zk417_ex9AudioProcessor::writeDefaultBank (BankWrite what)
{
    const auto file = BinaryFile::fromPath (defaultBankPath);

    // A save that cannot start leaves the bank as it was.
    if (file == juce::File() || ! file.getParentDirectory().createDirectory().wasOk())
    {
        bankProblem = BankProblem::notWritten;
        return false;
    }

    const std::lock_guard<std::mutex> fileAccess (bankFileMutex);
    return writeDefaultBankLocked (what);
}

// Writes the default bank file under the folder lock, into the file as it
// is now. Only while the lock is held, and never over a file that could not
// be read; a file that was read and refused is kept aside first. Records
// that did not reach the file stay waiting for the next write.
bool Zk417_ex9AudioProcessor::writeDefaultBankLocked (BankWrite what)
{
    bankRestoreWanted = false; // this write carries whatever was to be written back

    const auto file = BinaryFile::fromPath (defaultBankPath);
    const FolderLock folderLock (file.getParentDirectory());

    if (! folderLock.isHeld())
    {
        // With no descriptor free the lock file cannot be opened either: say what the user can act on.
        const bool unreadable = SharedBankFile::read (file).state == SharedBankFile::State::unreadable;
        bankProblem = unreadable ? BankProblem::unreadable : BankProblem::notLocked;
        return false;
    }

    for (int attempt = 0; attempt < 4; ++attempt)
    {
        const auto found = SharedBankFile::read (file);

        if (found.state == SharedBankFile::State::unreadable)
        {
            bankProblem = BankProblem::unreadable;
            bankFileKnown = false;
            return false;
        }

        if (found.state == SharedBankFile::State::refused)
        {
            if (! UnusableFile::keepAside (file, found.identity))
            {
                bankProblem = BankProblem::notKeptAside;
                bankFileLost = true;
                return false;
            }

            continue;
        }

        const auto outcome = writeBankImage (what, found);

        if (outcome == BinaryFile::Creation::created)
            return true;

        if (outcome == BinaryFile::Creation::failed)
        {
            bankProblem = BankProblem::notWritten;

            if (found.state == SharedBankFile::State::missing)
                bankFileLost = true;

            return false;
        }
    }

    bankProblem = BankProblem::notWritten;
    return false;
}

// Writes into a usable file the records that are to go there (or the whole
// bank), or the whole bank where no file is, and only while none is there.
BinaryFile::Creation Zk417_ex9AudioProcessor::writeBankImage (BankWrite what, const SharedBankFile::Read& found)
{
    const auto file = BinaryFile::fromPath (defaultBankPath);
    const bool intoFile = found.state == SharedBankFile::State::usable;
    const bool recordsOnly = intoFile && what == BankWrite::records;

    auto image = std::make_unique<ProgramBank>();

    if (intoFile)
        std::memcpy (image.get(), found.image.get(), sizeof (ProgramBank));

    // The records that go to the file count as saved from here on: a change
    // made while the file is written marks its record again.
    RecordSet written, carried;

    {
        const RecordGuard::Lock records (recordGuard);

        for (int n = 0; n < numPrograms; ++n)
        {
            const bool hidden = ! renamedRecords[(size_t) n] && ! sameRecord (bank[n], (*image)[n])
                                  && FactoryBank::isFactoryRecord ((*image)[n], n);

            if (! recordsOnly || waitingRecords[(size_t) n] || hidden)
            {
                SharedBankFile::clearUnusedFields (bank[n]);
                std::memcpy (&(*image)[n], &bank[n], sizeof (ProgramRecord));
                written.set ((size_t) n);
            }
        }

        carried = waitingRecords & written;
        waitingRecords &= ~written;
    }

    BinaryFile::Identity identityWritten;
    auto outcome = BinaryFile::Creation::created;

    if (! intoFile)
        outcome = BinaryFile::create (file, image.get(), sizeof (ProgramBank), &identityWritten);
    else if (written.none())
        identityWritten = found.identity; // nothing to change: the file stays as it is
    else if (! BinaryFile::replace (file, image.get(), sizeof (ProgramBank), &identityWritten))
        outcome = BinaryFile::Creation::failed;

    if (outcome != BinaryFile::Creation::created)
    {
        const RecordGuard::Lock records (recordGuard);
        waitingRecords |= carried;
        return outcome;
    }

    {
        const RecordGuard::Lock records (recordGuard);
        renamedRecords &= ~written;
    }

    bankFileIdentity = identityWritten;
    bankFileKnown = true;
    bankFileLost = false;
    bankProblem = BankProblem::none;

    if (takeUpBank (*image))
        bankNamesChanged = true;

    return outcome;
}

//==============================================================================
bool Zk417_ex9AudioProcessor::watchBankFile()
{
    std::unique_lock<std::mutex> fileAccess (bankFileMutex, std::try_to_lock);

    // Another thread of this copy reads or writes the file: the next tick looks.
    if (fileAccess.owns_lock())
    {
        refreshBankLocked();

        if (bankRestoreWanted)
            writeDefaultBankLocked (BankWrite::records);
    }

    return bankNamesChanged.exchange (false);
}

bool Zk417_ex9AudioProcessor::hasBankChangesNotSaved()
{
    bool recordsWaiting = false;

    {
        const RecordGuard::Lock records (recordGuard);
        recordsWaiting = (waitingRecords | hiddenRecords).any();
    }

    return recordsWaiting || bankFileLost;
}

juce::String Zk417_ex9AudioProcessor::getBankWriteProblem() const
{
    switch (bankProblem.load())
    {
        case BankProblem::unreadable:   return "The bank file there could not be read, so it was left as it is.";
        case BankProblem::notLocked:    return "The settings folder could not be locked against the other copies of the plug-in.";
        case BankProblem::notKeptAside: return "The damaged bank file there could not be moved aside, so it was left as it is.";
        case BankProblem::notWritten:
        case BankProblem::none:         break;
    }

    return {};
}

void Zk417_ex9AudioProcessor::setIComponentHandler (Steinberg::FUnknown* handler)
{
    if (bankFileWatch != nullptr)
        bankFileWatch->setComponentHandler (handler);
}
