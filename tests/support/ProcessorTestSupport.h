#pragma once

#include "PluginProcessor.h"

#include <array>
#include <cstdint>
#include <vector>

// Helpers for tests that look at what a processor sends out.
namespace ProcessorTestSupport
{
    // The MIDI messages waiting in the processor's outgoing queue, oldest
    // first; the queue is empty afterwards.
    inline std::vector<std::array<uint8_t, 3>> drainEchoes (Zk417_ex9AudioProcessor& processor)
    {
        std::vector<std::array<uint8_t, 3>> messages;
        processor.midiOutQueue.drain ([&messages] (const uint8_t (&bytes)[3])
        {
            messages.push_back ({ bytes[0], bytes[1], bytes[2] });
        });
        return messages;
    }
}
