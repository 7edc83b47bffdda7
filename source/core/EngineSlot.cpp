#include "EngineSlot.h"

#include <thread>

EngineSlot::~EngineSlot()
{
    Exclusive section (*this);
    section.dsp().reset();
    section.keepBusy();
}

EngineSlot::Use EngineSlot::use() noexcept
{
    // Announce the use first, then look at the flag. Together with the
    // exclusive side (raise the flag, then wait for users) in one total order,
    // either this thread sees the flag or the exclusive side sees this use.
    users.fetch_add (1, std::memory_order_seq_cst);

    if (busy.load (std::memory_order_seq_cst) || dsp == nullptr)
    {
        users.fetch_sub (1, std::memory_order_seq_cst);
        return { nullptr, nullptr };
    }

    return { this, dsp.get() };
}

void EngineSlot::markIdle() noexcept
{
    std::lock_guard<std::mutex> guard (lifecycleMutex);

    if (dsp != nullptr)
        busy.store (false, std::memory_order_seq_cst);
}

EngineSlot::Exclusive::Exclusive (EngineSlot& s)
    : slot (s), lifecycle (s.lifecycleMutex)
{
    slot.busy.store (true, std::memory_order_seq_cst);

    while (slot.users.load (std::memory_order_seq_cst) != 0)
        std::this_thread::yield();
}

EngineSlot::Exclusive::~Exclusive()
{
    slot.engineExists.store (slot.dsp != nullptr, std::memory_order_release);

    if (! staysBusy && slot.dsp != nullptr)
        slot.busy.store (false, std::memory_order_seq_cst);
}
