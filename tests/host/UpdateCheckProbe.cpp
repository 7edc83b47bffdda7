// A minimal host for the quit tests: it loads the plug-in (whose daily update
// check then starts), and at the test's word unloads it and ends, reporting on
// its standard output:
//   "probe created"                        the plug-in is loaded
//   "unload"  -> "probe unloaded <ms> <mapped> <threads>"
//                                          the instance deleted and the module unloaded as JUCE's
//                                          hosting does it (module exit, dlclose); whether the
//                                          module is still mapped; this process's threads
//   "end"     -> "probe ending <threads>"  then it returns from main
// The module may stay mapped after dlclose (a module built by GCC is marked
// not to be unloaded, for its unique symbols); its statics then go at exit.

#include "HostedPlugin.h"

#include <chrono>
#include <dirent.h>
#include <fstream>
#include <iostream>
#include <string>

namespace
{
    bool isModuleMapped()
    {
        std::ifstream maps ("/proc/self/maps");
        std::string line;

        while (std::getline (maps, line))
            if (line.find ("/ZK-417_Ex9.so") != std::string::npos)
                return true;

        return false;
    }

    int countThreads()
    {
        int count = 0;

        if (auto* tasks = ::opendir ("/proc/self/task"))
        {
            while (const auto* entry = ::readdir (tasks))
                if (entry->d_name[0] != '.')
                    ++count;

            ::closedir (tasks);
        }

        return count;
    }

    bool awaitWord (const std::string& word)
    {
        std::string line;
        return std::getline (std::cin, line) && line == word;
    }
}

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;

    auto plugin = HostedPlugin::create();

    if (plugin == nullptr)
        return 2;

    std::cout << "probe created" << std::endl;

    if (! awaitWord ("unload"))
        return 3;

    const auto start = std::chrono::steady_clock::now();
    plugin.reset();
    juce::DeletedAtShutdown::deleteAll();
    const auto unloadMs = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();

    std::cout << "probe unloaded " << unloadMs << " " << isModuleMapped() << " " << countThreads() << std::endl;

    if (! awaitWord ("end"))
        return 4;

    std::cout << "probe ending " << countThreads() << std::endl;
    return 0;
}
