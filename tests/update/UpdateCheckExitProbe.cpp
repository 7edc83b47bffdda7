// A program that starts a processor's update check, as a host's plug-in
// scanner or a short test program does by building a processor, and ends
// moments later. The test says how, in its environment: PROBE_END_AFTER_US,
// the microseconds between the start of the check and the end; PROBE_END_WITH,
// "destroyed" (the processor destroyed, then main returns) or "alive" (exit
// is called with the processor still alive).

#include "PluginProcessor.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

int main()
{
    const char* const after = std::getenv ("PROBE_END_AFTER_US");
    const char* const with = std::getenv ("PROBE_END_WITH");

    if (after == nullptr || with == nullptr)
        return 2;

    const auto microseconds = (useconds_t) std::atoi (after);
    const bool endWithProcessorAlive = std::strcmp (with, "alive") == 0;

    juce::ScopedJuceInitialiser_GUI juce;

    {
        Zk417_ex9AudioProcessor processor;
        processor.startUpdateCheckThread();
        ::usleep (microseconds);

        if (endWithProcessorAlive)
            std::exit (0);
    }

    return 0;
}
