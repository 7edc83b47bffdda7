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

void UpdateCheck::runUpdateCheck (Zk417_ex9AudioProcessor& processor)
{
    UpdateCheck::check (UpdateCheck::makeRequestUrl (processor.updateSiteUrl), *processor.updateResult);
}

void UpdateCheck::startManualCheck (Zk417_ex9AudioProcessor& processor, std::function<void()> whenAnswered)
{
    if (! startInBackground (makeRequestUrl (processor.updateSiteUrl), processor.updateResult, whenAnswered))
    {
        // No thread to ask on: no answer, told at once.
        processor.updateResult->applyReply ({});
        whenAnswered();
    }
}
