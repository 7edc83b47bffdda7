#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>

// Gives this process a fresh home folder of its own, so a test or benchmark
// never touches the real user's files and parallel processes never share the
// per-user settings folder. Removed again when it goes, and the previous
// home is this process's home again.
//
// A processor made in a fresh home starts the daily update check, so web
// requests go to a proxy on a closed loopback port: they fail at once and
// nothing leaves the machine. Loopback addresses stay direct for the tests'
// own servers.
struct ScratchHome
{
    // Inside the current home.
    ScratchHome() : ScratchHome (currentHome()) {}

    // Inside the given folder (for example one in memory).
    explicit ScratchHome (const juce::String& parent)
        : previousHome (variable ("HOME")), previousConfigHome (variable ("XDG_CONFIG_HOME"))
    {
        auto pattern = (parent + "/zk417-XXXXXX").toStdString();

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

        restore ("HOME", previousHome);
        restore ("XDG_CONFIG_HOME", previousConfigHome);
    }

    ScratchHome (const ScratchHome&) = delete;
    ScratchHome& operator= (const ScratchHome&) = delete;

    juce::File folder;

private:
    static juce::String currentHome()
    {
        const char* home = std::getenv ("HOME");
        return home != nullptr ? home : "/tmp";
    }

    static std::optional<std::string> variable (const char* name)
    {
        const char* value = std::getenv (name);
        return value != nullptr ? std::optional<std::string> (value) : std::nullopt;
    }

    static void restore (const char* name, const std::optional<std::string>& value)
    {
        if (value)
            setenv (name, value->c_str(), 1);
        else
            unsetenv (name);
    }

    std::optional<std::string> previousHome, previousConfigHome;
};
