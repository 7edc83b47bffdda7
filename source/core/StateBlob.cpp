#include "PluginProcessor.h"

void Zk417_ex9AudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    destData.reset();
}

void Zk417_ex9AudioProcessor::setStateInformation (const void*, int)
{
    lastStateRestoreMs = juce::Time::currentTimeMillis();
}
