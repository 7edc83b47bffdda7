#pragma once

#include <mutex>

namespace Steinberg
{
    class FUnknown;
}

// Tells a VST3 host that the names of the programs changed.
//
// JUCE 7.0.5's VST3 wrapper never does: updateHostDisplay passes on a new
// program number and new parameter titles, not new program names, and hosts
// (JUCE's own among them) keep the names they read when they loaded the
// plug-in. The wrapper hands the processor the host's component handler when
// it connects the plug-in's two halves (only if the host set the handler
// before that); asked for it, the handler gives the unit handler, through
// which a plug-in says that its program list changed.
class HostProgramNames
{
public:
    HostProgramNames() = default;
    ~HostProgramNames();

    // Keeps a reference to the host's handler (none: nullptr). Any thread.
    void setComponentHandler (Steinberg::FUnknown* handler);

    // Message thread: the host reads the names again.
    void tellNamesChanged();

    // The id of the one program list that JUCE's wrapper announces.
    static constexpr unsigned int programListId = 0x70727374; // 'prst'

    HostProgramNames (const HostProgramNames&) = delete;
    HostProgramNames& operator= (const HostProgramNames&) = delete;

private:
    std::mutex access;
    Steinberg::FUnknown* componentHandler = nullptr;
};
