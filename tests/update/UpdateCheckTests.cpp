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
        { "1.0.1\n", UpdateState::updateAvailable, "A new update is available (version: 1.0.1\n)." },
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
    LoopbackServer server ({ "1.0.2" });
    int numRequests = 0;

    // Once with the test keeping the result object, to see the answer land
    // there; once with the check as its only owner (AddressSanitizer watches).
    for (const bool testKeepsResult : { true, false })
    {
        SCOPED_TRACE (testKeepsResult);
        server.holdAnswers();

        auto processor = std::make_unique<Zk417_ex9AudioProcessor>();
        processor->updateSiteUrl = server.getUrl();
        std::shared_ptr<UpdateResult> kept;

        if (testKeepsResult)
            kept = processor->updateResult;

        processor->startUpdateCheckThread();
        server.waitForRequests (++numRequests);

        processor.reset(); // must not wait: the server is still holding its answer
        server.releaseAnswers();
        UpdateCheck::waitForRunningChecks();

        if (testKeepsResult)
        {
            EXPECT_EQ (kept->getState(), UpdateState::updateAvailable);
        }
    }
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
