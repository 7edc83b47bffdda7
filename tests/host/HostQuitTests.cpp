// A host unloads the plug-in and quits while the plug-in's update check hangs
// on the network: neither waits for the network, and the host lives on
// unharmed when a name lookup the check left behind ends after the unload.

#include "../support/PrivateResolver.h"
#include "../support/ChildProcess.h"
#include "../support/ScratchSettings.h"
#include "../support/SilentNameServer.h"
#include "../support/SilentServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <sys/wait.h>
#include <thread>

namespace
{
    // How long a stuck check is left waiting before the host quits. Right
    // after its last packet a request still waits on short timers, which end
    // the wait by themselves.
    constexpr int settleMs = 500;

    // The probe in a settings folder without a date stamp, so its plug-in
    // starts the daily check; or, for a base run, with today's, so it starts none.
    std::unique_ptr<ChildProcess> startProbe (const std::vector<std::string>& environment, bool withCheck = true)
    {
        const auto folder = ScratchSettings::folder();
        folder.deleteRecursively();

        if (! withCheck)
        {
            EXPECT_TRUE (folder.createDirectory().wasOk());
            EXPECT_TRUE (folder.getChildFile ("tmp.bin").replaceWithText (juce::Time::getCurrentTime().toString (true, false)));
        }

        return std::make_unique<ChildProcess> (ZK417_UPDATE_CHECK_PROBE, ChildProcess::Options { environment, {} });
    }

    struct Unloaded
    {
        double ms = -1.0;
        bool mapped = true;
        int threads = 0;
    };

    Unloaded unload (ChildProcess& probe)
    {
        Unloaded result;
        probe.writeLine ("unload");

        if (const auto line = probe.readLine ("probe unloaded ", 60000))
        {
            std::istringstream words (line->substr (15));
            words >> result.ms >> result.mapped >> result.threads;
        }

        return result;
    }

    std::string describe (const std::optional<int>& status)
    {
        if (! status.has_value())
            return "it did not end";

        if (WIFSIGNALED (*status))
            return "it was killed by signal " + std::to_string (WTERMSIG (*status));

        return "it ended with status " + std::to_string (WEXITSTATUS (*status));
    }

    // How long the probe takes to end once it leaves main, or -1 when it
    // does not get there and end cleanly.
    double end (ChildProcess& probe, int* threadsAtEnd = nullptr)
    {
        probe.writeLine ("end");
        const auto line = probe.readLine ("probe ending ", 10000);

        const auto start = std::chrono::steady_clock::now();
        const auto status = probe.waitForExit (60000);
        const auto ms = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();

        const bool clean = line.has_value() && status.has_value() && WIFEXITED (*status) && WEXITSTATUS (*status) == 0;
        EXPECT_TRUE (clean) << "the host did not live on to its end: " << describe (status);

        if (! clean)
            return -1.0;

        if (threadsAtEnd != nullptr)
            *threadsAtEnd = std::stoi (line->substr (13));

        return ms;
    }

    // A name server that never answers, or why there cannot be one here.
    std::string whyNoSilentNameServer (const SilentNameServer& nameServer)
    {
        if (! PrivateResolver::whyUnavailable().empty())
            return "a name server that never answers is simulated only with a private /etc/resolv.conf, and "
                     + PrivateResolver::whyUnavailable();

        if (! nameServer.isListening())
            return "no name server could listen on " + PrivateResolver::getNameServerAddress() + " port 53";

        return {};
    }

    // Lookups of the site go to the name server, not to a proxy.
    const std::vector<std::string> withoutProxy { "https_proxy", "http_proxy", "all_proxy", "HTTPS_PROXY", "ALL_PROXY" };

    struct QuitTimes
    {
        double unloadMs = -1.0, endMs = -1.0;
    };

    // Unloads the plug-in and ends the host.
    QuitTimes quit (ChildProcess& probe)
    {
        QuitTimes times;
        times.unloadMs = unload (probe).ms;
        EXPECT_GE (times.unloadMs, 0.0) << "the probe did not unload the plug-in";

        if (times.unloadMs >= 0.0)
            times.endMs = end (probe);

        return times;
    }

    // The same unload and end, by a host whose plug-in started no check.
    QuitTimes quitWithoutACheck (const std::vector<std::string>& environment)
    {
        const auto probe = startProbe (environment, false);
        EXPECT_TRUE (probe->readLine ("probe created", 60000).has_value()) << "the plug-in was not loaded";
        std::this_thread::sleep_for (std::chrono::milliseconds (settleMs));
        return quit (*probe);
    }

    // Neither the unload nor the end waits: each takes about as long as in
    // the base run, with margin for a loaded machine. Waiting for the network
    // takes the request's ten seconds.
    void expectUnloadAndEndAtOnce (ChildProcess& probe, const QuitTimes& base)
    {
        ASSERT_GE (base.endMs, 0.0) << "the base run failed";
        const auto times = quit (probe);
        ASSERT_GE (times.endMs, 0.0);
        EXPECT_LT (times.unloadMs, 2.0 * base.unloadMs + 1000.0) << "unloading waited; the base run took " << base.unloadMs << " ms";
        EXPECT_LT (times.endMs, 2.0 * base.endMs + 1000.0) << "ending the process waited; the base run took " << base.endMs << " ms";
    }

    // A probe whose plug-in's check waits for the silent name server; none
    // (and the failure recorded) when it never got that far.
    std::unique_ptr<ChildProcess> startProbeWaitingForLookup (SilentNameServer& nameServer)
    {
        auto probe = startProbe (withoutProxy);

        if (! probe->readLine ("probe created", 60000).has_value())
        {
            ADD_FAILURE() << "the plug-in was not loaded";
            return {};
        }

        if (! nameServer.waitForQuery (10000))
        {
            ADD_FAILURE() << "the check never looked the site up";
            return {};
        }

        return probe;
    }
}

// Quitting waited until the check's 10 s time-out: the cancel could not wake
// the wait it was in.
TEST (HostQuit, NeverWaitsForAnUpdateCheckThatTheNetworkHolds)
{
    const struct { const char* network; SilentServer::Behaviour proxy; } cases[] = {
        { "a proxy that accepts and never answers",         SilentServer::Behaviour::acceptsAndNeverAnswers },
        { "an HTTPS site that accepts and never answers",   SilentServer::Behaviour::tunnelsIntoSilence },
        { "a firewall that drops the packets to the proxy", SilentServer::Behaviour::dropsConnections },
    };

    const auto base = quitWithoutACheck ({});

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.network);
        SilentServer proxy (c.proxy);
        const auto probe = startProbe ({ "https_proxy=http://" + proxy.getAddress() });

        ASSERT_TRUE (probe->readLine ("probe created", 60000).has_value()) << "the plug-in was not loaded";
        ASSERT_TRUE (proxy.waitForStuckClient (10000)) << "the check never reached the proxy";
        std::this_thread::sleep_for (std::chrono::milliseconds (settleMs));

        expectUnloadAndEndAtOnce (*probe, base);
    }
}

// The host's lookups of the site go to a name server that never answers,
// where one can be had.
class HostQuitWithASilentNameServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto whyNot = whyNoSilentNameServer (nameServer);

        if (! whyNot.empty())
            GTEST_SKIP() << "Skipped: " << whyNot;
    }

    SilentNameServer nameServer { PrivateResolver::getNameServerAddress() };
};

// Quitting waited for the name lookup to give up: ten seconds and more.
TEST_F (HostQuitWithASilentNameServer, NeverWaitsForIt)
{
    const auto base = quitWithoutACheck (withoutProxy);
    const auto probe = startProbeWaitingForLookup (nameServer);
    ASSERT_NE (probe, nullptr);
    std::this_thread::sleep_for (std::chrono::milliseconds (settleMs));

    expectUnloadAndEndAtOnce (*probe, base);
}

// A lookup the check leaves behind at the unload ends later, on a thread of
// libcurl's: libcurl must still be there, and the host goes on unharmed.
TEST_F (HostQuitWithASilentNameServer, LivesOnWhenALookupLeftBehindEndsAfterTheUnload)
{
    const auto probe = startProbeWaitingForLookup (nameServer);
    ASSERT_NE (probe, nullptr);

    const auto unloaded = unload (*probe);
    ASSERT_GE (unloaded.ms, 0.0) << "the probe did not unload the plug-in";
    SCOPED_TRACE (unloaded.mapped ? "the module stayed mapped after dlclose (marked not to be unloaded)"
                                  : "the module was unmapped");

    // Answered now, the lookup ends and its thread goes.
    nameServer.release();
    std::this_thread::sleep_for (std::chrono::milliseconds (500));

    int threadsAtEnd = 0;
    ASSERT_GE (end (*probe, &threadsAtEnd), 0.0);
    EXPECT_LT (threadsAtEnd, unloaded.threads) << "no lookup was left waiting";
}
