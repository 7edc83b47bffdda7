#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

// Gives this process a fresh home folder of its own, so a test or benchmark
// never touches the real user's files and parallel processes never share the
// per-user settings folder. Removed again when it goes.
struct ScratchHome
{
    ScratchHome()
    {
        const char* base = std::getenv ("HOME");
        auto pattern = (juce::String (base != nullptr ? base : "/tmp") + "/zk417-XXXXXX").toStdString();

        if (mkdtemp (pattern.data()) != nullptr)
        {
            folder = juce::File (pattern);
            setenv ("HOME", pattern.c_str(), 1);
            setenv ("XDG_CONFIG_HOME", (pattern + "/.config").c_str(), 1);
        }
    }

    ~ScratchHome()
    {
        if (folder != juce::File())
            folder.deleteRecursively();
    }

    ScratchHome (const ScratchHome&) = delete;
    ScratchHome& operator= (const ScratchHome&) = delete;

    juce::File folder;
};
