#pragma once

#include <atomic>

// The MIDI mapping of one parameter. The audio thread reads it while the
// editor edits it, so every field is read and written whole.
struct MidiMapEntry
{
    std::atomic<int> cc { -1 };       // controller 0..127; -1 = none
    std::atomic<int> channel { 0 };   // 0 = omni, 1..16
    std::atomic<int> min { 0 };
    std::atomic<int> max { 127 };
};
