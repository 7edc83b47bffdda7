#include "../support/PrivateResolver.h"
#include "../support/ScratchHome.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// The site tests' main: the private namespace first, while this is the only
// thread; then a scratch home and JUCE, as in the other test programs.
int main (int argc, char** argv)
{
    PrivateResolver::enter();
    ::testing::InitGoogleTest (&argc, argv);
    ScratchHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
