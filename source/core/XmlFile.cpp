/*
 * Reads a small XML file in a fixed order: BinaryFile reads at most maxFileSize bytes, they are
 * decoded, XmlSafety vets the text, and only then does JUCE parse it. Writing goes through
 * BinaryFile::replace.
 */
#include "XmlFile.h"
#include "BinaryFile.h"
#include "IntegerText.h"
#include "XmlSafety.h"

namespace XmlFile
{
    std::unique_ptr<juce::XmlElement> readRoot (const juce::File& file, const juce::String& rootTag,
                                                BinaryFile::Identity* identityRead)
    {
        // Reading at most maxFileSize bytes, while size reports the whole file, lets an oversized
        // file be refused without reading it all.
        const auto contents = BinaryFile::readStart (file, (size_t) maxFileSize);

        // The identity is passed on before any check, so callers see what was found even when
        // nullptr comes back.
        if (identityRead != nullptr)
            *identityRead = contents.identity;

        if (! contents.opened || contents.size > maxFileSize)
            return {};

        const auto text = BinaryFile::toText (contents.start);

        if (! XmlSafety::isSafeDocument (text))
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
