#include "PluginProcessor.h"

void Zk417_ex9AudioProcessor::loadSettings()
{
    globalSettings[0] = 2;
    globalSettings[1] = 1;
    globalSettings[2] = 0;
    outputGain = 1.0f;
}

void Zk417_ex9AudioProcessor::saveSettings() {}
