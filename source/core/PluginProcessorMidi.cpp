#include "MidiMap.h"
#include "GlobalSettings.h"
#include "PluginProcessor.h"
#include "BinaryFile.h"
#include "FolderLock.h"
#include "UnusableFile.h"
#include "XmlFile.h"

#include <cstdlib>
#include <optional>

namespace
{
    const juce::String rootTag ("ZK417MIDIMAP");
    const juce::String paramTag ("PARAM");
}

// Runs on the audio thread: no allocation, no lock of our own, no waiting.
void Zk417_ex9AudioProcessor::handleMidiInput (const juce::MidiMessage& message)
{
    if (isEngineBusy())
        return;

    const auto* bytes = message.getRawData();
    const int size = message.getRawDataSize();

    if (bytes == nullptr || size < 2)
        return;

    const int status = bytes[0];
    const int data1 = bytes[1];
    const int channel = (status & 0x0F) + 1;

    if ((status & 0xF0) == 0xC0)
    {
        if (globalSettings[receiveProgramChangesSetting].load (std::memory_order_relaxed) != 0)
            setCurrentProgram (data1);

        return;
    }

    if ((status & 0xF0) != 0xB0 || size < 3)
        return;

    const int data2 = bytes[2];
    const int learnTarget = midiLearnTarget.load (std::memory_order_relaxed);

    // Learning keeps the target: every controller that arrives assigns again.
    if (learnTarget >= 0 && learnTarget < numParameters)
    {
        auto& entry = midiMap[(size_t) learnTarget];
        entry.cc.store (data1, std::memory_order_relaxed);
        entry.channel.store (channel, std::memory_order_relaxed);
    }

    for (int i = 0; i < numParameters; ++i)
    {
        const auto& entry = midiMap[(size_t) i];

        if (entry.cc.load (std::memory_order_relaxed) != data1)
            continue;

        const int entryChannel = entry.channel.load (std::memory_order_relaxed);

        if (entryChannel != 0 && entryChannel != channel)
            continue;

        const int value = MidiMap::scaleControllerValue (entry.min.load (std::memory_order_relaxed),
                                                         entry.max.load (std::memory_order_relaxed),
                                                         data2);
        if (value < 0)
            continue;

        const float normalised = (float) value / 127.0f;
        auto* parameter = parameters[(size_t) i];
        parameter->setValue (normalised);
        parameter->sendValueChangedMessageToListeners (normalised);
    }
}

bool Zk417_ex9AudioProcessor::loadMidiMap (const juce::String& path)
{
    BinaryFile::Identity identityRead;
    return readMidiMap (BinaryFile::fromPath (path), identityRead);
}

void Zk417_ex9AudioProcessor::openDefaultMidiMap()
{
    const auto file = BinaryFile::fromPath (midiMapPath);
    BinaryFile::Identity identityRead;

    if (readMidiMap (file, identityRead) || ! identityRead.exists)
        return;

    // The defaults are written here at shut-down; the file read is kept for the user first.
    const FolderLock folderLock (file.getParentDirectory());
    UnusableFile::keepAside (file, identityRead);
}

bool Zk417_ex9AudioProcessor::readMidiMap (const juce::File& file, BinaryFile::Identity& identityRead)
{
    if (file == juce::File())
        return false;

    auto root = XmlFile::readRoot (file, rootTag, &identityRead);

    if (root == nullptr)
        return false;

    for (auto* element : root->getChildIterator())
    {
        if (! XmlFile::hasTag (*element, paramTag))
            continue;

        const int index = findParameterIndex (element->getStringAttribute ("ID"));

        if (index < 0)
            continue;

        // Stored as read: the MIDI paths cope with any number (a controller
        // outside 0..127 never matches, a channel above 16 sends on 16).
        auto& entry = midiMap[(size_t) index];
        entry.cc = XmlFile::getIntegerAttribute (*element, "CC");
        entry.channel = XmlFile::getIntegerAttribute (*element, "Channel");
        entry.min = XmlFile::getIntegerAttribute (*element, "Min");
        entry.max = XmlFile::getIntegerAttribute (*element, "Max");
    }

    return true;
}

bool Zk417_ex9AudioProcessor::saveMidiMap (const juce::String& path)
{
    if (path.isEmpty())
        return false;

    juce::XmlElement root (rootTag);

    for (int i = 0; i < numParameters; ++i)
    {
        const auto& entry = midiMap[(size_t) i];
        auto* element = root.createNewChildElement (paramTag);
        element->setAttribute ("ID", parameterDescriptors[i].id);
        element->setAttribute ("CC", entry.cc.load());
        element->setAttribute ("Channel", entry.channel.load());
        element->setAttribute ("Min", entry.min.load());
        element->setAttribute ("Max", entry.max.load());
        element->addTextElement (parameterDescriptors[i].name);
    }

    const auto file = BinaryFile::fromPath (path);

    // The default map is shared with every other copy: written under the
    // folder's lock, and anyway when another copy holds it too long.
    std::optional<FolderLock> folderLock;

    if (path == midiMapPath)
        folderLock.emplace (file.getParentDirectory());

    return XmlFile::write (root, file);
}
