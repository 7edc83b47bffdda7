#include "ParameterTable.h"
#include "../support/ChildProcess.h"
#include "../support/ScratchSettings.h"
#include "../support/SilentServer.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>
#include <sys/wait.h>

namespace
{
    bool waitFor (const std::function<bool()>& condition, int timeoutMs)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > deadline)
                return false;

            juce::Thread::sleep (50);
        }

        return true;
    }
}

// JUCE's standalone holder on Linux ends on SIGTERM and SIGHUP without
// running the processor's destructor, so the settings and the MIDI map were
// never written. Both now quit the program the way closing it does (which
// writes what is missing or changed).
TEST (Standalone, SavesSettingsAndMidiMapWhenEndedBySignal)
{
    const struct { int signal; const char* name; } cases[] = { { SIGTERM, "SIGTERM" }, { SIGHUP, "SIGHUP" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto folder = ScratchSettings::folder();
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory().wasOk());
        // Today's date stamp: no update check starts.
        ASSERT_TRUE (folder.getChildFile ("tmp.bin").replaceWithText (juce::Time::getCurrentTime().toString (true, false)));

        // A setting changed through the file, in a shorter form than the program writes.
        const auto settings = folder.getChildFile ("Settings.xml");
        ASSERT_TRUE (settings.replaceWithText ("<ZK417SETTINGS><SETTING ID=\"glb_stt\" Value=\"0\"/></ZK417SETTINGS>"));
        const auto map = folder.getChildFile ("MidiMap.xml");
        const auto bank = folder.getChildFile ("ZK417_DefaultBank.ZK417Bank");

        const auto log = folder.getSiblingFile (juce::String ("standalone-") + c.name + ".log");
        ChildProcess program (ZK417_STANDALONE, { {}, log.getFullPathName().toStdString() });
        ASSERT_TRUE (program.isRunning());

        // The processor writes the missing bank while it is being built.
        const bool started = waitFor ([&] { return bank.existsAsFile(); }, 30000);
        juce::Thread::sleep (500);
        ::kill (program.getPid(), c.signal);
        const auto ended = program.waitForExit (20000);

        EXPECT_TRUE (started) << log.loadFileAsString();
        ASSERT_TRUE (ended.has_value()) << "the program did not end";
        const int status = *ended;
        EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0)
            << (WIFSIGNALED (status) ? "ended by the signal itself" : "exit status " + std::to_string (WEXITSTATUS (status)))
            << "\n" << log.loadFileAsString();

        // Nothing was changed in the settings, so the file stays as it was;
        // the missing map is written whole.
        EXPECT_EQ (settings.loadFileAsString(), "<ZK417SETTINGS><SETTING ID=\"glb_stt\" Value=\"0\"/></ZK417SETTINGS>");

        const auto written = juce::parseXML (map);
        ASSERT_NE (written, nullptr) << "no MIDI map was written";
        EXPECT_EQ (written->getNumChildElements(), numParameters);
    }
}

// Behind a proxy that never answers, the program took six seconds and more to
// end: the update check it had started held the exit.
TEST (Standalone, EndsAtOnceWhileItsUpdateCheckHangs)
{
    const auto folder = ScratchSettings::folder();
    folder.deleteRecursively(); // no date stamp: the check starts

    SilentServer proxy (SilentServer::Behaviour::acceptsAndNeverAnswers);
    const auto log = folder.getSiblingFile ("standalone-silent-proxy.log");
    ChildProcess program (ZK417_STANDALONE, { { "https_proxy=http://" + proxy.getAddress() },
                                              log.getFullPathName().toStdString() });
    ASSERT_TRUE (program.isRunning());

    const bool started = waitFor ([&] { return folder.getChildFile ("ZK417_DefaultBank.ZK417Bank").existsAsFile(); }, 30000);
    ASSERT_TRUE (started) << log.loadFileAsString();
    ASSERT_TRUE (proxy.waitForStuckClient (10000)) << "the check never reached the proxy";
    juce::Thread::sleep (500); // past the request's first short timers, into its long wait

    const auto signalled = juce::Time::getMillisecondCounterHiRes();
    ::kill (program.getPid(), SIGTERM);
    const auto status = program.waitForExit (20000);
    const auto endingMs = juce::Time::getMillisecondCounterHiRes() - signalled;

    ASSERT_TRUE (status.has_value()) << "the program did not end";
    EXPECT_TRUE (WIFEXITED (*status) && WEXITSTATUS (*status) == 0) << log.loadFileAsString();

    // Its own quit takes a tenth of a second; the rest is margin for a loaded machine.
    EXPECT_LT (endingMs, 1500.0);
}

// At shut-down nobody is left to be told that the files could not be saved,
// except whoever started the program: one line on standard error says which
// and where.
TEST (Standalone, SaysOnStandardErrorWhichFilesItCouldNotSave)
{
    const auto folder = ScratchSettings::folder();
    folder.deleteRecursively();
    ASSERT_TRUE (folder.createDirectory().wasOk());
    ASSERT_TRUE (folder.getChildFile ("tmp.bin").replaceWithText (juce::Time::getCurrentTime().toString (true, false)));

    // A settings file it cannot use is kept aside as the processor starts.
    ASSERT_TRUE (folder.getChildFile ("Settings.xml").replaceWithText ("broken"));

    // The output comes through a pipe: the limit would stop a log file too.
    ChildProcess::Options options;
    options.fileSizeLimit = 100; // the date stamp fits, none of the other files does
    ChildProcess program (ZK417_STANDALONE, options);
    ASSERT_TRUE (program.isRunning());

    const bool started = waitFor ([&] { return folder.getChildFile ("Settings.unusable-1.xml").existsAsFile(); }, 30000);
    juce::Thread::sleep (500);

    ::kill (program.getPid(), SIGTERM);
    const auto status = program.waitForExit (20000);
    const auto log = juce::String (program.readRest (5000));
    ASSERT_TRUE (status.has_value()) << "the program did not end";
    EXPECT_TRUE (started) << log;
    EXPECT_TRUE (WIFEXITED (*status) && WEXITSTATUS (*status) == 0) << log;

    juce::StringArray lines;
    lines.addLines (log);
    juce::StringArray notices;

    for (const auto& line : lines)
        if (line.contains ("could not save"))
            notices.add (line);

    ASSERT_EQ (notices.size(), 1) << log;
    EXPECT_EQ (notices[0], "ZK-417 Ex9: could not save ZK417_DefaultBank.ZK417Bank, Settings.xml, MidiMap.xml in "
                             + folder.getFullPathName() + "/");
    EXPECT_FALSE (folder.getChildFile ("Settings.xml").exists());
}
