#include "MidiOutQueue.h"

#include <cassert>

// A bounded multi-producer queue after Dmitry Vyukov's design: each cell
// carries a sequence number that tells producers and the consumer whose turn it is.

MidiOutQueue::MidiOutQueue (int capacity)
    : mask ((uint32_t) capacity - 1),
      cells (new Cell[(size_t) capacity])
{
    assert (capacity >= 2 && (capacity & (capacity - 1)) == 0);

    for (uint32_t i = 0; i <= mask; ++i)
        cells[i].sequence.store (i, std::memory_order_relaxed);
}

MidiOutQueue::~MidiOutQueue() = default;

bool MidiOutQueue::push (uint8_t status, uint8_t data1, uint8_t data2) noexcept
{
    auto position = enqueuePosition.load (std::memory_order_relaxed);

    for (;;)
    {
        auto& cell = cells[position & mask];
        const auto sequence = cell.sequence.load (std::memory_order_acquire);
        const auto difference = (int32_t) (sequence - position);

        if (difference == 0)
        {
            if (enqueuePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
            {
                cell.message = (uint32_t) status | ((uint32_t) data1 << 8) | ((uint32_t) data2 << 16);
                cell.sequence.store (position + 1, std::memory_order_release);
                return true;
            }
        }
        else if (difference < 0)
        {
            return false; // full
        }
        else
        {
            position = enqueuePosition.load (std::memory_order_relaxed);
        }
    }
}

bool MidiOutQueue::pop (uint8_t (&bytes)[3]) noexcept
{
    auto position = dequeuePosition.load (std::memory_order_relaxed);

    for (;;)
    {
        auto& cell = cells[position & mask];
        const auto sequence = cell.sequence.load (std::memory_order_acquire);
        const auto difference = (int32_t) (sequence - (position + 1));

        if (difference == 0)
        {
            if (dequeuePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
            {
                const auto message = cell.message;
                cell.sequence.store (position + mask + 1, std::memory_order_release);
                bytes[0] = (uint8_t) (message & 0xff);
                bytes[1] = (uint8_t) ((message >> 8) & 0xff);
                bytes[2] = (uint8_t) ((message >> 16) & 0xff);
                return true;
            }
        }
        else if (difference < 0)
        {
            return false; // empty
        }
        else
        {
            position = dequeuePosition.load (std::memory_order_relaxed);
        }
    }
}
