#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

// Controller messages waiting to leave with the next audio block. Any thread
// may push (parameter changes come from the host, the editor and the audio
// thread); the audio callback pops. Lock-free, fixed capacity, no allocation
// after construction; when full, further messages are dropped.
class MidiOutQueue
{
public:
    explicit MidiOutQueue (int capacityPowerOfTwo = 4096);
    ~MidiOutQueue();

    MidiOutQueue (const MidiOutQueue&) = delete;
    MidiOutQueue& operator= (const MidiOutQueue&) = delete;

    bool push (uint8_t status, uint8_t data1, uint8_t data2) noexcept;

    // Removes the oldest message; false when the queue is empty.
    bool pop (uint8_t (&bytes)[3]) noexcept;

    template <typename Fn>
    void drain (Fn&& fn) noexcept
    {
        uint8_t bytes[3];
        while (pop (bytes))
            fn (bytes);
    }

private:
    struct Cell
    {
        std::atomic<uint32_t> sequence;
        uint32_t message;
    };

    const uint32_t mask;
    std::unique_ptr<Cell[]> cells;
    alignas (64) std::atomic<uint32_t> enqueuePosition { 0 };
    alignas (64) std::atomic<uint32_t> dequeuePosition { 0 };
};
