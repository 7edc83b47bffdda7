#include "PluginProcessor.h"
#include "IntegerText.h"

#include <array>
#include <cstring>
#include <optional>

namespace
{
    const char* const rootTag = "ZK417EX9PRESET";

    // Text that would crash JUCE's XML parser: it recurses once per nesting
    // level and once per entity inside an entity (a deep blob or a DTD entity
    // that names itself overflows the stack), and it steps over invalid UTF-8
    // past the end of the text. Our own blobs are ASCII, without a DTD, with
    // 41 elements: anything else of that kind is refused unparsed.
    constexpr int maxElementStarts = 256;

    bool startsWith (const uint8_t* text, int size, int index, const char* prefix)
    {
        const auto length = (int) std::strlen (prefix);
        return index + length <= size && std::memcmp (text + index, prefix, (size_t) length) == 0;
    }

    bool isSafeForXmlParser (const void* data, int sizeInBytes)
    {
        if (data == nullptr)
            return false;

        if (sizeInBytes <= 8)
            return true; // getXmlFromBinary refuses it without parsing

        // The same bytes that getXmlFromBinary parses: at most the length field's count.
        const auto* bytes = static_cast<const uint8_t*> (data);
        const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
        const auto size = (int) juce::jmin ((juce::uint32) (sizeInBytes - 8), length);
        const auto* text = bytes + 8;

        if (! juce::CharPointer_UTF8::isValidString (reinterpret_cast<const char*> (text), size))
            return false;

        int starts = 0;

        for (int i = 0; i < size; ++i)
        {
            if (text[i] != '<')
                continue;

            // A DTD, the only source of entities beyond the five built-in ones.
            if (startsWith (text, size, i, "<!") && ! startsWith (text, size, i, "<!--") && ! startsWith (text, size, i, "<![CDATA["))
                return false;

            // Every other '<' that is no end tag or processing instruction may open an element.
            if (! startsWith (text, size, i, "</") && ! startsWith (text, size, i, "<!") && ! startsWith (text, size, i, "<?"))
                if (++starts > maxElementStarts)
                    return false;
        }

        return true;
    }
}

void Zk417_ex9AudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    char name[sizeof (ProgramRecord::name)];

    {
        const RecordGuard::Lock records (recordGuard);
        std::memcpy (name, currentProgram.name, sizeof (name));
    }

    juce::XmlElement root (rootTag);

    auto* program = root.createNewChildElement ("PROGRAM");
    program->setAttribute ("NAME", juce::String::fromUTF8 (name, (int) strnlen (name, sizeof (name))));
    program->setAttribute ("NUMBER", currentProgramNumber.load());

    for (int i = 0; i < numParameters; ++i)
    {
        const auto* parameter = parameters[(size_t) i];
        auto* element = root.createNewChildElement ("PARAM");
        element->setAttribute ("ID", parameterDescriptors[i].id);
        element->setAttribute ("ValueFloat", (double) parameter->getValue());
        element->setAttribute ("ValueMidi", parameter->getIntegerValue());
        element->addTextElement (parameterDescriptors[i].name);
    }

    copyXmlToBinary (root, destData);
}

void Zk417_ex9AudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Opens the window in which program changes keep the restored values,
    // whatever the blob holds.
    lastStateRestoreMs = juce::Time::currentTimeMillis();
    pendingProgram = -1;

    if (! isSafeForXmlParser (data, sizeInBytes))
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (rootTag))
        return;

    juce::String name;
    int number = 0;
    std::array<std::optional<int>, numParameters> values;

    for (const auto* child : xml->getChildIterator())
    {
        if (child->getTagName().equalsIgnoreCase ("PROGRAM"))
        {
            name = child->getStringAttribute ("NAME");
            number = IntegerText::read (child->getStringAttribute ("NUMBER"));
        }
        else if (child->getTagName().equalsIgnoreCase ("PARAM"))
        {
            const int index = findParameterIndex (child->getStringAttribute ("ID"));

            if (index >= 0)
                values[(size_t) index] = IntegerText::read (child->getStringAttribute ("ValueMidi"));
        }
    }

    // The bank is indexed with the number: one outside the bank keeps the previous number.
    if (number >= 0 && number < numPrograms)
        currentProgramNumber = number;

    // Values go into the slot of the parameter's own index, whatever id that slot holds.
    ProgramRecord restored;

    {
        const RecordGuard::Lock records (recordGuard);
        std::memcpy (&restored, &currentProgram, sizeof (restored));
    }

    for (size_t i = 0; i < values.size(); ++i)
        if (values[i].has_value())
            restored.slots[i].value = *values[i];

    const auto* utf8 = name.toRawUTF8();
    const auto length = strnlen (utf8, sizeof (restored.name) - 1);
    std::memcpy (restored.name, utf8, length);
    std::memset (restored.name + length, 0, sizeof (restored.name) - length);

    loadProgram (restored);
}
