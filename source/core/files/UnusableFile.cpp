#include "UnusableFile.h"
#include "FolderLock.h"

#include <cerrno>

namespace UnusableFile
{
    namespace
    {
        // Enough for every copy anyone could gather; the search has to end somewhere.
        constexpr int maxKeptCopies = 10000;
    }

    juce::File keptName (const juce::File& file, int number)
    {
        return file.getSiblingFile (file.getFileNameWithoutExtension() + ".unusable-" + juce::String (number)
                                      + file.getFileExtension());
    }

    bool keepAside (const juce::File& file, const BinaryFile::Identity& refused)
    {
        if (file == juce::File() || ! refused.exists)
            return true;

        if (! BinaryFile::leadsTo (file, refused))
            return true;

        for (int number = 1; number <= maxKeptCopies; ++number)
        {
            const auto kept = keptName (file, number);

            if (BinaryFile::moveWithoutReplacing (file, kept))
            {
                // Another copy may have put its new file at the path between
                // the look and the move: that one goes back.
                if (! BinaryFile::leadsTo (kept, refused))
                    BinaryFile::moveWithoutReplacing (kept, file);

                return true;
            }

            // Gone already (another copy kept it), or it cannot be moved.
            if (errno != EEXIST)
                return ! BinaryFile::leadsTo (file, refused);
        }

        return false;
    }

    void keepAsideWithoutWaiting (const juce::File& file, const BinaryFile::Identity& refused)
    {
        const FolderLock folderLock (file.getParentDirectory(), std::chrono::milliseconds (0));

        if (folderLock.isHeld())
            keepAside (file, refused);
    }
}
