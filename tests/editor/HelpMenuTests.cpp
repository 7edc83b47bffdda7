/*
 * Checks the HELP menu's rows and colours, and what each item does when picked from the editor's
 * HELP button. The manual and support items record the maker's pages in openedUrls instead of
 * opening them. Check for updates asks a LoopbackServer or an unused URL, and its reply decides
 * the dialog: a Yes/No offer of the download, an up-to-date note or a network error. HelpMenuTest
 * queues a ModalScript step that picks the item before it clicks the button, and then waits for
 * the threaded check's dialog.
 */
#include "EditorTestSupport.h"
#include "HelpMenu.h"
#include "MakerSite.h"
#include "../support/LoopbackServer.h"

using EditorTestSupport::EditorTest;
using GuiTestSupport::ModalScript;
using Editor = Zk417_ex9AudioProcessorEditor;

namespace
{
    const juce::String site (makerSiteUrl);

    class HelpMenuTest : public EditorTest
    {
    public:
        // The step is queued before the click because the menu runs its own modal loop. isFinished
        // shows that the item was picked.
        void runItem (const juce::String& item)
        {
            ModalScript script;
            script.then (GuiTestSupport::pickMenuItem (item));
            mouse.click (getEditor().buttons[Editor::helpButton]);
            EXPECT_TRUE (script.isFinished()) << item;
        }

        // The check runs on a thread of its own; its result shows once it is in.
        void checkForUpdates()
        {
            runItem ("Check for updates");
            // Waits up to 15000 ms for the check's thread to deliver a result.
            EXPECT_TRUE (GuiTestSupport::pumpUntil ([this] { return getEditor().innerDialog->isVisible(); }, 15000))
                << "no result was shown";
        }

        // A single-button message has only OK, no visible Cancel, and leaves the editor usable
        // because it is not modal.
        void expectSingleButton (const juce::String& title, const juce::String& message)
        {
            auto& dialog = *getEditor().innerDialog;
            EXPECT_TRUE (dialogShows (title)) << dialog.lblTitle->getText();
            EXPECT_EQ (dialog.lblMessage->getText(), message);
            EXPECT_EQ (dialog.okButton->getButtonText(), "OK");
            EXPECT_FALSE (dialog.cancelButton->isVisible());
            EXPECT_FALSE (dialog.isCurrentlyModal (false));
        }
    };
}

TEST (HelpMenu, ItemsAndColours)
{
    struct Row { int id; const char* text; bool header; bool separator; };
    // The header and the separator both have id 0, and only rows with an id are checked for colour
    // and state.
    const Row rows[] = {
        { 0, "HELP", true, false },
        { 1, "User's manual", false, false },
        { 2, "Support and F.A.Q.", false, false },
        { 3, "Check for updates", false, false },
        { 0, "", false, true },
        { 4, "About", false, false },
    };

    const auto menu = buildHelpMenu();
    size_t row = 0;

    for (const auto& item : GuiTestSupport::rowsOf (menu))
    {
        ASSERT_LT (row, std::size (rows));
        const auto& expected = rows[row++];

        EXPECT_EQ (item.id, expected.id) << expected.text;
        EXPECT_EQ (item.text, expected.text);
        EXPECT_EQ (item.isHeader, expected.header);
        EXPECT_EQ (item.isSeparator, expected.separator);

        if (expected.id != 0)
        {
            EXPECT_EQ (item.colour, juce::Colour (0xfff0f0f0)) << expected.text;
            EXPECT_TRUE (item.isEnabled);
            EXPECT_FALSE (item.isTicked);
        }
    }

    // The menu has no rows past these six.
    EXPECT_EQ (row, std::size (rows));
}

TEST_F (HelpMenuTest, DismissingTheMenuDoesNothing)
{
    ModalScript script;
    script.then (GuiTestSupport::dismissMenu());
    mouse.click (getEditor().buttons[Editor::helpButton]);

    EXPECT_TRUE (script.isFinished());
    EXPECT_TRUE (openedUrls.isEmpty());
    EXPECT_FALSE (getEditor().innerDialog->isVisible());
}

TEST_F (HelpMenuTest, TheManualAndSupportItemsOpenTheMakersPages)
{
    runItem ("User's manual");
    runItem ("Support and F.A.Q.");

    ASSERT_EQ (openedUrls.size(), 2);
    EXPECT_EQ (openedUrls[0], site + "/?a=downloads&d=pdf&PID=WPL4");
    EXPECT_EQ (openedUrls[1], site + "/?a=support");
    EXPECT_TRUE (openedUrls[0].startsWith ("https://"));
    EXPECT_FALSE (getEditor().innerDialog->isVisible());
}

TEST_F (HelpMenuTest, CheckForUpdatesShowsANewerVersionAndOffersTheDownload)
{
    LoopbackServer server ({ "1.0.2" });
    processor->updateSiteUrl = server.getUrl();

    // Answers No and then Yes: only Yes records the zip download page.
    for (const bool yes : { false, true })
    {
        checkForUpdates();

        auto& dialog = *getEditor().innerDialog;
        EXPECT_TRUE (dialogShows ("Version Information."));
        EXPECT_EQ (dialog.lblMessage->getText(),
                   "A new update is available (version: 1.0.2).\nDo you wish to download the update?");
        EXPECT_EQ (dialog.okButton->getButtonText(), "Yes");
        EXPECT_EQ (dialog.cancelButton->getButtonText(), "No");
        EXPECT_TRUE (dialog.cancelButton->isVisible());
        // Showing the result resets the state, so the timer does not show it again.
        EXPECT_EQ (processor->updateResult->getState(), UpdateState::notChecked);

        clickDialogButton (yes ? "Yes" : "No");
        GuiTestSupport::runPostedMessages();

        EXPECT_FALSE (dialog.isVisible());
        EXPECT_EQ (openedUrls.size(), yes ? 1 : 0);
    }

    EXPECT_EQ (openedUrls[0], site + "/?a=downloads&d=zip&PID=WPL4");
    // The two checks made two requests, both for the version path.
    EXPECT_EQ (server.getNumRequests(), 2);
    EXPECT_EQ (juce::String (server.getLastRequestLine()), "GET /verifyversion.asp?PID=WPL4 HTTP/1.1");
}

TEST_F (HelpMenuTest, CheckForUpdatesReportsTheRunningVersionAsUpToDate)
{
    LoopbackServer server ({ "1.0.1" });
    processor->updateSiteUrl = server.getUrl();

    checkForUpdates();

    expectSingleButton ("Version Information.", "You're up to date.\nVersion: 1.0.1");
    EXPECT_EQ (processor->updateResult->getState(), UpdateState::notChecked);
}

TEST_F (HelpMenuTest, CheckForUpdatesWithoutAServerReportsANetworkError)
{
    // No server listens here, so the connection fails.
    processor->updateSiteUrl = LoopbackServer::getUnusedUrl();

    checkForUpdates();

    expectSingleButton ("Network Error.",
                        "Unable to establish a connection to the server.\nPlease check your Internet connection and retry later.");
    EXPECT_EQ (processor->updateResult->getState(), UpdateState::notChecked);

    // This call with 0 records no link.
    getEditor().openDownloadPage (0);
    EXPECT_TRUE (openedUrls.isEmpty());
}

TEST_F (HelpMenuTest, NoResultShowsNothing)
{
    // A reset leaves the state notChecked, and showUpdateResult then shows no dialog.
    processor->updateResult->reset();
    getEditor().showUpdateResult();

    EXPECT_FALSE (getEditor().innerDialog->isVisible());
    EXPECT_EQ (processor->updateResult->getState(), UpdateState::notChecked);
}
