#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Loads the built VST3 bundle through JUCE's hosting, as a host would.
struct HostedPlugin
{
    static juce::File bundle();
    static juce::PluginDescription describe();

    // A new instance prepared for the given rate and block size.
    static std::unique_ptr<juce::AudioPluginInstance> create (double sampleRate = 44100.0, int blockSize = 512);
};
