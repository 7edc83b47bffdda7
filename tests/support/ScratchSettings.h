#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

// Helpers for tests that read and write the per-user files. The test main
// points HOME at a scratch folder, so the settings folder here is never the
// real user's.
namespace ScratchSettings
{
    inline juce::File folder()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                 .getChildFile ("Vardelo").getChildFile ("ZK-417 Ex9");
    }

    inline juce::File file (const char* name)
    {
        return folder().getChildFile (name);
    }

    // Names of everything in the settings folder, sorted.
    inline juce::StringArray childNames()
    {
        juce::StringArray names;

        for (const auto& child : folder().findChildFiles (juce::File::findFilesAndDirectories, false))
            names.add (child.getFileName());

        names.sort (false);
        return names;
    }

    inline void writeBytes (const juce::File& target, const std::string& bytes)
    {
        target.getParentDirectory().createDirectory();
        ASSERT_TRUE (target.replaceWithData (bytes.data(), bytes.size())) << target.getFullPathName();
    }

    inline std::string readBytes (const juce::File& source)
    {
        juce::MemoryBlock data;
        source.loadFileAsData (data);
        return std::string (static_cast<const char*> (data.getData()), data.getSize());
    }

    // The folder empty before and after every test, so that files one test
    // leaves behind never reach the next.
    class Fixture : public ::testing::Test
    {
    protected:
        void SetUp() override    { folder().deleteRecursively(); }
        void TearDown() override { folder().setReadOnly (false, true); folder().deleteRecursively(); }
    };

    // While it lives, every file this process writes stops short after a few
    // bytes, as on a full disk: write() reports fewer bytes than asked and no error.
    class ShortWrites
    {
    public:
        explicit ShortWrites (rlim_t limit)
        {
            getrlimit (RLIMIT_FSIZE, &previous);
            previousHandler = std::signal (SIGXFSZ, SIG_IGN);
            rlimit lowered = previous;
            lowered.rlim_cur = limit;
            setrlimit (RLIMIT_FSIZE, &lowered);
        }

        ~ShortWrites()
        {
            setrlimit (RLIMIT_FSIZE, &previous);
            std::signal (SIGXFSZ, previousHandler);
        }

        ShortWrites (const ShortWrites&) = delete;
        ShortWrites& operator= (const ShortWrites&) = delete;

    private:
        rlimit previous {};
        void (*previousHandler) (int) = nullptr;
    };

    // Root may write into read-only folders, so that case only tests as another user.
    inline bool canTestReadOnlyFolders()
    {
        return geteuid() != 0;
    }
}
