#include "EditorTestSupport.h"
#include "../support/DisplayUser.h"
#include "../support/FaceOnDisplay.h"
#include "../support/LoopbackServer.h"
#include "../support/OtherXWindow.h"
#include "../support/WindowManager.h"

#include <optional>
#include <thread>

using EditorTestSupport::EditorTest;
using EditorTestSupport::MenuWatch;
using EditorTestSupport::clickMenuItemOnDisplay;
using GuiTestSupport::ModalScript;
using Editor = Zk417_ex9AudioProcessorEditor;

// Where the keys go on a desktop with a window manager, as every user has
// one: Return and Escape reach whatever lies open over the face, wherever the
// keyboard focus is in the plug-in's window, and no button behind it reacts;
// a message never takes the keyboard from another program, and gets the keys
// whichever way the user comes back. Everything goes through the display:
// real clicks and real keys.
namespace
{
    class EditorOnDesktop : public EditorTest
    {
    public:
        EditorOnDesktop()
        {
            // The editor moves into a window like the standalone program's:
            // a title bar of its own, with a minimise button.
            window.setVisible (false);
            frame.setContentNonOwned (editor.get(), true);
            frame.setTopLeftPosition (60, 60);
            frame.setVisible (true);

            EXPECT_TRUE (WindowManager::isRunning());
            EXPECT_TRUE (GuiTestSupport::pumpUntil ([this] { return WindowManager::isShown (frame); }));
            EXPECT_TRUE (comesBack ([this] { clickOnScreen (frame, titleBarPoint()); }));
        }

        ~EditorOnDesktop() override
        {
            // The pointer rests where no window lies.
            DisplayUser::moveTo (1275, 5);
        }

        // A click through the display on a point of a component of ours,
        // done once JUCE has taken all of it (with whatever modal loop it
        // ran), blocked by a modal panel or not: a click taken only later
        // would bring the window forward at that moment.
        void clickOnScreen (juce::Component& target, juce::Point<int> where, unsigned int button = 1)
        {
            // JUCE counts a press only when it knows of no button held, which
            // it may still think after a menu took the last release.
            auto& desktop = juce::Desktop::getInstance();
            const auto pressesBefore = desktop.getMouseButtonClickCounter();
            const bool heldBefore = desktop.getMainMouseSource().isDragging();
            const auto onScreen = target.localPointToGlobal (where);
            DisplayUser::click (onScreen.x, onScreen.y, button);
            EXPECT_TRUE (GuiTestSupport::pumpUntil ([&]
            {
                return (heldBefore || desktop.getMouseButtonClickCounter() != pressesBefore)
                       && ! desktop.getMainMouseSource().isDragging();
            }, 20000)) << "the click never arrived";
        }

        void clickOnScreen (juce::Component& target, unsigned int button = 1)
        {
            clickOnScreen (target, target.getLocalBounds().getCentre(), button);
        }

        juce::Point<int> titleBarPoint()
        {
            const auto bar = frame.getTitleBarArea();
            return { bar.getX() + 200, bar.getCentreY() };
        }

        // Takes a way back to the plug-in's window, and waits until the
        // window holds the keyboard.
        bool comesBack (const std::function<void()>& way)
        {
            way();
            return GuiTestSupport::pumpUntil ([this] { return WindowManager::holdsKeyboard (frame); });
        }

        // Presses a key through the display with something open over the
        // face, and waits until that has closed. False when it stays open;
        // a menu that the key opened instead is closed and noted.
        bool keyCloses (const char* key, juce::Component& open)
        {
            MenuWatch menus;
            GuiTestSupport::pump (300);
            DisplayUser::pressKey (key);
            GuiTestSupport::pumpUntil ([&] { return ! open.isVisible() || menus.opened; }, 5000);
            GuiTestSupport::pump (300);
            EXPECT_FALSE (menus.opened) << key << " opened a menu";
            return ! open.isVisible();
        }

        // Closes the message with a click when a key left it up, so the next
        // case starts clean.
        void closeMessage()
        {
            auto& dialog = *getEditor().innerDialog;

            if (dialog.isVisible())
                clickOnScreen (dialog.isCurrentlyModal (false) ? *dialog.cancelButton : *dialog.okButton);

            GuiTestSupport::pumpUntil ([&] { return ! dialog.isVisible(); });
        }

        juce::DocumentWindow frame { "ZK-417 Ex9", juce::Colours::black,
                                     juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton };
    };
}

// After a file dialog or a menu the window gets the keyboard back and JUCE
// hands it to the button that opened the menu: Return opened the menu again
// over the message, and Escape went nowhere, in most tries.
TEST_F (EditorOnDesktop, AMessageAfterAFileDialogOrAMenuTakesReturnAndEscapeEveryTime)
{
    auto& e = getEditor();
    auto& dialog = *e.innerDialog;
    const auto notAProgram = scratch.file ("not.ZK417Program");
    const auto notABank = scratch.file ("not.ZK417Bank");
    const auto aBank = scratch.file ("good.ZK417Bank");
    ASSERT_TRUE (notAProgram.replaceWithText ("x"));
    ASSERT_TRUE (notABank.replaceWithText ("x"));
    ASSERT_TRUE (processor->saveBankFile (aBank.getFullPathName()));
    processor->updateSiteUrl = LoopbackServer::getUnusedUrl();

    struct Case
    {
        Editor::ButtonIndex button;
        const char* item;
        juce::File file;        // none: no file dialog
        const char* title;
        bool fullDisk;          // the default bank cannot be saved
    };

    const Case cases[] = {
        { Editor::fileButton, "Export Bank", scratch.file ("bank"), "Export Bank", false },
        { Editor::fileButton, "Export Program", scratch.file ("program"), "Export Program", false },
        { Editor::fileButton, "Import Program", notAProgram, "Import Program", false },
        { Editor::fileButton, "Import Bank", notABank, "Import Bank", false },
        { Editor::fileButton, "Import Bank", aBank, "Import Bank", true },
        { Editor::helpButton, "Check for updates", {}, "Network Error.", false },
    };

    int tries = 0;

    for (const auto& c : cases)
    {
        for (const auto* key : { "Return", "Escape" })
        {
            SCOPED_TRACE (juce::String (c.item) + (c.fullDisk ? " (bank not saved)" : "") + ", " + key);
            ModalScript script;
            script.then (clickMenuItemOnDisplay (c.item));

            // Exports go to a new file each time, so nothing asks to replace one.
            if (c.file != juce::File())
                script.then (GuiTestSupport::chooseFile (c.file.getFileExtension().isEmpty()
                                                             ? c.file.getSiblingFile (c.file.getFileName() + juce::String (++tries))
                                                             : c.file));

            {
                std::optional<ScratchSettings::ShortWrites> fullDisk;

                if (c.fullDisk)
                    fullDisk.emplace (1000);

                clickOnScreen (e.buttons[c.button]);
                ASSERT_TRUE (GuiTestSupport::pumpUntil ([&] { return script.isFinished() && dialogShows (c.title); }));
            }

            if (c.fullDisk)
            {
                EXPECT_TRUE (dialog.lblMessage->getText().startsWith ("The bank could not be saved")) << dialog.lblMessage->getText();
            }

            ASSERT_TRUE (GuiTestSupport::pumpUntil ([&] { return WindowManager::holdsKeyboard (frame); }))
                << "the window never got the keyboard back";

            EXPECT_TRUE (keyCloses (key, dialog)) << "the message is still up";
            closeMessage();
        }
    }
}

// The about screen comes up from the HELP menu (which hands the keys back to
// the HELP button as it closes) and from the logo on the face.
TEST_F (EditorOnDesktop, TheAboutScreenClosesOnReturnAndEscape)
{
    auto& e = getEditor();
    auto& about = *e.aboutScreen;

    const struct { const char* way; std::function<void()> open; } ways[] = {
        { "HELP > About", [&]
            {
                ModalScript script;
                script.then (clickMenuItemOnDisplay ("About"));
                clickOnScreen (e.buttons[Editor::helpButton]);
                GuiTestSupport::pumpUntil ([&] { return script.isFinished(); });
            } },
        { "the logo", [&]
            {
                const auto& logo = aboutHotSpots[0];
                clickOnScreen (e, { logo.x + logo.width / 2, logo.y + logo.height / 2 });
            } },
    };

    for (const auto& way : ways)
    {
        for (const auto* key : { "Escape", "Return" })
        {
            SCOPED_TRACE (juce::String (way.way) + ", " + key);
            way.open();
            ASSERT_TRUE (GuiTestSupport::pumpUntil ([&] { return about.isVisible() && about.getAlpha() == 1.0f; }));
            ASSERT_TRUE (GuiTestSupport::pumpUntil ([&] { return WindowManager::holdsKeyboard (frame); }));

            EXPECT_TRUE (keyCloses (key, about)) << "the about screen is still up";

            if (about.isVisible())
                clickOnScreen (about, { 40, 40 });

            ASSERT_TRUE (GuiTestSupport::pumpUntil ([&] { return ! about.isVisible(); }));
        }
    }
}

// The chooser of a right click on WRITE runs a modal loop of its own, so
// everything while it is up happens in scripted steps.
TEST_F (EditorOnDesktop, TheLocationChooserCancelsOnEscapeAndWritesOnReturn)
{
    auto& e = getEditor();
    auto& selector = *e.writeProgramSelector;
    processor->setCurrentProgram (7);
    ASSERT_TRUE (GuiTestSupport::pumpUntil ([&] { return e.shownProgramNumber == 7; }));

    for (const auto* key : { "Escape", "Return" })
    {
        SCOPED_TRACE (key);
        const bool writes = juce::String (key) == "Return";
        e.programLabel.setText ("Keyed", juce::dontSendNotification);
        const auto nameBefore = storedName (9);
        bool closedByKey = false;
        juce::uint32 pressedAt = 0;
        MenuWatch menus;

        // Location 9 is picked with the mouse, so the key's own choice shows.
        // The key comes from the user's hand, while the chooser waits: a key
        // sent from inside a step, while JUCE is busy, can sit unread in
        // JUCE's queue of X events until the next event arrives.
        std::thread hand;
        ModalScript script;
        script.then ([&] { return selector.isCurrentlyModal (false) && selector.getAlpha() == 1.0f; })
              .then ([&] { selector.cmbProgram->setSelectedId (10); return WindowManager::holdsKeyboard (frame); })
              .then ([&]
              {
                  pressedAt = juce::Time::getMillisecondCounter();
                  hand = std::thread ([key] { DisplayUser::pressKey (key); });
                  return true;
              })
              .then ([&]
              {
                  if (! selector.isCurrentlyModal (false))
                      return closedByKey = true;

                  if (juce::Time::getMillisecondCounter() - pressedAt < 5000)
                      return false;

                  selector.cancelButton->triggerClick();
                  return true;
              });

        clickOnScreen (e.buttons[Editor::writeButton], 3);
        const bool answered = GuiTestSupport::pumpUntil ([&] { return script.isFinished() && ! selector.isCurrentlyModal (false); });

        if (hand.joinable())
            hand.join();

        ASSERT_TRUE (answered);
        GuiTestSupport::pump (200);

        EXPECT_TRUE (closedByKey) << "the chooser is still up";
        EXPECT_FALSE (menus.opened) << "the key opened the list";
        EXPECT_FALSE (selector.isVisible());

        if (writes)
        {
            EXPECT_EQ (storedName (9), "Keyed");
            EXPECT_TRUE (dialogShows ("Program stored."));
        }
        else
        {
            EXPECT_EQ (storedName (9), nameBefore) << "nothing is written";
            EXPECT_FALSE (e.innerDialog->isVisible());
        }

        closeMessage();
    }
}

// The update notice of the start-up check comes from the timer, and "Network
// Error." ends a manual check, during which the user went to type elsewhere:
// both took the keyboard from that program, which lost every key after.
TEST_F (EditorOnDesktop, AMessageNeverTakesTheKeyboardFromAnotherProgram)
{
    auto& e = getEditor();
    OtherXWindow other;
    ASSERT_TRUE (other.isOpen());

    // The user types three keys, the message comes, the user types on.
    const auto type = [] { for (int i = 0; i < 3; ++i) DisplayUser::pressKey ("a"); };

    const struct { const char* what; std::function<void()> bringMessage; const char* title; } cases[] = {
        { "the start-up update notice", [&]
            {
                other.click();
                ASSERT_TRUE (GuiTestSupport::pumpUntil ([&] { return other.hasFocus(); }));
                type();
                processor->updateResult->applyReply ("1.0.2");
            }, "Version Information." },
        { "Network Error. after a manual check", [&]
            {
                LoopbackServer server ({ "" });
                server.holdAnswers();
                processor->updateSiteUrl = server.getUrl();

                // The check holds the message thread: the user's hand works
                // from another.
                std::thread user ([&]
                {
                    server.waitForRequests (1);
                    other.click();

                    for (int i = 0; i < 200 && ! other.hasFocus(); ++i)
                        std::this_thread::sleep_for (std::chrono::milliseconds (10));

                    type();
                    server.releaseAnswers();
                });

                ModalScript script;
                script.then (clickMenuItemOnDisplay ("Check for updates"));
                clickOnScreen (e.buttons[Editor::helpButton]);
                GuiTestSupport::pumpUntil ([&] { return script.isFinished() && e.innerDialog->isVisible(); });
                user.join();
            }, "Network Error." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        other.takeKeysReceived();
        c.bringMessage();
        ASSERT_TRUE (GuiTestSupport::pumpUntil ([&] { return dialogShows (c.title); }, 8000));
        GuiTestSupport::pump (500);
        type();
        GuiTestSupport::pump (500);

        EXPECT_TRUE (other.hasFocus());
        EXPECT_FALSE (WindowManager::holdsKeyboard (frame));
        EXPECT_EQ (other.takeKeysReceived(), 6) << "keys typed into the other program";

        ASSERT_TRUE (comesBack ([&] { clickOnScreen (frame, titleBarPoint()); }));
        closeMessage();
    }
}

// A message comes while the user works in another program; whichever way
// the user comes back, Return and Escape answer it.
TEST_F (EditorOnDesktop, AMessageShownWhileAwayTakesTheKeysWheneverTheUserComesBack)
{
    auto& e = getEditor();
    auto& dialog = *e.innerDialog;
    OtherXWindow other;
    ASSERT_TRUE (other.isOpen());

    const auto goAway = [&]
    {
        other.click();
        ASSERT_TRUE (GuiTestSupport::pumpUntil ([&] { return other.hasFocus(); }));
    };

    // Renaming the program needs a message that leaves the face to the mouse.
    const auto renameInTheLabel = [&]
    {
        clickOnScreen (e.programLabel, 3);
        ASSERT_TRUE (GuiTestSupport::pumpUntil ([&] { return e.programLabel.isBeingEdited(); }));
        GuiTestSupport::pump (200);
        DisplayUser::pressKey ("z");
        DisplayUser::pressKey ("Return");
        ASSERT_TRUE (GuiTestSupport::pumpUntil ([&] { return ! e.programLabel.isBeingEdited(); }));
        EXPECT_TRUE (e.programLabel.getText().endsWith ("z")) << e.programLabel.getText();
        EXPECT_TRUE (dialog.isVisible()) << "the rename's Return went to the name";
    };

    const struct { const char* way; bool question; std::function<void()> away, back, then; } ways[] = {
        { "a click on the face", true, goAway, [&] { clickOnScreen (e, FaceOnDisplay::bareBackground[2]); }, {} },
        { "a click on the title bar", true, goAway, [&] { clickOnScreen (frame, titleBarPoint()); }, {} },
        { "Alt+Tab", true, goAway, [] { DisplayUser::pressKeyWith ("Alt_L", "Tab"); }, {} },
        { "restoring from minimised", true, [&]
            {
                WindowManager::minimise (frame);
                ASSERT_TRUE (GuiTestSupport::pumpUntil ([&] { return WindowManager::isMinimised (frame); }));
                goAway();
            }, [&] { WindowManager::activate (frame); }, {} },
        { "a click on the face, then a rename in the label", false, goAway,
            [&] { clickOnScreen (e, FaceOnDisplay::bareBackground[2]); }, renameInTheLabel },
    };

    for (const auto& way : ways)
    {
        for (const auto* key : { "Return", "Escape" })
        {
            SCOPED_TRACE (juce::String (way.way) + ", " + key);
            way.away();

            if (way.question)
                processor->updateResult->applyReply ("1.0.2");
            else
                processor->updateResult->applyReply ("");

            e.showUpdateResult();
            GuiTestSupport::pump (300);
            EXPECT_TRUE (other.hasFocus()) << "the message took the keyboard";

            ASSERT_TRUE (comesBack (way.back)) << "the window never got the keyboard";

            if (way.then)
                way.then();

            EXPECT_TRUE (keyCloses (key, dialog)) << "the message is still up";
            EXPECT_FALSE (dialog.isCurrentlyModal (false));
            closeMessage();
        }
    }

    GuiTestSupport::runPostedMessages();
    EXPECT_TRUE (openedUrls.isEmpty()) << "the keys answer No";
}
