#include "../support/ChildProcess.h"
#include "../support/ScratchSettings.h"
#include "../support/SilentServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <mutex>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

// A process that ended while its update check was starting crashed in about
// one run in ten: the check's thread set up libcurl and the crypto library it
// starts, whose exit handler the ending process had already run, or it spun
// for good on that library's freed lock while the exit waited for it.
TEST (UpdateCheckAtExit, AProcessEndingWhileItsCheckStartsNeitherCrashesNorHangs)
{
    // Today's date stamp: the probe's processor starts no check of its own
    // while it is built, so the probe's check starts right before its end.
    const auto stamp = ScratchSettings::file ("tmp.bin");
    ASSERT_TRUE (stamp.create().wasOk());
    ASSERT_TRUE (stamp.replaceWithText (juce::Time::getCurrentTime().toString (true, false)));

    // A site that never answers, so that checks are still running at the end.
    SilentServer proxy (SilentServer::Behaviour::acceptsAndNeverAnswers);
    const auto proxyVariable = "https_proxy=http://" + proxy.getAddress();

    constexpr int numRuns = 120, numAtOnce = 4;
    std::atomic<int> nextRun { 0 };
    std::mutex lock;
    std::vector<std::string> failures;

    std::vector<std::thread> runners;

    for (int r = 0; r < numAtOnce; ++r)
    {
        runners.emplace_back ([&]
        {
            for (int run = nextRun++; run < numRuns; run = nextRun++)
            {
                // Ending at once, or a little later, with the processor gone or still there.
                const auto microseconds = std::to_string ((run / 2) % 3 * 500);
                const char* const ending = run % 2 == 0 ? "destroyed" : "alive";

                ChildProcess program (ZK417_UPDATE_EXIT_PROBE, { { proxyVariable, "PROBE_END_AFTER_US=" + microseconds,
                                                                   std::string ("PROBE_END_WITH=") + ending },
                                                                 "/dev/null" });
                const auto status = program.waitForExit (20000);

                std::string failure;

                if (! status.has_value())
                    failure = "did not end within 20 s";
                else if (WIFSIGNALED (*status))
                    failure = "was killed by signal " + std::to_string (WTERMSIG (*status));
                else if (WEXITSTATUS (*status) != 0)
                    failure = "ended with status " + std::to_string (WEXITSTATUS (*status));

                if (! failure.empty())
                {
                    const std::lock_guard<std::mutex> guard (lock);
                    failures.push_back ("run " + std::to_string (run) + " (" + microseconds + " us, processor "
                                          + ending + ") " + failure);
                }
            }
        });
    }

    for (auto& runner : runners)
        runner.join();

    std::string list;

    for (const auto& failure : failures)
        list += failure + "\n";

    EXPECT_TRUE (failures.empty()) << failures.size() << " of " << numRuns << " runs failed:\n" << list;
    stamp.deleteRecursively();
}
