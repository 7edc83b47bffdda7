#include "UnusableFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace UnusableFile
{
    namespace
    {
        // Enough for every copy anyone could gather; the search has to end somewhere.
        constexpr int maxKeptCopies = 10000;

        bool isThere (const char* path) noexcept
        {
            struct stat info;
            return ::lstat (path, &info) == 0;
        }

        // rename() that fails instead of replacing what is at to.
        bool renameWithoutReplacing (const char* from, const char* to) noexcept
        {
            if (::renameat2 (AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
                return true;

            // File systems without the flag: look first, then rename.
            if (errno != EINVAL && errno != ENOSYS)
                return false;

            if (isThere (to))
            {
                errno = EEXIST;
                return false;
            }

            return ::rename (from, to) == 0;
        }
    }

    juce::File keptName (const juce::File& file, int number)
    {
        return file.getSiblingFile (file.getFileNameWithoutExtension() + ".unusable-" + juce::String (number)
                                      + file.getFileExtension());
    }

    bool keepAside (const juce::File& file)
    {
        if (file == juce::File())
            return true;

        const auto path = file.getFullPathName();

        if (! isThere (path.toRawUTF8()))
            return true;

        for (int number = 1; number <= maxKeptCopies; ++number)
        {
            if (renameWithoutReplacing (path.toRawUTF8(), keptName (file, number).getFullPathName().toRawUTF8()))
                return true;

            // Gone already (another instance kept it), or it cannot be moved.
            if (errno != EEXIST)
                return ! isThere (path.toRawUTF8());
        }

        return false;
    }
}
