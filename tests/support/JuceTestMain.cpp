#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
    // Every test process gets a fresh home folder of its own, so tests never
    // touch the real user's files and parallel test processes never share the
    // per-user settings folder.
    struct ScratchHome
    {
        ScratchHome()
        {
            const char* base = std::getenv ("HOME");
            juce::String pattern = juce::String (base != nullptr ? base : "/tmp") + "/zk417-XXXXXX";
            auto buffer = pattern.toStdString();

            if (mkdtemp (buffer.data()) != nullptr)
            {
                folder = juce::File (buffer);
                setenv ("HOME", buffer.c_str(), 1);
                setenv ("XDG_CONFIG_HOME", (buffer + "/.config").c_str(), 1);
            }
        }

        ~ScratchHome()
        {
            if (folder != juce::File())
                folder.deleteRecursively();
        }

        juce::File folder;
    };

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

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    ScratchHome home;
    ::testing::UnitTest::GetInstance()->listeners().Append (new FreshHomePerTest (home.folder));
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
