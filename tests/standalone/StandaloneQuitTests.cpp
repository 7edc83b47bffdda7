#include "ParameterTable.h"
#include "../support/ChildProcess.h"
#include "../support/DisplayUser.h"
#include "../support/FaceOnDisplay.h"
#include "../support/GuiTestSupport.h"
#include "../support/ScratchSettings.h"
#include "../support/SilentServer.h"

#include <juce_gui_basics/juce_gui_basics.h>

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

    juce::String today()
    {
        return juce::Time::getCurrentTime().toString (true, false);
    }

    // Time from a quit request (SIGTERM, or closing the window when asked
    // to) to the program's end, or -1 when it did not end cleanly.
    double endBySignal (ChildProcess& program, const juce::File& log, bool closeTheWindow = false)
    {
        const auto signalled = juce::Time::getMillisecondCounterHiRes();

        if (closeTheWindow)
            EXPECT_GT (DisplayUser::closeWindowsOf (program.getPid()), 0) << "no window of the program was found";
        else
            ::kill (program.getPid(), SIGTERM);

        const auto status = program.waitForExit (30000);
        const auto endingMs = juce::Time::getMillisecondCounterHiRes() - signalled;

        EXPECT_TRUE (status.has_value()) << "the program did not end";
        EXPECT_TRUE (status.has_value() && WIFEXITED (*status) && WEXITSTATUS (*status) == 0) << log.loadFileAsString();
        return status.has_value() ? endingMs : -1.0;
    }

    // A quit that waits for nothing takes about as long as the same quit in
    // the base run; the margin is for a loaded machine. A quit that waits for
    // the network takes the request's ten seconds.
    void expectAsQuickAsTheBaseRun (double ms, double baseMs)
    {
        ASSERT_GE (baseMs, 0.0) << "the base run failed";
        ASSERT_GE (ms, 0.0);
        EXPECT_LT (ms, 2.0 * baseMs + 2000.0) << "the base run ended in " << baseMs << " ms";
    }

    // The program behind a proxy that never answers, in a fresh settings
    // folder; with today's date stamp there, it starts no daily check.
    struct ProgramBehindASilentProxy
    {
        ProgramBehindASilentProxy (bool withTodaysStamp, const char* logName)
        {
            const auto folder = ScratchSettings::folder();
            folder.deleteRecursively();

            if (withTodaysStamp)
            {
                EXPECT_TRUE (folder.createDirectory().wasOk());
                EXPECT_TRUE (folder.getChildFile ("tmp.bin").replaceWithText (today()));
            }

            log = folder.getSiblingFile (logName);
            program = std::make_unique<ChildProcess> (ZK417_STANDALONE, ChildProcess::Options {
                                                          { "https_proxy=http://" + proxy.getAddress() },
                                                          log.getFullPathName().toStdString() });
        }

        SilentServer proxy { SilentServer::Behaviour::acceptsAndNeverAnswers };
        juce::File log;
        std::unique_ptr<ChildProcess> program;
    };

    // Where the program's editor shows on the screen, once it does.
    std::optional<juce::Point<int>> waitForFace (ChildProcess& program)
    {
        const auto background = juce::ImageFileFormat::loadFrom (juce::File (ZK417_IMAGES_DIR).getChildFile ("background.png"));
        std::optional<juce::Point<int>> face;
        juce::Image screen;

        waitFor ([&]
        {
            int width = 0, height = 0;
            const auto pixels = DisplayUser::grabScreen (width, height);
            screen = FaceOnDisplay::toImage (pixels, width, height);
            face = screen.isValid() ? FaceOnDisplay::findFace (screen, background) : std::nullopt;
            return face.has_value() || ! program.isRunning();
        }, 30000);

        if (! face.has_value() && screen.isValid())
            GuiTestSupport::saveScreenshot (screen, "standalone-quit-no-face.png");

        return face;
    }

    // HELP, then "Check for updates" (the menu's third item) by its keys.
    void checkForUpdatesFromTheMenu (juce::Point<int> face)
    {
        const juce::Point<int> helpButton { 872 + 30, 54 + 25 };
        const int windowsBefore = DisplayUser::countTopLevelWindows();

        DisplayUser::click (face.x + helpButton.x, face.y + helpButton.y);
        EXPECT_TRUE (waitFor ([&] { return DisplayUser::countTopLevelWindows() > windowsBefore; }, 10000)) << "no menu opened";
        juce::Thread::sleep (300);

        // The pointer rests on the face, away from the menu, so the keys go to the program's window.
        DisplayUser::moveTo (face.x + 100, face.y + 420);
        juce::Thread::sleep (100);

        for (int i = 0; i < 3; ++i)
            DisplayUser::pressKey ("Down");

        DisplayUser::pressKey ("Return");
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
    // The base run has today's date stamp, so no check starts; the other has none.
    const auto quit = [] (bool withCheck)
    {
        ProgramBehindASilentProxy run (! withCheck, withCheck ? "standalone-silent-proxy.log" : "standalone-base.log");
        EXPECT_TRUE (run.program->isRunning());

        const auto bank = ScratchSettings::file ("ZK417_DefaultBank.ZK417Bank");
        EXPECT_TRUE (waitFor ([&] { return bank.existsAsFile(); }, 30000)) << run.log.loadFileAsString();

        if (withCheck)
        {
            EXPECT_TRUE (run.proxy.waitForStuckClient (10000)) << "the check never reached the proxy";
        }

        juce::Thread::sleep (500); // past the request's first short timers, into its long wait
        return endBySignal (*run.program, run.log);
    };

    const auto baseMs = quit (false);
    expectAsQuickAsTheBaseRun (quit (true), baseMs);
}

// "Check for updates" asked the site on the message thread, which a quit
// needs: SIGTERM or closing the window during the check waited until the site
// answered or the request gave up, ten seconds and more.
TEST (Standalone, EndsAtOnceDuringCheckForUpdates)
{
    // Both runs start with today's date stamp, so only the menu's check asks the site.
    const auto quit = [] (bool checkFirst, bool closeTheWindow)
    {
        ProgramBehindASilentProxy run (true, checkFirst ? "standalone-manual-check.log" : "standalone-manual-base.log");
        auto& program = *run.program;
        const auto& log = run.log;

        const auto face = waitForFace (program);
        EXPECT_TRUE (face.has_value()) << "the window did not show\n" << log.loadFileAsString();

        if (! face.has_value())
            return -1.0;

        if (checkFirst)
        {
            checkForUpdatesFromTheMenu (*face);
            EXPECT_TRUE (run.proxy.waitForStuckClient (10000)) << "the check never reached the proxy";
        }

        juce::Thread::sleep (500);
        return endBySignal (program, log, closeTheWindow);
    };

    for (const bool closeTheWindow : { false, true })
    {
        SCOPED_TRACE (closeTheWindow ? "closing the window" : "SIGTERM");
        const auto baseMs = quit (false, closeTheWindow);
        expectAsQuickAsTheBaseRun (quit (true, closeTheWindow), baseMs);
    }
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
