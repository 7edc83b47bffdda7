#include "EditorTestSupport.h"
#include "../support/DisplayUser.h"
#include "../support/OtherXWindow.h"
#include "../support/LoopbackServer.h"

#include <memory>

using EditorTestSupport::EditorTest;
using EditorTestSupport::MenuWatch;
using EditorTestSupport::clickMenuItemOnDisplay;
using GuiTestSupport::ModalScript;
using Editor = Zk417_ex9AudioProcessorEditor;

// The message dialog over the face: it stays above the panels, never above
// a modal panel, takes the keyboard as it is shown inside the window that
// holds it, and its keys whenever the window gets them back, never the
// keyboard of another program.
namespace
{
    const auto right = juce::ModifierKeys::rightButtonModifier;

    // What lies on top at the centre of a component of the face, where a
    // click there would land.
    juce::Component* topmostAt (Editor& e, juce::Component& target)
    {
        return e.getComponentAt (e.getLocalPoint (&target, target.getLocalBounds().getCentre()));
    }

    // Waits until the chooser is modal and fully faded in, and then a while
    // longer: the meter repaints the face below it every 40 ms.
    ModalScript::Step chooserUpFor (EditorTest& test, int milliseconds)
    {
        auto since = std::make_shared<juce::uint32> (0);

        return [&test, milliseconds, since]
        {
            auto& selector = *test.getEditor().writeProgramSelector;

            if (! selector.isCurrentlyModal (false) || selector.getAlpha() < 1.0f)
                return false;

            const auto now = juce::Time::getMillisecondCounter();

            if (*since == 0)
                *since = now;

            return now - *since >= (juce::uint32) milliseconds;
        };
    }

    // A real click on a button: it goes to whatever is on top there, which
    // is noted first. The step is done when the click has closed what it
    // answers, and is tried again until then.
    ModalScript::Step clickToClose (EditorTest& test, juce::Button& button, juce::Component& closing, juce::Component** hit)
    {
        return [&test, &button, &closing, hit]
        {
            *hit = topmostAt (test.getEditor(), button);
            test.mouse.click (button);
            return ! closing.isCurrentlyModal (false);
        };
    }

    class MessageStackingTest : public EditorTest
    {
    public:
        // Opens a menu with a click on its button and answers what it opens.
        void runMenu (Editor::ButtonIndex button, std::initializer_list<ModalScript::Step> steps)
        {
            ModalScript script;

            for (auto& step : steps)
                script.then (step);

            mouse.click (getEditor().buttons[button]);
            EXPECT_TRUE (script.isFinished());
        }

        void answerMessageWithAClick()
        {
            auto& dialog = *getEditor().innerDialog;
            auto* hit = topmostAt (getEditor(), *dialog.okButton);
            mouse.click (*dialog.okButton);
            EXPECT_EQ (hit, dialog.okButton.get()) << "the message's button is on top";
            EXPECT_FALSE (dialog.isVisible());
        }
    };
}

TEST_F (MessageStackingTest, TheChooserOpensOverEveryKindOfMessageAndIsAnsweredWithClicks)
{
    auto& e = getEditor();
    auto& selector = *e.writeProgramSelector;
    processor->updateSiteUrl = LoopbackServer::getUnusedUrl();

    struct Kind
    {
        const char* title;
        std::function<void()> show;
    };

    const Kind kinds[] = {
        { "Program stored.", [&] { mouse.click (e.buttons[Editor::writeButton]); } },
        { "Export Bank", [&] { runMenu (Editor::fileButton, { GuiTestSupport::pickMenuItem ("Export Bank"),
                                                              GuiTestSupport::chooseFile (scratch.file ("Mine")) }); } },
        { "Network Error.", [&] { runMenu (Editor::helpButton, { GuiTestSupport::pickMenuItem ("Check for updates") });
                                  // The check runs on a thread of its own; its result shows once it is in.
                                  GuiTestSupport::pumpUntil ([&] { return e.innerDialog->isVisible(); }, 15000); } },
    };

    for (const auto& kind : kinds)
    {
        SCOPED_TRACE (kind.title);
        kind.show();
        ASSERT_TRUE (dialogShows (kind.title));
        GuiTestSupport::pump (200);

        // The chooser comes up over the message and takes a real click on CANCEL.
        juce::Component* hit = nullptr;
        ModalScript script;
        script.then (chooserUpFor (*this, 300))
              .then (clickToClose (*this, *selector.cancelButton, selector, &hit));
        mouse.click (e.buttons[Editor::writeButton], right);

        EXPECT_TRUE (script.isFinished());
        EXPECT_EQ (hit, selector.cancelButton.get()) << "CANCEL lay under " << (hit != nullptr ? hit->getName() : "nothing");
        EXPECT_FALSE (selector.isVisible());

        // The message is still up, on top, and answers its own click.
        EXPECT_TRUE (dialogShows (kind.title));
        answerMessageWithAClick();
    }

    // WRITE over a message writes, and the new report replaces the message.
    mouse.click (e.buttons[Editor::writeButton]);
    ASSERT_TRUE (dialogShows ("Program stored."));
    const auto labelText = e.programLabel.getText();

    juce::Component* hit = nullptr;
    ModalScript script;
    script.then (chooserUpFor (*this, 300))
          .then ([&] { selector.cmbProgram->setSelectedId (10); return true; })
          .then (clickToClose (*this, *selector.writeButton, selector, &hit));
    mouse.click (e.buttons[Editor::writeButton], right);

    EXPECT_TRUE (script.isFinished());
    EXPECT_EQ (hit, selector.writeButton.get());
    EXPECT_EQ (storedName (9), labelText);
    EXPECT_EQ (e.innerDialog->lblMessage->getText(), "Program <<" + labelText + ">> Stored to location n. 9");
    answerMessageWithAClick();
}

TEST_F (MessageStackingTest, AQuestionOverTheOpenChooserIsAnsweredFirstThenTheChooser)
{
    auto& e = getEditor();
    auto& selector = *e.writeProgramSelector;
    auto& dialog = *e.innerDialog;
    juce::Component* questionHit = nullptr;
    juce::Component* chooserHit = nullptr;

    // The update notice comes from the timer, whatever is open.
    ModalScript script;
    script.then (chooserUpFor (*this, 100))
          .then ([&]
          {
              processor->updateResult->applyReply ("1.0.2");
              e.showUpdateResult();
              return true;
          })
          .then ([&] { return dialog.isCurrentlyModal (false) && dialog.getAlpha() == 1.0f; })
          .then (clickToClose (*this, *dialog.cancelButton, dialog, &questionHit))
          .then (clickToClose (*this, *selector.cancelButton, selector, &chooserHit));
    mouse.click (e.buttons[Editor::writeButton], right);

    EXPECT_TRUE (script.isFinished());
    EXPECT_EQ (questionHit, dialog.cancelButton.get()) << "the question came up over the chooser";
    EXPECT_EQ (chooserHit, selector.cancelButton.get());
    EXPECT_FALSE (selector.isVisible());
    GuiTestSupport::runPostedMessages();
    EXPECT_TRUE (openedUrls.isEmpty()) << "answered No";
}

TEST_F (MessageStackingTest, TheMessageStaysAbovePanelsOpenedAfterIt)
{
    auto& e = getEditor();
    mouse.click (e.buttons[Editor::writeButton]);
    ASSERT_TRUE (dialogShows ("Program stored."));

    mouse.click (e.buttons[Editor::editButton]);
    mouse.click (e.buttons[Editor::settingsButton]);
    ASSERT_TRUE (GuiTestSupport::pumpUntil ([&] { return e.editPanel->getAlpha() == 1.0f && e.settingsPanel->getAlpha() == 1.0f; }));

    EXPECT_EQ (topmostAt (e, *e.innerDialog->okButton), e.innerDialog->okButton.get());
    GuiTestSupport::saveScreenshot (window.createComponentSnapshot (window.getLocalBounds()), "message-over-panels.png");
    answerMessageWithAClick();

    // Without the message, the panel opened last is on top there.
    auto* below = topmostAt (e, *e.innerDialog->okButton);
    EXPECT_TRUE (below == e.settingsPanel.get() || e.settingsPanel->isParentOf (below));
}

TEST_F (MessageStackingTest, AnOpenMessageLeavesTheKeyboardToOtherWindows)
{
    auto& e = getEditor();
    auto& dialog = *e.innerDialog;
    OtherXWindow other;
    ASSERT_TRUE (other.isOpen());

    // A message and a question, each shown while the editor has the keys:
    // shown, it takes them once. Then another program takes the keyboard and
    // keeps it while the meter repaints the panel over and over.
    for (const bool question : { false, true })
    {
        SCOPED_TRACE (question ? "question" : "message");
        ASSERT_TRUE (other.activate (window));

        if (question)
        {
            processor->updateResult->applyReply ("1.0.2");
            e.showUpdateResult();
            ASSERT_TRUE (dialog.isCurrentlyModal (false));
        }
        else
        {
            mouse.click (e.buttons[Editor::writeButton]);
            ASSERT_TRUE (dialogShows ("Program stored."));
        }

        EXPECT_TRUE (GuiTestSupport::pumpUntil ([&] { return dialog.hasKeyboardFocus (true); }));

        other.takeFocus();
        EXPECT_TRUE (GuiTestSupport::pumpUntil ([&] { return ! dialog.hasKeyboardFocus (true); }));
        GuiTestSupport::pump (600);
        EXPECT_TRUE (other.hasFocus());
        EXPECT_FALSE (dialog.hasKeyboardFocus (true));
    }

    dialog.exitModalState (0);
}

// After a file dialog the window gets the keyboard back, and JUCE hands it to
// the File button that opened the menu: Return opened the menu again and the
// message stayed. The menu is answered and the keys are pressed through the
// display, as a user does. (KeysOnDesktopTests try the same on a desktop
// with a window manager.)
TEST_F (MessageStackingTest, TheMessageAfterAFileDialogTakesReturnAndEscape)
{
    auto& e = getEditor();
    auto& dialog = *e.innerDialog;
    const auto notAProgram = scratch.file ("not.ZK417Program");
    const auto notABank = scratch.file ("not.ZK417Bank");
    ASSERT_TRUE (notAProgram.replaceWithText ("x"));
    ASSERT_TRUE (notABank.replaceWithText ("x"));

    struct Case
    {
        const char* item;
        juce::File file;
        const char* title;
        const char* key;
    };

    const Case cases[] = {
        { "Export Bank", scratch.file ("Mine"), "Export Bank", "Return" },
        { "Export Bank", scratch.file ("Other"), "Export Bank", "Escape" },
        { "Export Program", scratch.file ("One"), "Export Program", "Return" },
        { "Import Program", notAProgram, "Import Program", "Return" },
        { "Import Bank", notABank, "Import Bank", "Return" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.item) + ", " + c.key);
        runMenu (Editor::fileButton, { clickMenuItemOnDisplay (c.item), GuiTestSupport::chooseFile (c.file) });
        ASSERT_TRUE (dialogShows (c.title));

        // The window gets the keyboard back. This display has no window
        // manager to give it when the file dialog closes, and the message
        // never asks for it: the test plays the window manager's part. JUCE
        // may hear of it only with the key itself, and must hand the key to
        // the message all the same.
        DisplayUser::giveKeyboardTo ((unsigned long) window.getPeer()->getNativeHandle());
        ASSERT_TRUE (GuiTestSupport::pumpUntil ([&] { return window.getPeer()->isFocused(); }));
        GuiTestSupport::pump (300);

        MenuWatch menus;
        DisplayUser::pressKey (c.key);
        GuiTestSupport::pumpUntil ([&] { return ! dialog.isVisible() || menus.opened; });
        GuiTestSupport::pump (300);

        EXPECT_FALSE (dialog.isVisible()) << "the message is still up";
        EXPECT_FALSE (menus.opened) << "the key opened the File menu";
    }

    // The pointer goes back to its corner, clear of the next test's windows.
    const auto display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
    DisplayUser::moveTo (display.getRight() - 2, display.getBottom() - 2);
}
