#include "XmlFile.h"
#include "BinaryFile.h"
#include "IntegerText.h"
#include "XmlSafety.h"

namespace XmlFile
{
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

        if ((juce::int64) data.getSize() > maxFileSize
             || ! XmlSafety::isSafeToParse (static_cast<const char*> (data.getData()), data.getSize(), maxElementStarts))
            return {};

        juce::XmlDocument document (juce::String::createStringFromData (data.getData(), (int) data.getSize()));
        auto root = document.getDocumentElement();

        if (root == nullptr || ! hasTag (*root, rootTag))
            return {};

        return root;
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
}
