/*
 * Keeps the global settings in an XML file in the settings folder through one SharedXmlValues
 * format built from the defaults, the reader and the writer below. loadSettings reads the file
 * over the defaults, records the result as filed under sharedFilesMutex, then publishes it to the
 * atomic globalSettings and derives outputGain from it. The saves compare the current values with
 * what was filed and write only when a change is due, under a FolderLock on the settings folder.
 * saveSettingsAndMidiMap saves both shared files under one lock and returns the names of those not
 * saved.
 */
#include "PluginProcessor.h"
#include "BinaryFile.h"
#include "FolderLock.h"
#include "GlobalSettings.h"
#include "SharedXmlValues.h"
#include "UnusableFile.h"
#include "XmlFile.h"

namespace
{
    const juce::String settingsFileName ("Settings.xml");
    const juce::String settingTag ("SETTING");

    // Each setting starts at its descriptor default, so a setting that the file leaves out keeps
    // that default.
    GlobalSettings::Values defaultSettings()
    {
        GlobalSettings::Values values;

        for (int i = 0; i < numGlobalSettings; ++i)
            values[(size_t) i] = GlobalSettings::globalSettingDescriptors[i].defaultValue;

        return values;
    }

    // Elements with another tag or an unknown ID are skipped; when two elements share an ID, the
    // later one wins because each overwrites the value.
    void applySettings (const juce::XmlElement& root, GlobalSettings::Values& values)
    {
        for (auto* element : root.getChildIterator())
        {
            if (! XmlFile::hasTag (*element, settingTag))
                continue;

            const auto id = element->getStringAttribute ("ID");

            for (int i = 0; i < numGlobalSettings; ++i)
            {
                if (id == GlobalSettings::globalSettingDescriptors[i].id)
                {
                    // Stored as read: the settings panel shows no item for an unknown level.
                    values[(size_t) i] = XmlFile::getIntegerAttribute (*element, "Value");
                    break;
                }
            }
        }
    }

    // Writes one SETTING element per descriptor, in table order, with the label as text beside the
    // ID and Value attributes.
    std::unique_ptr<juce::XmlElement> makeSettingsDocument (const GlobalSettings::Values& values)
    {
        auto root = std::make_unique<juce::XmlElement> ("ZK417SETTINGS");

        for (int i = 0; i < numGlobalSettings; ++i)
        {
            auto* element = root->createNewChildElement (settingTag);
            element->setAttribute ("ID", GlobalSettings::globalSettingDescriptors[i].id);
            element->setAttribute ("Value", values[(size_t) i]);
            element->addTextElement (GlobalSettings::globalSettingDescriptors[i].label);
        }

        return root;
    }

    const SharedXmlValues<GlobalSettings::Values> settingsFormat { "ZK417SETTINGS", defaultSettings(),
                                                                   &applySettings, &makeSettingsDocument };
}

juce::File Zk417_ex9AudioProcessor::settingsFile() const
{
    return BinaryFile::fromPath (settingsFolder + settingsFileName);
}

GlobalSettings::Values Zk417_ex9AudioProcessor::currentSettings() const
{
    GlobalSettings::Values values;

    for (size_t i = 0; i < values.size(); ++i)
        values[i] = globalSettings[i].load();

    return values;
}

// Reads only: a start waits for nothing. A file that cannot be read leaves
// the defaults in memory and stays as it is.
void Zk417_ex9AudioProcessor::loadSettings()
{
    auto values = settingsFormat.defaults;
    const auto file = settingsFile();
    const auto reading = XmlFile::read (file, settingsFormat.rootTag);

    // Only a refused file is moved aside; any other failed read leaves the file in place, and the
    // defaults stand.
    if (reading.root != nullptr)
        applySettings (*reading.root, values);
    else if (reading.verdict == XmlFile::Reading::Verdict::refused)
        UnusableFile::keepAsideWithoutWaiting (file, reading.identity);

    {
        const std::lock_guard<std::mutex> access (sharedFilesMutex);
        settingsAsFiled = values;
    }

    for (size_t i = 0; i < values.size(); ++i)
        globalSettings[i] = values[i];

    // processBlock reads outputGain directly, so it must be derived again whenever the output
    // level setting changes.
    outputGain = GlobalSettings::outputGainForLevel (globalSettings[outputLevelSetting]);
}

bool Zk417_ex9AudioProcessor::saveSettings()
{
    const std::lock_guard<std::mutex> access (sharedFilesMutex);

    // Nothing is due, so this reports success without waiting for the folder lock.
    if (! settingsFormat.needsWriting (settingsFile(), currentSettings(), settingsAsFiled))
        return true;

    const FolderLock folderLock (settingsFile().getParentDirectory(), folderLockWaits);
    return writeSettingsChanges (folderLock);
}

// With sharedFilesMutex held.
bool Zk417_ex9AudioProcessor::writeSettingsChanges (const FolderLock& folderLock)
{
    const auto values = currentSettings();

    if (! settingsFormat.writeChanges (settingsFile(), folderLock, values, settingsAsFiled))
        return false;

    // settingsAsFiled moves only after a successful write, so a failed write is still due on the
    // next save.
    settingsAsFiled = values;
    return true;
}

// At close: one wait for the lock covers both files.
juce::StringArray Zk417_ex9AudioProcessor::saveSettingsAndMidiMap()
{
    const std::lock_guard<std::mutex> access (sharedFilesMutex);
    const bool settingsDue = settingsFormat.needsWriting (settingsFile(), currentSettings(), settingsAsFiled);
    const bool midiMapDue = midiMapNeedsWriting();
    juce::StringArray notSaved;

    if (! settingsDue && ! midiMapDue)
        return notSaved;

    // The folder lock is taken only once at least one of the two files is known to be due.
    const FolderLock folderLock (settingsFile().getParentDirectory(), folderLockWaits);

    if (settingsDue && ! writeSettingsChanges (folderLock))
        notSaved.add (settingsFileName);

    if (midiMapDue && ! writeMidiMapChanges (folderLock))
        notSaved.add (BinaryFile::fromPath (midiMapPath).getFileName());

    return notSaved;
}
