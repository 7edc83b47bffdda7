/*
 * The MIDI side of the processor: on the audio thread it turns incoming control and program
 * changes into parameter changes and MIDI-learn assignments, and elsewhere it reads and writes the
 * controller map as XML. The live map is the atomic midiMap entries, which the audio thread reads
 * without locks. Reads take a full copy from currentMidiMap, lay the file's PARAM elements over it
 * with applyMidiMap, and store it back with setMidiMap. The default map file is shared with other
 * copies, so it is written only under sharedFilesMutex and the folder lock, and midiMapAsFiled
 * keeps what was last read or written as the baseline for this copy's changes.
 */
#include "MidiMap.h"
#include "GlobalSettings.h"
#include "PluginProcessor.h"
#include "BinaryFile.h"
#include "FolderLock.h"
#include "SharedXmlValues.h"
#include "UnusableFile.h"
#include "XmlFile.h"

namespace
{
    const juce::String paramTag ("PARAM");
    // Each parameter's controller comes from its descriptor's defaultCc; channel, min and max stay
    // as MidiMap::Values constructs them.
    MidiMap::Values defaultMidiMap()
    {
        MidiMap::Values values;

        for (int i = 0; i < numParameters; ++i)
            values[(size_t) i].cc = parameterDescriptors[i].defaultCc;

        return values;
    }

    void applyMidiMap (const juce::XmlElement& root, MidiMap::Values& values)
    {
        for (auto* element : root.getChildIterator())
        {
            if (! XmlFile::hasTag (*element, paramTag))
                continue;

            // Elements with an unknown ID are skipped, and when an ID appears twice the later
            // element wins.
            const int index = Zk417_ex9AudioProcessor::findParameterIndex (element->getStringAttribute ("ID"));

            if (index < 0)
                continue;

            // Stored as read: the MIDI paths cope with any number (a controller
            // outside 0..127 never matches, a channel above 16 sends on 16).
            values[(size_t) index] = { XmlFile::getIntegerAttribute (*element, "CC"),
                                       XmlFile::getIntegerAttribute (*element, "Channel"),
                                       XmlFile::getIntegerAttribute (*element, "Min"),
                                       XmlFile::getIntegerAttribute (*element, "Max") };
        }
    }

    std::unique_ptr<juce::XmlElement> makeMidiMapDocument (const MidiMap::Values& values)
    {
        auto root = std::make_unique<juce::XmlElement> ("ZK417MIDIMAP");

        for (int i = 0; i < numParameters; ++i)
        {
            const auto& entry = values[(size_t) i];
            auto* element = root->createNewChildElement (paramTag);
            element->setAttribute ("ID", parameterDescriptors[i].id);
            element->setAttribute ("CC", entry.cc);
            element->setAttribute ("Channel", entry.channel);
            element->setAttribute ("Min", entry.min);
            element->setAttribute ("Max", entry.max);
            // The parameter name is only a label for someone reading the file; applyMidiMap reads
            // attributes alone.
            element->addTextElement (parameterDescriptors[i].name);
        }

        return root;
    }

    // Bundles the root tag, defaults, reader and writer that needsWriting and writeChanges use on
    // the shared file.
    const SharedXmlValues<MidiMap::Values> midiMapFormat { "ZK417MIDIMAP", defaultMidiMap(),
                                                         &applyMidiMap, &makeMidiMapDocument };
}

// Runs on the audio thread: no allocation, no lock of our own, no waiting.
void Zk417_ex9AudioProcessor::handleMidiInput (const juce::MidiMessage& message)
{
    // While the engine is busy, incoming MIDI is dropped: nothing is learned and no parameter
    // moves.
    if (isEngineBusy())
        return;

    const auto* bytes = message.getRawData();
    const int size = message.getRawDataSize();

    // Messages shorter than two bytes, such as one-byte realtime messages, carry nothing this code
    // uses.
    if (bytes == nullptr || size < 2)
        return;

    const int status = bytes[0];
    const int data1 = bytes[1];
    // The channel is 1..16 from the low nibble, so status 0xB3 gives channel 4.
    const int channel = (status & 0x0F) + 1;

    if ((status & 0xF0) == 0xC0)
    {
        // data1 is the program number 0..127, passed on only while the receive-program-changes
        // setting is non-zero.
        if (globalSettings[receiveProgramChangesSetting].load (std::memory_order_relaxed) != 0)
            setCurrentProgram (data1);

        return;
    }

    // Past this point only three-byte control changes remain.
    if ((status & 0xF0) != 0xB0 || size < 3)
        return;

    const int data2 = bytes[2];
    const int learnTarget = midiLearnTarget.load (std::memory_order_relaxed);

    // Learning keeps the target: every controller that arrives assigns again.
    if (learnTarget >= 0 && learnTarget < numParameters)
    {
        // Learning sets only the controller and channel and keeps min and max. The loop below then
        // applies this same message to the newly mapped parameter.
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

        // An entry with channel 0 listens on every channel.
        if (entryChannel != 0 && entryChannel != channel)
            continue;

        const int value = MidiMap::scaleControllerValue (entry.min.load (std::memory_order_relaxed),
                                                         entry.max.load (std::memory_order_relaxed),
                                                         data2);
        // A negative scaled value means the entry does not respond to this controller value.
        if (value < 0)
            continue;

        // A value of 0..127 becomes 0..1; for example, 64 gives about 0.504.
        const float normalised = (float) value / 127.0f;
        auto* parameter = parameters[(size_t) i];
        parameter->setValue (normalised);
        // setValue alone tells nobody, so the host and the editor are notified separately.
        parameter->sendValueChangedMessageToListeners (normalised);
    }
}

bool Zk417_ex9AudioProcessor::loadMidiMap (const juce::String& path)
{
    const auto reading = XmlFile::read (BinaryFile::fromPath (path), midiMapFormat.rootTag);

    // When no document is read, the map stays as it is.
    if (reading.root == nullptr)
        return false;

    // Entries the file does not mention keep their values.
    auto values = currentMidiMap();
    applyMidiMap (*reading.root, values);
    setMidiMap (values);
    return true;
}

// Reads only: a start waits for nothing. A file that cannot be read leaves
// the defaults in memory and stays as it is.
void Zk417_ex9AudioProcessor::openDefaultMidiMap()
{
    const auto file = BinaryFile::fromPath (midiMapPath);
    auto values = currentMidiMap();
    const auto reading = XmlFile::read (file, midiMapFormat.rootTag);

    if (reading.root != nullptr)
        applyMidiMap (*reading.root, values);
    else if (reading.verdict == XmlFile::Reading::Verdict::refused)
        UnusableFile::keepAsideWithoutWaiting (file, reading.identity);

    setMidiMap (values);
    const std::lock_guard<std::mutex> access (sharedFilesMutex);
    // This becomes the baseline that later writes compare against, so only this copy's later
    // changes count as its own.
    midiMapAsFiled = values;
}

MidiMap::Values Zk417_ex9AudioProcessor::currentMidiMap() const
{
    MidiMap::Values values;

    for (size_t i = 0; i < values.size(); ++i)
    {
        const auto& entry = midiMap[i];
        values[i] = { entry.cc.load(), entry.channel.load(), entry.min.load(), entry.max.load() };
    }

    return values;
}

void Zk417_ex9AudioProcessor::setMidiMap (const MidiMap::Values& values)
{
    for (size_t i = 0; i < values.size(); ++i)
    {
        auto& entry = midiMap[i];
        entry.cc = values[i].cc;
        entry.channel = values[i].channel;
        entry.min = values[i].min;
        entry.max = values[i].max;
    }
}

// The whole map, to the file the user picked. The default map is shared with
// every other copy: written under the folder's lock, or not at all.
bool Zk417_ex9AudioProcessor::saveMidiMap (const juce::String& path)
{
    const auto file = BinaryFile::fromPath (path);

    if (file == juce::File())
        return false;

    const auto values = currentMidiMap();
    const auto document = makeMidiMapDocument (values);

    // A file other than the default map is not shared, so it is written at once with no lock.
    if (file != BinaryFile::fromPath (midiMapPath))
        return XmlFile::write (*document, file);

    const std::lock_guard<std::mutex> access (sharedFilesMutex);
    const FolderLock folderLock (file.getParentDirectory(), folderLockWaits);

    // A failed lock or write leaves midiMapAsFiled as it was, so the changes still count as
    // unwritten at close.
    if (! folderLock.isHeld() || ! XmlFile::write (*document, file))
        return false;

    midiMapAsFiled = values;
    return true;
}

// With sharedFilesMutex held.
bool Zk417_ex9AudioProcessor::midiMapNeedsWriting()
{
    return midiMapFormat.needsWriting (BinaryFile::fromPath (midiMapPath), currentMidiMap(), midiMapAsFiled);
}

// With sharedFilesMutex held.
bool Zk417_ex9AudioProcessor::writeMidiMapChanges (const FolderLock& folderLock)
{
    const auto values = currentMidiMap();

    if (! midiMapFormat.writeChanges (BinaryFile::fromPath (midiMapPath), folderLock, values, midiMapAsFiled))
        return false;

    // The baseline moves forward only after the write has worked.
    midiMapAsFiled = values;
    return true;
}
