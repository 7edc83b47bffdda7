#include "ParameterTable.h"
#include "../support/ChildProcess.h"
#include "../support/ScratchSettings.h"
#include "../support/SilentServer.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <future>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    // The standalone program in this test's scratch home, its output in a
    // log, or into the given descriptor. With a file size limit, every file it
    // writes past that many bytes fails, as on a full disk.
    pid_t startProgram (const juce::File& log, int outputFd = -1, rlim_t fileSizeLimit = RLIM_INFINITY)
    {
        const char* const program = ZK417_STANDALONE;
        const auto logPath = log.getFullPathName().toStdString();
        const auto pid = ::fork();

        if (pid == 0)
        {
            const auto fd = outputFd >= 0 ? outputFd : ::open (logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2 (fd, 1);
            ::dup2 (fd, 2);

            if (fileSizeLimit != RLIM_INFINITY)
            {
                ::signal (SIGXFSZ, SIG_IGN);
                const rlimit limit { fileSizeLimit, fileSizeLimit };
                ::setrlimit (RLIMIT_FSIZE, &limit);
            }

            ::execl (program, program, static_cast<char*> (nullptr));
            ::_exit (127);
        }

        return pid;
    }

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

    // Ends the program with SIGTERM and waits; false when it would not end.
    bool endProgram (pid_t pid, int& status)
    {
        ::kill (pid, SIGTERM);

        if (waitFor ([&] { return ::waitpid (pid, &status, WNOHANG) == pid; }, 20000))
            return true;

        ::kill (pid, SIGKILL);
        ::waitpid (pid, &status, 0);
        return false;
    }
}

// JUCE's standalone holder on Linux ends on SIGTERM and SIGHUP without
// running the processor's destructor, so the settings and the MIDI map were
// never written. Both now quit the program the way closing it does.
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
        const auto pid = startProgram (log);
        ASSERT_GT (pid, 0);

        // The processor writes the missing bank while it is being built.
        const bool started = waitFor ([&] { return bank.existsAsFile(); }, 30000);
        juce::Thread::sleep (500);
        ::kill (pid, c.signal);

        int status = 0;
        const bool ended = waitFor ([&] { return ::waitpid (pid, &status, WNOHANG) == pid; }, 20000);

        if (! ended)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, &status, 0);
        }

        EXPECT_TRUE (started) << log.loadFileAsString();
        ASSERT_TRUE (ended) << "the program did not end";
        EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0)
            << (WIFSIGNALED (status) ? "ended by the signal itself" : "exit status " + std::to_string (WEXITSTATUS (status)))
            << "\n" << log.loadFileAsString();

        const auto settingsText = settings.loadFileAsString();
        EXPECT_TRUE (settingsText.contains ("<SETTING ID=\"glb_stt\" Value=\"0\">Show Tool Tips</SETTING>")) << settingsText;
        EXPECT_TRUE (settingsText.contains ("<SETTING ID=\"glb_olv\" Value=\"2\">Output Level</SETTING>")) << settingsText;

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

    // The output goes through a pipe: the limit would stop a log file too.
    int output[2];
    ASSERT_EQ (::pipe2 (output, O_CLOEXEC), 0);
    auto text = std::async (std::launch::async, [fd = output[0]]
    {
        std::string read;
        char buffer[4096];

        for (ssize_t got; (got = ::read (fd, buffer, sizeof (buffer))) != 0;)
            if (got > 0)
                read.append (buffer, (size_t) got);
            else if (errno != EINTR)
                break;

        ::close (fd);
        return read;
    });

    const auto pid = startProgram ({}, output[1], 100); // the date stamp fits, none of the other files does
    ::close (output[1]);
    ASSERT_GT (pid, 0);

    // The lock file (empty, so it fits) appears when the processor tries to write the missing bank.
    const bool started = waitFor ([&] { return folder.getChildFile (".ZK417.lock").existsAsFile(); }, 30000);
    juce::Thread::sleep (500);

    int status = 0;
    ASSERT_TRUE (endProgram (pid, status)) << "the program did not end";
    const auto log = juce::String (text.get());
    EXPECT_TRUE (started) << log;
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << log;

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
