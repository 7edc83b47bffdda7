#include "XmlFile.h"

#include <limits>

namespace XmlFile
{
    namespace
    {
        // Every element, however nested, begins with a '<'.
        int countTags (const juce::String& text)
        {
            int count = 0;

            for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
                if (*p == '<')
                    ++count;

            return count;
        }
    }

    juce::File fileAt (const juce::String& path)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    std::unique_ptr<juce::XmlElement> readRoot (const juce::File& file, const juce::String& rootTag)
    {
        if (! file.existsAsFile())
            return {};

        juce::FileInputStream in (file);

        if (! in.openedOk())
            return {};

        // One byte more than allowed tells a file that is too large from one that fits.
        juce::MemoryBlock data;
        in.readIntoMemoryBlock (data, (ssize_t) maxFileSize + 1);

        if ((juce::int64) data.getSize() > maxFileSize)
            return {};

        const auto text = juce::String::createStringFromData (data.getData(), (int) data.getSize());

        // Our files never carry a document type declaration, and the parser's
        // expansion of the entities one declares can recurse without end.
        if (text.contains ("<!DOCTYPE") || countTags (text) > maxTags)
            return {};

        juce::XmlDocument document (text);
        auto root = document.getDocumentElement();

        if (root == nullptr || ! hasTag (*root, rootTag))
            return {};

        return root;
    }

    bool hasTag (const juce::XmlElement& element, const juce::String& tag)
    {
        return element.getTagName().equalsIgnoreCase (tag);
    }

    int parseInteger (const juce::String& text) noexcept
    {
        auto p = text.getCharPointer();

        while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
            ++p;

        const bool negative = *p == '-';

        if (*p == '-' || *p == '+')
            ++p;

        // The magnitude stops growing just past the int range, so it never overflows.
        constexpr juce::int64 limit = (juce::int64) std::numeric_limits<int>::max() + 1;
        juce::int64 magnitude = 0;

        for (; *p >= '0' && *p <= '9'; ++p)
            magnitude = juce::jmin (magnitude * 10 + (juce::int64) (*p - '0'), limit);

        if (negative)
            return (int) -magnitude;

        return (int) juce::jmin (magnitude, limit - 1);
    }

    int getIntegerAttribute (const juce::XmlElement& element, const juce::String& name)
    {
        return parseInteger (element.getStringAttribute (name));
    }

    bool write (const juce::XmlElement& root, const juce::File& file)
    {
        // Creates missing folders (and an empty file where none is).
        file.create();

        if (! file.exists())
            return false;

        juce::MemoryOutputStream text;
        root.writeTo (text, juce::XmlElement::TextFormat());

        juce::TemporaryFile temporary (file);

        {
            juce::FileOutputStream out (temporary.getFile());

            if (! out.openedOk())
                return false;

            out.write (text.getData(), text.getDataSize());
            out.flush();

            if (out.getStatus().failed())
                return false;
        }

        // A short write (a full disk) leaves the stream's status clean; only
        // the size of what arrived tells, and a short file must not replace a whole one.
        if (temporary.getFile().getSize() != (juce::int64) text.getDataSize())
            return false;

        return temporary.overwriteTargetFileWithTemporary();
    }
}
