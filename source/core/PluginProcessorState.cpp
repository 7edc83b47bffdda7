#include "PluginProcessor.h"
#include "XmlFile.h"
#include "XmlSafety.h"

#include <array>
#include <cstring>
#include <optional>

namespace
{
    const char* const rootTag = "ZK417EX9PRESET";

    bool isSafeForXmlParser (const void* data, int sizeInBytes)
    {
        if (data == nullptr)
            return false;

        if (sizeInBytes <= 8)
            return true; // getXmlFromBinary refuses it without parsing

        // The same bytes that getXmlFromBinary parses: at most the length field's count.
        const auto* bytes = static_cast<const uint8_t*> (data);
        const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
        const auto size = juce::jmin ((juce::uint32) (sizeInBytes - 8), length);

        return XmlSafety::isSafeToParse (reinterpret_cast<const char*> (bytes + 8), size);
    }
}

void Zk417_ex9AudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement root (rootTag);

    // The name as the editor shows it: a stored name need not be UTF-8.
    auto* program = root.createNewChildElement ("PROGRAM");
    program->setAttribute ("NAME", getCurrentProgramName());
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

    if (xml == nullptr || ! XmlFile::hasTag (*xml, rootTag))
        return;

    juce::String name;
    int number = 0;
    std::array<std::optional<int>, numParameters> values;

    for (const auto* child : xml->getChildIterator())
    {
        if (XmlFile::hasTag (*child, "PROGRAM"))
        {
            name = child->getStringAttribute ("NAME");
            number = XmlFile::getIntegerAttribute (*child, "NUMBER");
        }
        else if (XmlFile::hasTag (*child, "PARAM"))
        {
            const int index = findParameterIndex (child->getStringAttribute ("ID"));

            if (index >= 0)
                values[(size_t) index] = XmlFile::getIntegerAttribute (*child, "ValueMidi");
        }
    }

    // The bank is indexed with the number: one outside the bank keeps the previous number.
    if (isProgramNumber (number))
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

    ProgramText::setTextField (restored.name, name.toRawUTF8());

    loadProgram (restored);
}
