#include "ScratchHome.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

namespace
{
    // Empties the home folder before every test, so that a run of the whole
    // executable behaves like ctest's one process per test: files a processor
    // writes at destruction never reach the next test.
    struct FreshHomePerTest : ::testing::EmptyTestEventListener
    {
        explicit FreshHomePerTest (const juce::File& f) : folder (f) {}

        void OnTestStart (const ::testing::TestInfo&) override
        {
            if (folder != juce::File())
                for (const auto& child : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
                    child.deleteRecursively();
        }

        juce::File folder;
    };
}

// Every test process runs in a scratch home of its own, with JUCE's message
// manager on this thread.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    ScratchHome home;
    ::testing::UnitTest::GetInstance()->listeners().Append (new FreshHomePerTest (home.folder));
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
