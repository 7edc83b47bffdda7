#include "OlderLibcurl.h"
#include "../support/ScratchSettings.h"
#include "../support/LoopbackServer.h"
#include "../support/ScopedEnvironment.h"
#include "../support/SilentServer.h"
#include "PluginProcessor.h"
#include "UpdateCheck.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace
{
    juce::File getStampFile()
    {
        return ScratchSettings::file ("tmp.bin");
    }

    const juce::String availablePrefix ("A new update is available (version: ");

    // How long a stuck check is left waiting before it is cancelled. Right
    // after its last packet a request still waits on short timers, which end
    // the wait by themselves.
    constexpr int settleMs = 500;

    // Bytes this process has read from files so far.
    long long bytesReadSoFar()
    {
        std::ifstream io ("/proc/self/io");
        std::string key;
        long long value = 0;

        while (io >> key >> value)
            if (key == "rchar:")
                return value;

        return -1;
    }

    const auto respond = LoopbackServer::respond;
    const auto redirectTo = LoopbackServer::redirectTo;

    int countEntries (const char* folder)
    {
        return (int) juce::File (folder).getNumberOfChildFiles (juce::File::findFilesAndDirectories);
    }

    // Every test starts with today's stamp in place, so the processors it
    // builds start no check of their own unless the test removes the stamp;
    // and it ends with no check left running.
    class UpdateCheckFixture : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (getStampFile().create().wasOk());
            ASSERT_TRUE (getStampFile().replaceWithText (UpdateCheck::getTodayText()));
            ASSERT_TRUE (folder.createDirectory().wasOk());
        }

        void TearDown() override
        {
            UpdateCheck::cancelRunningChecks();
            folder.deleteRecursively();
        }

        // Inside the test process's scratch home.
        const juce::File folder { juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                    .getNonexistentChildFile ("update", "") };
    };

    using UpdateCheckStamp = UpdateCheckFixture;
    using UpdateCheckReply = UpdateCheckFixture;
    using UpdateCheckThread = UpdateCheckFixture;
}

//==============================================================================
TEST_F (UpdateCheckStamp, TodayIsTheLocalDateWithoutLeadingZero)
{
    const char* months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    const auto now = std::time (nullptr);
    std::tm local {};
    localtime_r (&now, &local);

    const auto expected = juce::String (local.tm_mday) + " " + months[local.tm_mon] + " " + juce::String (1900 + local.tm_year);
    EXPECT_EQ (UpdateCheck::getTodayText(), expected);
}

TEST_F (UpdateCheckStamp, MissingFileIsCreatedWithTodayAndTheCheckIsDue)
{
    const auto stamp = folder.getChildFile ("not/yet/there/tmp.bin");

    EXPECT_TRUE (UpdateCheck::isDue (stamp, "7 Mar 2021"));
    EXPECT_EQ (stamp.loadFileAsString(), "7 Mar 2021");
    EXPECT_FALSE (UpdateCheck::isDue (stamp, "7 Mar 2021"));
}

TEST_F (UpdateCheckStamp, FirstLineDecidesAndTheFileEndsHoldingToday)
{
    const struct { const char* content; bool due; } cases[] = {
        { "7 Mar 2021",             false },
        { "7 Mar 2021\n6 Mar 2021", false },
        { "7 Mar 2021\r\nanything", false },
        { "6 Mar 2021",             true },
        { "07 Mar 2021",            true },
        { "7 mar 2021",             true },
        { "7 Mar 2021 ",            true },
        { "anything\n7 Mar 2021",   true },
        { "",                       true },
    };

    const auto stamp = folder.getChildFile ("tmp.bin");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.content);
        ASSERT_TRUE (stamp.replaceWithText (c.content));

        EXPECT_EQ (UpdateCheck::isDue (stamp, "7 Mar 2021"), c.due);
        EXPECT_EQ (stamp.loadFileAsString(), "7 Mar 2021");
    }
}

TEST_F (UpdateCheckStamp, StampThatCannotBeWrittenMakesEveryCheckDue)
{
    // Cannot be created: its folder's place is taken by a file.
    const auto blocker = folder.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    const auto uncreatable = blocker.getChildFile ("tmp.bin");

    EXPECT_TRUE (UpdateCheck::isDue (uncreatable, "7 Mar 2021"));
    EXPECT_TRUE (UpdateCheck::isDue (uncreatable, "7 Mar 2021"));
    EXPECT_FALSE (uncreatable.exists());

    // Exists but cannot be rewritten: a folder that is not empty in its place.
    const auto unwritable = folder.getChildFile ("tmp.bin");
    ASSERT_TRUE (unwritable.getChildFile ("inside").create().wasOk());

    EXPECT_TRUE (UpdateCheck::isDue (unwritable, "7 Mar 2021"));
    EXPECT_TRUE (UpdateCheck::isDue (unwritable, "7 Mar 2021"));
    EXPECT_TRUE (unwritable.isDirectory());
}

TEST_F (UpdateCheckStamp, ProcessorGatesOnTheStampInItsSettingsFolder)
{
    Zk417_ex9AudioProcessor processor;
    processor.settingsFolder = folder.getFullPathName() + "/";

    EXPECT_TRUE (processor.isUpdateCheckDue());
    EXPECT_EQ (folder.getChildFile ("tmp.bin").loadFileAsString(), UpdateCheck::getTodayText());
    EXPECT_FALSE (processor.isUpdateCheckDue());
}

// The stamp was read whole: a 100 MB file cost twice that in memory, and a
// link to /dev/zero read until the memory ran out.
TEST_F (UpdateCheckStamp, OnlyTheStartOfTheStampIsRead)
{
    const auto stamp = folder.getChildFile ("tmp.bin");
    const off_t hundredMegabytes = 100 * 1024 * 1024;

    const struct { const char* firstLine; bool due; } cases[] = {
        { "7 Mar 2021\n", false },
        { "6 Mar 2021\n", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.firstLine);
        ASSERT_TRUE (stamp.replaceWithText (c.firstLine));
        ASSERT_EQ (::truncate (stamp.getFullPathName().toRawUTF8(), hundredMegabytes), 0);

        const auto before = bytesReadSoFar();
        ASSERT_GE (before, 0);
        EXPECT_EQ (UpdateCheck::isDue (stamp, "7 Mar 2021"), c.due);
        EXPECT_LT (bytesReadSoFar() - before, 64 * 1024);
        EXPECT_EQ (stamp.loadFileAsString(), "7 Mar 2021");
    }
}

// On a full disk the stamp was emptied, so the check ran at every start.
TEST_F (UpdateCheckStamp, AStampThatCannotBeWrittenWholeKeepsThePreviousDate)
{
    const auto stamp = folder.getChildFile ("tmp.bin");
    ASSERT_TRUE (stamp.replaceWithText ("6 Mar 2021"));

    {
        ScratchSettings::ShortWrites fullDisk (4);
        EXPECT_TRUE (UpdateCheck::isDue (stamp, "7 Mar 2021"));
    }

    EXPECT_EQ (stamp.loadFileAsString(), "6 Mar 2021");
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "nothing is left behind";
    EXPECT_FALSE (UpdateCheck::isDue (stamp, "6 Mar 2021"));
}

//==============================================================================
TEST_F (UpdateCheckReply, StatesAndMessages)
{
    const struct { std::string body; UpdateState state; juce::String message; } cases[] = {
        { "1.0.2",   UpdateState::updateAvailable, "A new update is available (version: 1.0.2)." },
        { "1.0.10",  UpdateState::updateAvailable, "A new update is available (version: 1.0.10)." },
        { "1.1",     UpdateState::updateAvailable, "A new update is available (version: 1.1)." },
        { "1.0.1\n", UpdateState::updateAvailable, "A new update is available (version: 1.0.1)." },
        { "1.0.1",   UpdateState::upToDate,        "You're up to date.\nVersion: 1.0.1" },
        { "1.0.0",   UpdateState::upToDate,        "You're up to date.\nVersion: 1.0.0" },
    };

    std::vector<std::string> bodies;

    for (const auto& c : cases)
        bodies.push_back (c.body);

    LoopbackServer server (bodies);
    Zk417_ex9AudioProcessor processor;
    processor.updateSiteUrl = server.getUrl();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.body);
        UpdateCheck::runUpdateCheck (processor);

        const auto result = processor.updateResult->get();
        EXPECT_EQ (result.state, c.state);
        EXPECT_EQ (result.message, c.message);
        EXPECT_EQ (server.getLastRequestLine().rfind ("GET /verifyversion.asp?PID=WPL4 HTTP/1.", 0), 0u)
            << server.getLastRequestLine();
    }

    EXPECT_EQ (server.getNumRequests(), (int) std::size (cases));
}

TEST_F (UpdateCheckReply, NoAnswerKeepsThePreviousMessage)
{
    LoopbackServer server ({ "1.0.2", "" });
    Zk417_ex9AudioProcessor processor;
    processor.updateSiteUrl = server.getUrl();
    const auto message = availablePrefix + "1.0.2).";

    UpdateCheck::runUpdateCheck (processor);
    ASSERT_EQ (processor.updateResult->getState(), UpdateState::updateAvailable);

    UpdateCheck::runUpdateCheck (processor); // empty body
    EXPECT_EQ (processor.updateResult->getState(), UpdateState::noAnswer);
    EXPECT_EQ (processor.updateResult->get().message, message);

    processor.updateResult->reset();
    processor.updateSiteUrl = LoopbackServer::getUnusedUrl(); // nothing listens
    UpdateCheck::runUpdateCheck (processor);
    EXPECT_EQ (processor.updateResult->getState(), UpdateState::noAnswer);
    EXPECT_EQ (processor.updateResult->get().message, message);
}

TEST_F (UpdateCheckReply, OnlyTheStartOfALongBodyIsRead)
{
    LoopbackServer server ({ "1.0.2" + std::string (1 << 20, 'x') });
    Zk417_ex9AudioProcessor processor;
    processor.updateSiteUrl = server.getUrl();

    UpdateCheck::runUpdateCheck (processor);

    const auto result = processor.updateResult->get();
    EXPECT_EQ (result.state, UpdateState::updateAvailable);
    EXPECT_TRUE (result.message.startsWith (availablePrefix + "1.0.2xxx"));
    EXPECT_LE (result.message.length(), 8192);
}

// Guard: the site may move its page; the check follows.
TEST_F (UpdateCheckReply, RedirectsAreFollowed)
{
    LoopbackServer newPlace ({ "1.0.2" });
    LoopbackServer oldPlace ({ "HTTP/1.1 301 Moved Permanently\r\nLocation: " + newPlace.getUrl()
                                 + "/moved\r\nContent-Length: 0\r\nConnection: close\r\n\r\n" });
    Zk417_ex9AudioProcessor processor;
    processor.updateSiteUrl = oldPlace.getUrl();

    UpdateCheck::runUpdateCheck (processor);

    EXPECT_EQ (processor.updateResult->getState(), UpdateState::updateAvailable);
    EXPECT_EQ (newPlace.getLastRequestLine().rfind ("GET /moved HTTP/1.", 0), 0u) << newPlace.getLastRequestLine();
}

// An error page was taken for the version: a 500 showed "A new update is
// available (version: Internal Server Error)".
TEST_F (UpdateCheckReply, OnlyASuccessfulReplyIsAnAnswer)
{
    const struct { std::string response; UpdateState state; } cases[] = {
        { respond ("200 OK", "1.0.2"),                                     UpdateState::updateAvailable },
        { respond ("203 Non-Authoritative Information", "1.0.0"),          UpdateState::upToDate },
        { respond ("500 Internal Server Error", "Internal Server Error"),  UpdateState::noAnswer },
        { respond ("404 Not Found", "9.9.9"),                              UpdateState::noAnswer },
        { respond ("503 Service Unavailable", "<html><body>Busy</body></html>"), UpdateState::noAnswer },
        { respond ("304 Not Modified", "1.0.2"),                           UpdateState::noAnswer },
        { respond ("302 Found", "1.0.2"),                                  UpdateState::noAnswer }, // nowhere to go
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.response.substr (0, c.response.find ("\r\n")));
        LoopbackServer server ({ c.response });
        Zk417_ex9AudioProcessor processor;
        processor.updateSiteUrl = server.getUrl();
        processor.updateResult->reset();

        UpdateCheck::runUpdateCheck (processor);

        EXPECT_EQ (processor.updateResult->getState(), c.state);
        EXPECT_EQ (server.getNumRequests(), 1);
    }
}

// A redirect to another scheme was followed: from an HTTPS site, a plain-HTTP
// answer that anyone on the way could have written.
TEST_F (UpdateCheckReply, RedirectsStayOnTheSchemeOfTheSite)
{
    LoopbackServer elsewhere ({ "1.0.2" });
    const auto elsewherePort = elsewhere.getUrl().substr (elsewhere.getUrl().rfind (':'));

    const struct { std::string location; UpdateState state; int requestsElsewhere; } cases[] = {
        { elsewhere.getUrl() + "/moved",                    UpdateState::updateAvailable, 1 },
        { "ftp://127.0.0.1" + elsewherePort + "/moved",     UpdateState::noAnswer,        0 },
        { "https://127.0.0.1" + elsewherePort + "/moved",   UpdateState::noAnswer,        0 },
        { "file:///etc/hostname",                           UpdateState::noAnswer,        0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.location);
        const auto before = elsewhere.getNumRequests();
        LoopbackServer site ({ redirectTo (c.location) });
        Zk417_ex9AudioProcessor processor;
        processor.updateSiteUrl = site.getUrl();
        processor.updateResult->reset();

        UpdateCheck::runUpdateCheck (processor);

        EXPECT_EQ (processor.updateResult->getState(), c.state);
        EXPECT_EQ (elsewhere.getNumRequests() - before, c.requestsElsewhere);
    }
}

// A 5,000-byte answer was drawn over the dialog's buttons.
TEST_F (UpdateCheckReply, TheMessageShowsTheFirstLineOfTheReplyCutShort)
{
    const std::string longLine (5000, '9');

    const struct { std::string body; UpdateState state; juce::String message; } cases[] = {
        { "1.0.2\n<html>" + std::string (5000, 'x'), UpdateState::updateAvailable, availablePrefix + "1.0.2)." },
        { "1.0.1\r\n",                              UpdateState::updateAvailable, availablePrefix + "1.0.1)." },
        { longLine,                                  UpdateState::updateAvailable, availablePrefix + longLine.substr (0, 32) + ")." },
        { "1.0.0 " + std::string (40, 'a'),          UpdateState::upToDate,        "You're up to date.\nVersion: 1.0.0 " + std::string (26, 'a') },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.body.substr (0, 40));
        LoopbackServer server ({ c.body });
        Zk417_ex9AudioProcessor processor;
        processor.updateSiteUrl = server.getUrl();

        UpdateCheck::runUpdateCheck (processor);

        const auto result = processor.updateResult->get();
        EXPECT_EQ (result.state, c.state);
        EXPECT_EQ (result.message, c.message);
    }
}

// Five redirects each answered just within the connection time-out kept the
// check going for most of a minute, and so did a site trickling its answer.
TEST_F (UpdateCheckReply, TheWholeRequestIsGivenUpAfterTenSeconds)
{
    struct Case
    {
        const char* site;
        std::vector<std::string> answers;
        int delayMs;
        int bytesPerSecond;
    };

    const std::string moved = redirectTo ("/moved");
    const Case cases[] = {
        { "redirects, each answered after 3 s", { moved, moved, moved, moved, "1.0.2" }, 3000, 0 },
        { "an answer trickling for 15 s",       { "1.0.2\n" + std::string (2900, ' ') }, 0, 200 },
    };

    std::vector<std::unique_ptr<LoopbackServer>> servers;
    std::vector<std::unique_ptr<UpdateResult>> results;
    std::vector<double> seconds (std::size (cases));
    std::vector<std::thread> checks;

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        servers.push_back (std::make_unique<LoopbackServer> (cases[i].answers));
        servers.back()->setPace (cases[i].delayMs, cases[i].bytesPerSecond);
        results.push_back (std::make_unique<UpdateResult>());
    }

    // Side by side, so the test takes the bound once.
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        checks.emplace_back ([&, i]
        {
            const auto start = juce::Time::getMillisecondCounterHiRes();
            UpdateCheck::check (UpdateCheck::makeRequestUrl (servers[i]->getUrl()), *results[i]);
            seconds[i] = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
        });
    }

    for (auto& check : checks)
        check.join();

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        SCOPED_TRACE (cases[i].site);
        EXPECT_EQ (results[i]->getState(), UpdateState::noAnswer);
        // The site takes 15 s to answer whole.
        EXPECT_GE (seconds[i], 9.5);
        EXPECT_LT (seconds[i], 14.0);
    }
}

// libcurl before 7.87 knows no CURLOPT_QUICK_EXIT, and setting it failed the
// request: there every check reported no answer.
TEST_F (UpdateCheckReply, ALibcurlWithoutQuickExitStillAnswersAndCancels)
{
    OlderLibcurl::Scope older;
    const auto refusalsBefore = OlderLibcurl::getNumRefusals();

    LoopbackServer server ({ "1.0.2" });
    Zk417_ex9AudioProcessor processor;
    processor.updateSiteUrl = server.getUrl();

    UpdateCheck::runUpdateCheck (processor);
    EXPECT_GT (OlderLibcurl::getNumRefusals(), refusalsBefore) << "the option was never asked for";
    ASSERT_EQ (processor.updateResult->getState(), UpdateState::updateAvailable);

    // A check stuck on the site is still cancelled.
    server.holdAnswers();
    processor.startUpdateCheckThread();
    server.waitForRequests (2);
    UpdateCheck::cancelRunningChecks();
    EXPECT_EQ (processor.updateResult->getState(), UpdateState::noAnswer);
    server.releaseAnswers();
}

TEST (UpdateCheckResult, TakeHandsOverThePairAndMarksItShown)
{
    UpdateResult result;
    EXPECT_EQ (result.getState(), UpdateState::notChecked);
    EXPECT_TRUE (result.get().message.isEmpty());

    result.applyReply ("1.0.2");
    const auto shown = result.take();
    EXPECT_EQ (shown.state, UpdateState::updateAvailable);
    EXPECT_EQ (shown.message, availablePrefix + "1.0.2).");
    EXPECT_EQ (result.getState(), UpdateState::notChecked);
    EXPECT_EQ (result.take().state, UpdateState::notChecked);

    result.applyReply ("1.0.1");
    result.reset();
    EXPECT_EQ (result.getState(), UpdateState::notChecked);
    EXPECT_EQ (result.get().message, "You're up to date.\nVersion: 1.0.1");
}

//==============================================================================
TEST_F (UpdateCheckThread, ConstructionStartsACheckOnlyWhenDue)
{
    // Without a stamp the constructor starts a check (on the built-in site,
    // which tests never reach: it is cancelled at once).
    ASSERT_TRUE (getStampFile().deleteFile());

    {
        Zk417_ex9AudioProcessor processor;
        EXPECT_EQ (getStampFile().loadFileAsString(), UpdateCheck::getTodayText());

        UpdateCheck::cancelRunningChecks();
        EXPECT_EQ (processor.updateResult->getState(), UpdateState::noAnswer);
    }

    {
        Zk417_ex9AudioProcessor processor;

        UpdateCheck::cancelRunningChecks();
        EXPECT_EQ (processor.updateResult->getState(), UpdateState::notChecked);
    }
}

TEST_F (UpdateCheckThread, BackgroundCheckLeavesItsResultInTheProcessor)
{
    LoopbackServer server ({ "1.0.2" });
    Zk417_ex9AudioProcessor processor;
    processor.updateSiteUrl = server.getUrl();

    processor.startUpdateCheckThread();
    UpdateCheck::waitForRunningChecks();

    const auto result = processor.updateResult->get();
    EXPECT_EQ (result.state, UpdateState::updateAvailable);
    EXPECT_EQ (result.message, availablePrefix + "1.0.2).");
}

TEST_F (UpdateCheckThread, ProcessorDestroyedWhileTheServerDelays)
{
    // While someone still holds the result, the check goes on and its answer
    // lands there; the processor's destruction never waits for it.
    LoopbackServer server ({ "1.0.2" });
    server.holdAnswers();

    auto processor = std::make_unique<Zk417_ex9AudioProcessor>();
    processor->updateSiteUrl = server.getUrl();
    const auto kept = processor->updateResult;

    processor->startUpdateCheckThread();
    server.waitForRequests (1);

    processor.reset(); // must not wait: the server is still holding its answer
    server.releaseAnswers();
    UpdateCheck::waitForRunningChecks();

    EXPECT_EQ (kept->getState(), UpdateState::updateAvailable);
}

// When the last owner of a check's result goes, nobody is left to hear the
// check: it was left waiting on the network, and processors made and
// destroyed against a silent site piled up threads and descriptors until the
// file code could open no more.
TEST_F (UpdateCheckThread, ChecksOfDestroyedProcessorsStopAtOnce)
{
    SilentServer proxy (SilentServer::Behaviour::acceptsAndNeverAnswers);
    ScopedEnvironment environment ({ { "https_proxy", "http://" + proxy.getAddress() } });
    constexpr int numProcessors = 40;

    struct Count
    {
        int threads = 0, descriptors = 0;
    };

    const auto count = [] { return Count { countEntries ("/proc/self/task"), countEntries ("/proc/self/fd") }; };

    // The base run: the same processors with today's stamp in place, so none
    // starts a check; libcurl is set up already (by a check that fails at
    // once), as it stays.
    UpdateResult warmUp;
    UpdateCheck::check (UpdateCheck::makeRequestUrl (LoopbackServer::getUnusedUrl()), warmUp);

    for (int i = 0; i < numProcessors; ++i)
        Zk417_ex9AudioProcessor processor;

    const auto base = count();

    // Now each one starts the daily check: its stamp cannot be written.
    ASSERT_TRUE (getStampFile().deleteFile());
    ASSERT_TRUE (getStampFile().getChildFile ("blocker").create().wasOk());

    for (int i = 0; i < numProcessors; ++i)
    {
        Zk417_ex9AudioProcessor processor;

        if (i == 0)
        {
            ASSERT_TRUE (proxy.waitForStuckClient (10000)) << "the check never reached the proxy";
        }
    }

    // Cancelled checks end within milliseconds; unheard ones waited 10 s.
    Count after;

    for (int waitedMs = 0; waitedMs < 3000; waitedMs += 50)
    {
        after = count();

        if (after.threads <= base.threads && after.descriptors <= base.descriptors)
            break;

        juce::Thread::sleep (50);
    }

    EXPECT_LE (after.threads, base.threads);
    EXPECT_LE (after.descriptors, base.descriptors);

    ASSERT_TRUE (getStampFile().deleteRecursively());
}

// Unloading the module (or ending the program) cancels a running check
// wherever the network holds it, and returns at once. The cancel used to wake
// neither a TLS handshake, nor a proxy's silence, nor a connection being
// made: unloading waited until the 10 s time-out ended the request.
TEST_F (UpdateCheckThread, ModuleShutdownCancelsACheckWhereverTheNetworkHoldsIt)
{
    // A site name the proxy is asked for; only the proxy would look it up.
    const std::string proxiedSite ("https://vardelo.example");

    struct Case
    {
        const char* network;
        SilentServer::Behaviour server;
        bool throughProxy;
        const char* scheme;
    };

    const Case cases[] = {
        { "an HTTPS site that accepts and never answers", SilentServer::Behaviour::acceptsAndNeverAnswers, false, "https://" },
        { "a proxy that accepts and never answers",       SilentServer::Behaviour::acceptsAndNeverAnswers, true,  "http://" },
        { "a proxy whose tunnel leads to silence",        SilentServer::Behaviour::tunnelsIntoSilence,     true,  "http://" },
        { "a firewall that drops the packets",            SilentServer::Behaviour::dropsConnections,       false, "https://" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.network);
        SilentServer server (c.server);
        const auto serverUrl = c.scheme + server.getAddress();

        // The proxy is this case's alone; loopback sites stay direct.
        ScopedEnvironment proxy ({ { "https_proxy", c.throughProxy ? std::optional<std::string> (serverUrl) : std::nullopt } });

        Zk417_ex9AudioProcessor processor;
        processor.updateSiteUrl = c.throughProxy ? proxiedSite : serverUrl;
        processor.startUpdateCheckThread();
        ASSERT_TRUE (server.waitForStuckClient (10000)) << "the check never reached the server";

        if (c.throughProxy)
        {
            EXPECT_EQ (server.getFirstLine().rfind ("CONNECT vardelo.example:443 HTTP/1.", 0), 0u) << server.getFirstLine();
        }

        // Past the first moments, into the long wait.
        juce::Thread::sleep (settleMs);

        const auto start = juce::Time::getMillisecondCounterHiRes();
        UpdateCheck::cancelRunningChecks();

        // Half a second is the promise; the rest is margin for a loaded machine.
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1000.0);
        EXPECT_EQ (processor.updateResult->getState(), UpdateState::noAnswer);
    }
}

TEST_F (UpdateCheckThread, ModuleShutdownCancelsACheckStillWaiting)
{
    LoopbackServer server ({ "1.0.2" });
    server.holdAnswers();

    Zk417_ex9AudioProcessor processor;
    processor.updateSiteUrl = server.getUrl();
    processor.startUpdateCheckThread();
    server.waitForRequests (1);
    juce::Thread::sleep (settleMs);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    UpdateCheck::cancelRunningChecks();

    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1000.0);
    EXPECT_EQ (processor.updateResult->getState(), UpdateState::noAnswer);

    server.releaseAnswers();
}

TEST_F (UpdateCheckThread, EditorSeesOnlyWholeResultsWhileChecksWrite)
{
    LoopbackServer server ({ "1.0.2", "1.0.0", "" });
    Zk417_ex9AudioProcessor processor;
    processor.updateSiteUrl = server.getUrl();
    processor.updateResult->applyReply ("1.0.1");

    std::atomic<bool> checksDone { false };
    std::atomic<int> torn { 0 };

    std::thread editor ([&]
    {
        for (int i = 0; ! checksDone; ++i)
        {
            const auto result = (i % 7 == 0) ? processor.updateResult->take() : processor.updateResult->get();
            const bool whole = result.message.startsWith (result.state == UpdateState::updateAvailable ? availablePrefix
                                                                                                        : "You're up to date.\nVersion: ");
            const bool shows = result.state == UpdateState::updateAvailable || result.state == UpdateState::upToDate;

            if (shows && ! whole)
                ++torn;

            std::this_thread::yield();
        }
    });

    for (int i = 0; i < 9; ++i)
        processor.startUpdateCheckThread();

    UpdateCheck::runUpdateCheck (processor); // the manual check, meanwhile, on this thread
    UpdateCheck::waitForRunningChecks();
    checksDone = true;
    editor.join();

    EXPECT_EQ (torn, 0);
    EXPECT_EQ (server.getNumRequests(), 10);
}
