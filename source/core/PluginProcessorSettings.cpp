#include "PluginProcessor.h"
#include "BinaryFile.h"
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

    if (auto root = XmlFile::readRoot (file, rootTag))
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
    else
    {
        // The defaults are written here at shut-down; a file that is there
        // but unusable is kept for the user first.
        UnusableFile::keepAside (file);
    }

    outputGain = GlobalSettings::outputGainForLevel (globalSettings[outputLevelSetting]);
}

void Zk417_ex9AudioProcessor::saveSettings()
{
    juce::XmlElement root (rootTag);

    for (int i = 0; i < numGlobalSettings; ++i)
    {
        auto* element = root.createNewChildElement (settingTag);
        element->setAttribute ("ID", GlobalSettings::globalSettingDescriptors[i].id);
        element->setAttribute ("Value", globalSettings[(size_t) i].load());
        element->addTextElement (GlobalSettings::globalSettingDescriptors[i].label);
    }

    XmlFile::write (root, BinaryFile::fromPath (settingsFolder + settingsFileName));
}
