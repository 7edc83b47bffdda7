#include "GlobalSettings.h"
#include "PluginProcessor.h"
#include "BinaryFile.h"
#include "UnusableFile.h"
#include "XmlFile.h"

#include <cmath>
#include <limits>

const GlobalSettingDescriptor globalSettingDescriptors[numGlobalSettings] = {
    { "glb_olv", "Output Level",         0, 4, 2 },
    { "glb_stt", "Show Tool Tips",       0, 1, 1 },
    { "glb_rpc", "Receive MIDI Program", 0, 1, 0 },
};

namespace
{
    const juce::String settingsFileName ("Settings.xml");
    const juce::String rootTag ("ZK417SETTINGS");
    const juce::String settingTag ("SETTING");
}

float outputGainForLevel (int outputLevel) noexcept
{
    const float exponent = ((float) outputLevel * 1.5f - 3.0f) / 6.0f;
    const float gain = std::pow (2.0f, exponent);

    // An infinite gain would turn silence into NaN (infinity times zero).
    return std::isfinite (gain) ? gain : std::numeric_limits<float>::max();
}

void Zk417_ex9AudioProcessor::loadSettings()
{
    for (int i = 0; i < numGlobalSettings; ++i)
        globalSettings[(size_t) i] = globalSettingDescriptors[i].defaultValue;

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
                if (id == globalSettingDescriptors[i].id)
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

    outputGain = outputGainForLevel (globalSettings[outputLevelSetting]);
}

void Zk417_ex9AudioProcessor::saveSettings()
{
    juce::XmlElement root (rootTag);

    for (int i = 0; i < numGlobalSettings; ++i)
    {
        auto* element = root.createNewChildElement (settingTag);
        element->setAttribute ("ID", globalSettingDescriptors[i].id);
        element->setAttribute ("Value", globalSettings[(size_t) i].load());
        element->addTextElement (globalSettingDescriptors[i].label);
    }

    XmlFile::write (root, BinaryFile::fromPath (settingsFolder + settingsFileName));
}
