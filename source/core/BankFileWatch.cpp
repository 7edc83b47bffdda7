#include "BankFileWatch.h"
#include "PluginProcessor.h"

std::shared_ptr<BankFileWatch> BankFileWatch::start (Zk417_ex9AudioProcessor& processor)
{
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return {};

    std::shared_ptr<BankFileWatch> watch (new BankFileWatch (processor));
    watch->startTimer (intervalMs); // safe from any thread; the ticks come on the message thread
    return watch;
}

void BankFileWatch::stop (std::shared_ptr<BankFileWatch> watch)
{
    if (watch == nullptr)
        return;

    // Waits for a tick that uses the processor.
    {
        const std::lock_guard<std::mutex> access (watch->ownerAccess);
        watch->owner = nullptr;
    }

    watch->stopTimer();

    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager == nullptr || messageManager->isThisTheMessageThread())
        return; // no tick can be running: the watch goes here

    // A tick may be running on the message thread right now: the last
    // reference goes there, after it.
    juce::MessageManager::callAsync ([watch] {});
}

BankFileWatch::~BankFileWatch()
{
    stopTimer();
}

void BankFileWatch::timerCallback()
{
    bool namesChanged = false;

    {
        const std::lock_guard<std::mutex> access (ownerAccess);

        if (owner == nullptr)
            return;

        namesChanged = owner->watchBankFile();
    }

    if (namesChanged)
        hostNames.tellNamesChanged();
}
