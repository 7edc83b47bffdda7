#include "ScratchHome.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// Every test process runs in a scratch home of its own, with JUCE's message
// manager on this thread.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    ScratchHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
