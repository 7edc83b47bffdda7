/*
 * Wraps JUCE's VST3 hosting for the tests. describe finds the plug-in type in the built bundle,
 * and create instantiates it and prepares it as a stereo effect. valuesOf turns the host's
 * normalised values back into integer steps. settle runs the message loop around one silent block
 * so that host-side changes reach both the controller and the processor. pluginDocument unwraps
 * the plug-in's own XML from the host's saved state.
 */
#include "HostedPlugin.h"

#include <cmath>

juce::File HostedPlugin::bundle()
{
    return juce::File (ZK417_VST3_BUNDLE);
}

juce::PluginDescription HostedPlugin::describe()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle().getFullPathName());

    // The first type found is taken; when the bundle yields none, an empty description is
    // returned.
    return found.isEmpty() ? juce::PluginDescription() : *found.getFirst();
}

std::unique_ptr<juce::AudioPluginInstance> HostedPlugin::create (double sampleRate, int blockSize)
{
    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription (describe(), sampleRate, blockSize, error);

    if (instance != nullptr)
    {
        // Two inputs and two outputs at the given rate, set before prepareToPlay, match the stereo
        // buffers the tests pass in.
        instance->setPlayConfigDetails (2, 2, sampleRate, blockSize);
        instance->prepareToPlay (sampleRate, blockSize);
    }

    return instance;
}

HostedPlugin::Values HostedPlugin::valuesOf (juce::AudioPluginInstance& plugin)
{
    Values values {};
    const auto& parameters = plugin.getParameters();

    for (int i = 0; i < numParameters; ++i)
        values[(size_t) i] = (int) std::trunc ((float) parameterDescriptors[i].max * parameters[i]->getValue());

    return values;
}

void HostedPlugin::settle (juce::AudioPluginInstance& plugin)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    buffer.clear();
    // The loop before the block delivers changes to the controller, this block delivers them to
    // the processor, and the loop after it carries the plug-in's reports back.
    plugin.processBlock (buffer, midi);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
}

std::unique_ptr<juce::XmlElement> HostedPlugin::pluginDocument (const juce::MemoryBlock& hostState)
{
    const auto host = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());

    if (host == nullptr)
        return {};

    const auto* component = host->getChildByName ("IComponent");

    if (component == nullptr)
        return {};

    juce::MemoryBlock data;
    // The IComponent element holds base64 text, which is decoded and then parsed as JUCE's binary
    // XML.
    data.fromBase64Encoding (component->getAllSubText());
    return juce::AudioProcessor::getXmlFromBinary (data.getData(), (int) data.getSize());
}
