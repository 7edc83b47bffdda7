#include "PluginProcessor.h"
#include "BinaryFile.h"
#include "FolderLock.h"
#include "GlobalSettings.h"
#include "UnusableFile.h"
#include "XmlFile.h"

namespace
{
    const juce::String settingsFileName ("Settings.xml");
    const juce::String rootTag ("ZK417SETTINGS");
    const juce::String settingTag ("SETTING");
}

void Zk417_ex9AudioProcessor::loadSettings()
{
    for (int i = 0; i < numGlobalSettings; ++i)
        globalSettings[(size_t) i] = GlobalSettings::globalSettingDescriptors[i].defaultValue;

    const auto file = BinaryFile::fromPath (settingsFolder + settingsFileName);
    BinaryFile::Identity identityRead;

    if (auto root = XmlFile::readRoot (file, rootTag, &identityRead))
    {
        for (auto* element : root->getChildIterator())
        {
            if (! XmlFile::hasTag (*element, settingTag))
                continue;

            const auto id = element->getStringAttribute ("ID");

            for (int i = 0; i < numGlobalSettings; ++i)
            {
                if (id == GlobalSettings::globalSettingDescriptors[i].id)
                {
                    // Stored as read: the settings panel shows no item for an unknown level.
                    globalSettings[(size_t) i] = XmlFile::getIntegerAttribute (*element, "Value");
                    break;
                }
            }
        }
    }
    else if (identityRead.exists)
    {
        // The defaults are written here at shut-down; a file that is there
        // but unusable is kept for the user first.
        const FolderLock folderLock (file.getParentDirectory());
        UnusableFile::keepAside (file, identityRead);
    }

    outputGain = GlobalSettings::outputGainForLevel (globalSettings[outputLevelSetting]);
}

bool Zk417_ex9AudioProcessor::saveSettings()
{
    juce::XmlElement root (rootTag);

    for (int i = 0; i < numGlobalSettings; ++i)
    {
        auto* element = root.createNewChildElement (settingTag);
        element->setAttribute ("ID", GlobalSettings::globalSettingDescriptors[i].id);
        element->setAttribute ("Value", globalSettings[(size_t) i].load());
        element->addTextElement (GlobalSettings::globalSettingDescriptors[i].label);
    }

    // Shared with every other copy: written under the folder's lock, and
    // anyway when another copy holds it too long.
    const auto file = BinaryFile::fromPath (settingsFolder + settingsFileName);
    const FolderLock folderLock (file.getParentDirectory());
    return XmlFile::write (root, file);
}
