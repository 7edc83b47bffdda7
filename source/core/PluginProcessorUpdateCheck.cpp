#include "PluginProcessor.h"
#include "UpdateCheck.h"

bool Zk417_ex9AudioProcessor::isUpdateCheckDue()
{
    return UpdateCheck::isDue (juce::File (settingsFolder + "tmp.bin"), UpdateCheck::getTodayText());
}

void Zk417_ex9AudioProcessor::startUpdateCheckThread()
{
    // The thread gets the address and the shared result, never the processor.
    // When it cannot be started the processor simply goes without the check.
    UpdateCheck::startInBackground (UpdateCheck::makeRequestUrl (updateSiteUrl), updateResult);
}
