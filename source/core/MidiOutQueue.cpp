#include "MidiOutQueue.h"

void MidiOutQueue::push (int parameterIndex, int channel, int controller, int value) noexcept
{
    if (parameterIndex < 0 || parameterIndex >= numParameters)
        return;

    const auto sequence = nextSequence.fetch_add (1) & sequenceMask;
    const auto message = ((uint64_t) (channel & 0x0F) << 14) | ((uint64_t) (controller & 0x7F) << 7) | (uint64_t) (value & 0x7F);
    const auto wanted = (sequence << sequenceShift) | pendingBit | message;

    auto& slot = slots[(size_t) parameterIndex];
    auto current = slot.load();

    // Retried only when another thread changed the slot in between: a newer
    // push (which then wins) or the drain taking the slot's echo.
    while (! isLater (current >> sequenceShift, sequence))
        if (slot.compare_exchange_weak (current, wanted))
            return;
}

int MidiOutQueue::takePending (Pending (&pending)[numParameters]) noexcept
{
    int count = 0;

    for (auto& slot : slots)
    {
        // Clearing the flag keeps the sequence, and a push landing just after
        // simply waits for the next block.
        const auto taken = slot.fetch_and (~pendingBit);

        if ((taken & pendingBit) == 0)
            continue;

        // Insertion by change order; at most one entry per parameter.
        const Pending entry { taken >> sequenceShift, (uint32_t) (taken & messageMask) };
        int position = count++;

        while (position > 0 && isLater (pending[position - 1].sequence, entry.sequence))
        {
            pending[position] = pending[position - 1];
            --position;
        }

        pending[position] = entry;
    }

    return count;
}
