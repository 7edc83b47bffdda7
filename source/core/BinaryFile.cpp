/*
 * Turns user paths into files and reads a file's bytes into a caller's buffer in chunks. Saves
 * data through a hidden temporary file beside the target, which is checked before it replaces the
 * target.
 */
#include "BinaryFile.h"

namespace BinaryFile
{
    juce::File fromPath (const juce::String& path)
    {
        if (path.isEmpty())
            return {};

        // juce::File takes only absolute paths; anything else is taken from the working folder.
        if (juce::File::isAbsolutePath (path))
            return juce::File (path);

        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    size_t read (const juce::File& file, void* dest, size_t size)
    {
        juce::FileInputStream in (file);

        if (in.failedToOpen())
            return 0;

        auto* bytes = static_cast<char*> (dest);
        size_t total = 0;

        while (total < size)
        {
            // Reading at most 1 MiB at a time keeps the count within int; 3 MiB takes three reads.
            const auto chunk = (int) juce::jmin (size - total, (size_t) (1 << 20));
            const auto got = in.read (bytes + total, chunk);

            // End of file or a read error ends the loop, so the result may be smaller than size.
            if (got <= 0)
                break;

            total += (size_t) got;
        }

        return total;
    }

    bool replace (const juce::File& target, const void* data, size_t size)
    {
        if (target == juce::File() || ! target.create().wasOk())
            return false;

        juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

        {
            juce::FileOutputStream out (temporary.getFile());

            if (! out.openedOk())
                return false;

            if (! out.write (data, size))
                return false;

            out.flush();

            if (out.getStatus().failed())
                return false;
        }

        // The size is compared after the stream has closed, so a short write never replaces the
        // target.
        if (temporary.getFile().getSize() != (juce::int64) size)
            return false;

        return temporary.overwriteTargetFileWithTemporary();
    }
}
