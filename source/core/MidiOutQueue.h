#pragma once

#include "ParameterTable.h"

#include <array>
#include <atomic>
#include <cstdint>

// Controller echoes waiting to leave with the next audio block: the latest
// message of each parameter, handed out in the order of the parameters'
// latest changes.
//
// A controller only needs to end at a parameter's current value, so a newer
// echo replaces an older one of the same parameter. That keeps the pending
// echoes bounded by the number of parameters however long no block comes
// (host bypass, a stopped transport, a standalone without a device), and the
// final values are never the ones that get dropped.
//
// Any thread may push (host automation, the editor, MIDI on the audio
// thread); the audio callback drains. Lock-free, no allocation, no waiting.
class MidiOutQueue
{
public:
    MidiOutQueue() = default;

    MidiOutQueue (const MidiOutQueue&) = delete;
    MidiOutQueue& operator= (const MidiOutQueue&) = delete;

    // channel 0..15, controller and value 0..127; out-of-range parameters are ignored.
    void push (int parameterIndex, int channel, int controller, int value) noexcept;

    // Hands each pending echo to fn as its three bytes, oldest change first,
    // and leaves the queue empty. Costs one pass over the parameters plus a
    // sort of what it sends.
    template <typename Fn>
    void drain (Fn&& fn) noexcept
    {
        Pending pending[numParameters];
        const int count = takePending (pending);

        for (int i = 0; i < count; ++i)
        {
            const uint8_t bytes[3] = { (uint8_t) (0xB0 | ((pending[i].message >> 14) & 0x0F)),
                                       (uint8_t) ((pending[i].message >> 7) & 0x7F),
                                       (uint8_t) (pending[i].message & 0x7F) };
            fn (bytes);
        }
    }

private:
    struct Pending
    {
        uint64_t sequence;
        uint32_t message;
    };

    // Takes every pending echo out of its slot and sorts them by change order.
    int takePending (Pending (&pending)[numParameters]) noexcept;

    // A slot holds the message (channel, controller, value: 18 bits), a
    // pending flag and the sequence number of its change, so that one atomic
    // word keeps them together. The sequence outlives the flag: a change that
    // was overtaken by a newer one of the same parameter on another thread
    // never replaces it, even after the newer one has left.
    static constexpr int sequenceShift = 19;
    static constexpr uint64_t pendingBit = uint64_t { 1 } << 18;
    static constexpr uint64_t messageMask = pendingBit - 1;
    static constexpr uint64_t sequenceMask = (uint64_t { 1 } << (64 - sequenceShift)) - 1;

    // Sequences wrap after 2^45 changes; comparing within half of that keeps
    // the order right for any two changes less than 2^44 changes apart.
    static bool isLater (uint64_t sequence, uint64_t than) noexcept
    {
        const auto difference = (sequence - than) & sequenceMask;
        return difference != 0 && difference < (sequenceMask >> 1);
    }

    std::array<std::atomic<uint64_t>, numParameters> slots {};
    std::atomic<uint64_t> nextSequence { 1 };
};
