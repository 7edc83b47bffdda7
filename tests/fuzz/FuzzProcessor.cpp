/*
 * Gives each fuzzer one processor, made on the first call inside a fresh temporary home: HOME and
 * XDG_CONFIG_HOME point there and today's update-check text is written before construction, so the
 * processor starts in that environment. writeFile puts inputs in the same folder.
 */
#include "FuzzProcessor.h"
#include "UpdateCheck.h"
#include "../support/ScratchSettings.h"

#include <cstdlib>
#include <memory>

namespace
{
    struct Session
    {
        Session()
        {
            char pattern[] = "/tmp/zk417-fuzz-XXXXXX";

            // If mkdtemp fails, home stays a default File, the environment is left as it was and
            // the destructor deletes nothing.
            if (mkdtemp (pattern) != nullptr)
            {
                home = juce::File (pattern);
                setenv ("HOME", pattern, 1);
                setenv ("XDG_CONFIG_HOME", (juce::String (pattern) + "/.config").toRawUTF8(), 1);
            }

            // Today's date in the check file, so that no daily update check starts.
            const auto folder = ScratchSettings::folder();
            folder.createDirectory();
            folder.getChildFile ("tmp.bin").replaceWithText (UpdateCheck::getTodayText());

            processor = std::make_unique<Zk417_ex9AudioProcessor>();
        }

        ~Session()
        {
            processor.reset();

            if (home != juce::File())
                home.deleteRecursively();
        }

        // Declared before processor, so JUCE is set up before the processor is built and torn down
        // after it is destroyed.
        juce::ScopedJuceInitialiser_GUI juce;
        juce::File home;
        std::unique_ptr<Zk417_ex9AudioProcessor> processor;
    };

    Session& session()
    {
        static Session instance;
        return instance;
    }
}

namespace FuzzProcessor
{
    Zk417_ex9AudioProcessor& get()
    {
        return *session().processor;
    }

    juce::File writeFile (const juce::String& name, const void* data, size_t size)
    {
        const auto file = session().home.getChildFile (name);
        file.deleteFile();

        if (size > 0)
            juce::FileOutputStream (file).write (data, size);
        else
            file.create();

        return file;
    }
}
