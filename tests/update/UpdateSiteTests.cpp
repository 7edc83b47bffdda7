// The update check against the maker's site as it is reached for real: its
// name, looked up through the system, leads to an HTTPS server of the test's
// own, whose certificate a test authority signed, and that authority alone is
// trusted. Root only (a private mount namespace); skipped elsewhere.

#include "../support/HttpsFront.h"
#include "../support/LoopbackServer.h"
#include "../support/PrivateResolver.h"
#include "../support/ScopedEnvironment.h"
#include "../support/ScratchSettings.h"
#include "MakerSite.h"
#include "PluginProcessor.h"
#include "UpdateCheck.h"

#include <gtest/gtest.h>

namespace
{
    const juce::String availablePrefix ("A new update is available (version: ");

    const auto respond = LoopbackServer::respond;
    const auto redirectTo = LoopbackServer::redirectTo;

    const std::string siteName = juce::URL (makerSiteUrl).getDomain().toStdString();

    class UpdateSite : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            authority = std::make_unique<TestCertificateAuthority> (siteName);

            if (! PrivateResolver::whyUnavailable().empty())
                whyNot = "a site of our own is reached only inside a private mount namespace, and "
                           + PrivateResolver::whyUnavailable();
            else if (! authority->isValid())
                whyNot = "no test certificate could be made";
            else if (auto failure = PrivateResolver::pointNameAt (siteName, PrivateResolver::getSiteAddress()); ! failure.empty())
                whyNot = failure;
            else if (auto trustFailure = PrivateResolver::trustOnly (authority->authorityPem); ! trustFailure.empty())
                whyNot = trustFailure;
        }

        void SetUp() override
        {
            if (! whyNot.empty())
                GTEST_SKIP() << "Skipped: " << whyNot;

            // Today's stamp: the processors start no check of their own.
            ASSERT_TRUE (ScratchSettings::file ("tmp.bin").create().wasOk());
            ASSERT_TRUE (ScratchSettings::file ("tmp.bin").replaceWithText (UpdateCheck::getTodayText()));
        }

        // The site answers with what site serves, over HTTPS on its real name.
        UpdateResult::Snapshot checkAgainst (LoopbackServer& site)
        {
            HttpsFront front (PrivateResolver::getSiteAddress(), 443, site.getPort(), *authority);
            EXPECT_TRUE (front.isListening()) << "nothing could listen on " << PrivateResolver::getSiteAddress() << " port 443";

            Zk417_ex9AudioProcessor processor;
            EXPECT_EQ (processor.updateSiteUrl, makerSiteUrl);
            UpdateCheck::runUpdateCheck (processor);
            return processor.updateResult->get();
        }

        static inline std::unique_ptr<TestCertificateAuthority> authority;
        static inline std::string whyNot;

        // The site is reached directly.
        ScopedEnvironment direct { { { "https_proxy", std::nullopt }, { "http_proxy", std::nullopt },
                                     { "HTTPS_PROXY", std::nullopt }, { "ALL_PROXY", std::nullopt },
                                     { "all_proxy", std::nullopt } } };
    };
}

// An error page was taken for the version, and a redirect to plain HTTP or
// another protocol was followed: anyone on the way could write that answer.
TEST_F (UpdateSite, OnlyASuccessfulReplyOverHttpsIsAnAnswer)
{
    LoopbackServer plain ({ "9.9.9" });
    const auto plainPort = std::to_string (plain.getPort());

    const struct { const char* what; std::string response; UpdateState state; juce::String message; } cases[] = {
        { "a version",                 respond ("200 OK", "1.0.2"),                         UpdateState::updateAvailable, availablePrefix + "1.0.2)." },
        { "our own version",           respond ("200 OK", "1.0.1"),                         UpdateState::upToDate,        "You're up to date.\nVersion: 1.0.1" },
        { "a server error",            respond ("500 Internal Server Error", "Internal Server Error"), UpdateState::noAnswer, {} },
        { "a page not found",          respond ("404 Not Found", "9.9.9"),                  UpdateState::noAnswer,        {} },
        { "an HTML error page",        respond ("503 Service Unavailable", "<html>Busy</html>"), UpdateState::noAnswer,   {} },
        { "a redirect to plain HTTP",  redirectTo ("http://127.0.0.1:" + plainPort + "/"), UpdateState::noAnswer, {} },
        { "a redirect to FTP",         redirectTo ("ftp://" + siteName + ":" + plainPort + "/"),  UpdateState::noAnswer, {} },
        { "a long page",               respond ("200 OK", "1.0.2 <html>" + std::string (5000, 'x')), UpdateState::updateAvailable,
                                       availablePrefix + "1.0.2 <html>" + juce::String::repeatedString ("x", 20) + ")." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        LoopbackServer site ({ c.response });

        const auto result = checkAgainst (site);

        EXPECT_EQ (site.getNumRequests(), 1);
        EXPECT_EQ (result.state, c.state);

        if (c.state != UpdateState::noAnswer)
        {
            EXPECT_EQ (result.message, c.message);
        }
    }

    EXPECT_EQ (plain.getNumRequests(), 0) << "a redirect left HTTPS";
}

// Guard: the site may move its page on the site; the check follows.
TEST_F (UpdateSite, RedirectsOnTheSiteAreFollowed)
{
    LoopbackServer site ({ redirectTo ("https://" + siteName + "/moved"), "1.0.2" });

    const auto result = checkAgainst (site);

    EXPECT_EQ (result.state, UpdateState::updateAvailable);
    EXPECT_EQ (site.getNumRequests(), 2);
    EXPECT_EQ (site.getLastRequestLine().rfind ("GET /moved HTTP/1.", 0), 0u) << site.getLastRequestLine();
}
