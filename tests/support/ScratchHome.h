#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

// Gives this process a fresh home folder of its own, so a test or benchmark
// never touches the real user's files and parallel processes never share the
// per-user settings folder. Removed again when it goes.
//
// A processor made in a fresh home starts the daily update check, so web
// requests go to a proxy on a closed loopback port: they fail at once and
// nothing leaves the machine. Loopback addresses stay direct for the tests'
// own servers.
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

        setenv ("http_proxy", "http://127.0.0.1:9", 1);
        setenv ("https_proxy", "http://127.0.0.1:9", 1);
        setenv ("no_proxy", "127.0.0.1,localhost", 1);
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
