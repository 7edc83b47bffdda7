/*
 * Stands in for the user while the code under test runs modal loops: steps queued in a ModalScript
 * run from a timer, each looking for its menu, file dialog or alert on the desktop and pressing an
 * item or button there. A step that returns false is put back and retried; one that succeeds
 * resets the wait clock, and waiting past patienceMs fails the test and closes every menu and
 * modal component. runPostedMessages lets already queued messages run before a test checks what
 * they did.
 */
#include "ModalScript.h"
#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace GuiTestSupport
{
    namespace
    {
        // With patienceMs at 10000, a step gets about 500 tries before the script gives up.
        constexpr int scriptTickMs = 20;

        juce::FileChooserDialogBox* findFileDialog()
        {
            auto& desktop = juce::Desktop::getInstance();

            // A box must be both showing and modal, so one still listed on the desktop after it
            // closed is passed over.
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* box = dynamic_cast<juce::FileChooserDialogBox*> (desktop.getComponent (i)))
                    if (box->isShowing() && box->isCurrentlyModal (false))
                        return box;

            return nullptr;
        }

        void describe (juce::FileChooserDialogBox& box, juce::FileBrowserComponent& browser, ShownFileDialog* shown)
        {
            if (shown == nullptr)
                return;

            shown->title = box.getName();
            shown->saving = browser.isSaveMode();
            // A save dialog proposes its selected file, any other the folder it shows; native is
            // false because this is JUCE's own browser.
            shown->proposed = browser.isSaveMode() ? browser.getSelectedFile (0) : browser.getRoot();
            shown->native = false;
        }
    }

    //==============================================================================
    ModalScript::ModalScript (std::vector<Step> stepsToRun)
    {
        for (auto& step : stepsToRun)
            then (std::move (step));
    }

    ModalScript& ModalScript::then (Step step)
    {
        steps.push_back (std::move (step));
        // Each added step restarts both the wait clock and the timer.
        waitingSince = juce::Time::getMillisecondCounter();
        startTimer (scriptTickMs);
        return *this;
    }

    void ModalScript::timerCallback()
    {
        if (steps.empty())
        {
            stopTimer();
            return;
        }

        // Taken off first: a step may run a modal loop of its own, in which
        // this timer fires again for the steps after it.
        auto step = steps.front();
        steps.pop_front();

        if (step())
        {
            waitingSince = juce::Time::getMillisecondCounter();
            return;
        }

        // Back at the front, so the order holds and the same step is tried on the next tick.
        steps.push_front (std::move (step));

        // Unsigned millisecond arithmetic keeps the difference right across the counter's wrap:
        // started at 1000 and now 11001, 10001 exceeds 10000 and the script gives up.
        if (juce::Time::getMillisecondCounter() - waitingSince > patienceMs)
        {
            ADD_FAILURE() << "a scripted step found nothing to answer; " << steps.size() << " steps left";
            gaveUp = true;
            steps.clear();
            juce::PopupMenu::dismissAllActiveMenus();
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        }
    }

    //==============================================================================
    ModalScript::Step pickMenuItem (const juce::String& text, std::vector<ShownItem>* shown)
    {
        return [text, shown]
        {
            auto* menu = findOpenMenu();

            if (menu == nullptr)
                return false;

            if (shown != nullptr)
                *shown = getShownItems (*menu);

            for (auto* child : menu->getChildren())
            {
                auto* handler = child->getAccessibilityHandler();

                if (handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem
                     && handler->getTitle() == text)
                {
                    handler->getActions().invoke (juce::AccessibilityActionType::press);
                    return true;
                }
            }

            // A menu without the item records a failure and is closed, and the step counts as done
            // so the script moves on instead of waiting out its patience.
            ADD_FAILURE() << "the menu has no item " << text;
            juce::PopupMenu::dismissAllActiveMenus();
            return true;
        };
    }

    ModalScript::Step dismissMenu()
    {
        return []
        {
            if (findOpenMenu() == nullptr)
                return false;

            juce::PopupMenu::dismissAllActiveMenus();
            return true;
        };
    }

    ModalScript::Step chooseFile (const juce::File& file, ShownFileDialog* shown)
    {
        return [file, shown]
        {
            auto* box = findFileDialog();

            if (box == nullptr)
                return false;

            auto* browser = findComponent<juce::FileBrowserComponent> (*box);

            if (browser == nullptr)
                return false;

            describe (*box, *browser, shown);
            // The browser is pointed at the file's folder before the name is typed, then the Open
            // or Save button named by its action verb is pressed.
            browser->setRoot (file.getParentDirectory());
            browser->setFileName (file.getFileName());

            if (auto* ok = findButton (*box, browser->getActionVerb()))
                ok->triggerClick();
            else
                ADD_FAILURE() << "the file dialog has no " << browser->getActionVerb() << " button";

            return true;
        };
    }

    ModalScript::Step cancelFileDialog (ShownFileDialog* shown)
    {
        return [shown]
        {
            auto* box = findFileDialog();

            if (box == nullptr)
                return false;

            if (auto* browser = findComponent<juce::FileBrowserComponent> (*box))
                describe (*box, *browser, shown);

            if (auto* cancel = findButton (*box, TRANS ("Cancel")))
                cancel->triggerClick();
            else
                box->exitModalState (0);

            return true;
        };
    }

    ModalScript::Step answerOverwrite (bool overwrite, juce::String* message)
    {
        return [overwrite, message]
        {
            auto& desktop = juce::Desktop::getInstance();

            for (int i = 0; i < desktop.getNumComponents(); ++i)
            {
                if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
                {
                    if (! alert->isShowing())
                        continue;

                    // Only an alert holding the button for this answer is answered; other alerts
                    // on the desktop are skipped.
                    if (auto* button = findButton (*alert, overwrite ? TRANS ("Overwrite") : TRANS ("Cancel")))
                    {
                        if (message != nullptr)
                            *message = alert->getDescription();   // the title, then the message

                        button->triggerClick();
                        return true;
                    }
                }
            }

            return false;
        };
    }

    void runPostedMessages()
    {
        // The flag is shared by the posted callback and the wait; since the callback is queued
        // behind every message posted before it, its run shows those have run.
        auto done = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([done] { *done = true; });
        pumpUntil ([done] { return *done; });
    }
}
