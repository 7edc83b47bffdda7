#pragma once

// JUCE's standalone holder on Linux quits on SIGINT only. SIGTERM (logout,
// shutdown, a process manager) and SIGHUP (a closed terminal) would end the
// program at once, without the processor's destructor: the settings and the
// MIDI map learnt since the start would never be saved. Once installed, both
// quit the program the way the system's own quit request does.
namespace StandaloneQuitSignals
{
    // Call on the message thread of the standalone program; later calls do nothing.
    void install();
}
