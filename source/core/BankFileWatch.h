#pragma once

#include "HostProgramNames.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <mutex>

class Zk417_ex9AudioProcessor;

// Looks at the default bank file on the message thread, about twice a
// second, for one processor: what other copies wrote is taken up without
// anyone opening the editor, so that a MIDI program change loads it, and the
// host is told when the stored names changed.
//
// Hosts make processors on any thread and destroy them on any thread: the
// watch is started from wherever the processor is made, and the processor
// detaches it when it goes; a tick under way finishes first, and the watch
// itself ends on the message thread, where no tick can be running then.
class BankFileWatch : private juce::Timer
{
public:
    static constexpr int intervalMs = 500;

    // Nothing when there is no message thread to look from.
    static std::shared_ptr<BankFileWatch> start (Zk417_ex9AudioProcessor& processor);

    // From the processor's destructor, on any thread.
    static void stop (std::shared_ptr<BankFileWatch> watch);

    void setComponentHandler (Steinberg::FUnknown* handler) { hostNames.setComponentHandler (handler); }

    ~BankFileWatch() override;

    BankFileWatch (const BankFileWatch&) = delete;
    BankFileWatch& operator= (const BankFileWatch&) = delete;

private:
    explicit BankFileWatch (Zk417_ex9AudioProcessor& processor) : owner (&processor) {}

    void timerCallback() override;

    std::mutex ownerAccess;
    Zk417_ex9AudioProcessor* owner;
    HostProgramNames hostNames;
};
