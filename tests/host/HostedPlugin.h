#pragma once

#include "ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

// Loads the built VST3 bundle through JUCE's hosting, as a host would.
namespace HostedPlugin
{
    juce::File bundle();
    juce::PluginDescription describe();

    // A new instance prepared for the given rate and block size.
    std::unique_ptr<juce::AudioPluginInstance> create (double sampleRate = 44100.0, int blockSize = 512);

    // The integer values that the host sees. JUCE's host learns of changes
    // that the plug-in makes itself (a program load) when the plug-in reports
    // them on its message thread (on Linux the host's, once an editor has
    // been opened) or has the host read every value back, and when it sets
    // the state.
    using Values = std::array<int, numParameters>;
    Values valuesOf (juce::AudioPluginInstance& plugin);

    // Hands the changes made by the host to the plug-in: JUCE's host passes
    // them to the controller from the message loop and to the processor with
    // the next block.
    void settle (juce::AudioPluginInstance& plugin);

    // The plug-in's own document inside the host's saved state: JUCE's VST3
    // host keeps the component's state, which starts with our blob, in base64.
    std::unique_ptr<juce::XmlElement> pluginDocument (const juce::MemoryBlock& hostState);
}
