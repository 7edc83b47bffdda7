/*
 * Sorts a file into missing, unreadable, refused or usable, with its parsed root, and writes
 * documents whole through BinaryFile::replace. update ties these together: with the folder's lock
 * held, it reads the file as it is now, moves a refused file aside and builds the new document
 * from the current root, then writes it.
 */
#include "XmlFile.h"
#include "BinaryFile.h"
#include "FolderLock.h"
#include "IntegerText.h"
#include "UnusableFile.h"
#include "XmlSafety.h"

namespace XmlFile
{
    Reading read (const juce::File& file, const juce::String& rootTag)
    {
        Reading reading;
        // At most maxFileSize bytes are read, and the size test below refuses a larger file, so a
        // cut-off start is never parsed.
        const auto contents = BinaryFile::readStart (file, (size_t) maxFileSize);
        reading.identity = contents.identity;

        if (! contents.identity.exists)
            return reading;

        if (contents.unreadable)
        {
            reading.verdict = Reading::Verdict::unreadable;
            return reading;
        }

        // From here on, every early return reports refused.
        reading.verdict = Reading::Verdict::refused;

        if (! contents.opened || contents.size > maxFileSize)
            return reading;

        const auto text = BinaryFile::toText (contents.start);

        // This must run before XmlDocument, whose parser can be driven past its text or into
        // endless recursion.
        if (! XmlSafety::isSafeDocument (text))
            return reading;

        juce::XmlDocument document (text);
        auto root = document.getDocumentElement();

        if (root == nullptr || ! hasTag (*root, rootTag))
            return reading;

        reading.verdict = Reading::Verdict::usable;
        reading.root = std::move (root);
        return reading;
    }

    bool hasTag (const juce::XmlElement& element, const juce::String& tag)
    {
        return element.getTagName().equalsIgnoreCase (tag);
    }

    int getIntegerAttribute (const juce::XmlElement& element, const juce::String& name)
    {
        return IntegerText::read (element.getStringAttribute (name));
    }

    bool write (const juce::XmlElement& root, const juce::File& file)
    {
        juce::MemoryOutputStream text;
        root.writeTo (text, juce::XmlElement::TextFormat());
        return BinaryFile::replace (file, text.getData(), text.getDataSize());
    }

    bool update (const juce::File& file, const juce::String& rootTag, const FolderLock& lock,
                 const DocumentMaker& makeDocument)
    {
        // The lock keeps other copies from changing the file between this read and the write. A
        // default File has no path to write.
        if (! lock.isHeld() || file == juce::File())
            return false;

        const auto now = read (file, rootTag);

        switch (now.verdict)
        {
            case Reading::Verdict::unreadable:
                return false;

            case Reading::Verdict::refused:
                // Only the file this read saw is moved. If it cannot be moved, the write would
                // overwrite it, so the update stops.
                if (! UnusableFile::keepAside (file, now.identity))
                    return false;
                break;

            case Reading::Verdict::usable:
            case Reading::Verdict::missing:
                break;
        }

        const auto document = makeDocument (now.root.get());
        // A null document means nothing needs writing, and that counts as success.
        return document == nullptr || write (*document, file);
    }
}
