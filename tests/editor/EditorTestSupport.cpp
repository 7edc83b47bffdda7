/*
 * Sets up each editor test: a factory bank, a processor and its editor inside the test window,
 * with link openings collected in openedUrls instead of being launched. Helpers rebuild the editor
 * with its timer held, press dialog buttons by their text and read stored programs through
 * ProgramRecordsProbe. clickMenuItemOnDisplay and MenuWatch act on real popup menus over several
 * turns of the message loop, because those menus open modally.
 */
#include "EditorTestSupport.h"
#include "../support/DisplayUser.h"

namespace EditorTestSupport
{
    //==============================================================================
    EditorTest::EditorTest()
    {
        ProgramTestSupport::startFromFactoryBank();

        // Today's stamp in place: the processor starts no update check of its own.
        const auto stamp = ScratchSettings::file ("tmp.bin");
        stamp.create();
        stamp.replaceWithText (UpdateCheck::getTodayText());

        processor = std::make_unique<Zk417_ex9AudioProcessor>();

        editor.reset (dynamic_cast<Zk417_ex9AudioProcessorEditor*> (processor->createEditor()));
        // Links are recorded rather than opened, so tests can check which ones a click would open.
        editor->openUrl = [this] (const juce::URL& url) { openedUrls.add (url.toString (true)); };
        window.addAndMakeVisible (*editor);
        window.takeFocus();
    }

    EditorTest::~EditorTest()
    {
        // Open menus are dismissed and the editor is destroyed before the message loop is pumped,
        // so its final messages are handled while the processor still exists.
        juce::PopupMenu::dismissAllActiveMenus();
        editor = nullptr;
        GuiTestSupport::pump (20);
    }

    void EditorTest::holdTimer()
    {
        editor = nullptr;
        editor.reset (dynamic_cast<Zk417_ex9AudioProcessorEditor*> (processor->createEditor()));
        // With the timer stopped, panels refresh only when a test calls timerCallback. Unlike the
        // constructor, this does not take focus.
        editor->stopTimer();
        editor->openUrl = [this] (const juce::URL& url) { openedUrls.add (url.toString (true)); };
        window.addAndMakeVisible (*editor);
    }

    void EditorTest::clickDialogButton (const juce::String& text)
    {
        auto& dialog = *editor->innerDialog;

        // Only OK and Cancel are searched, and hidden buttons are skipped; when neither matches, a
        // failure is recorded and nothing is clicked.
        for (auto* button : { dialog.okButton.get(), dialog.cancelButton.get() })
        {
            if (button->isVisible() && button->getButtonText() == text)
            {
                mouse.click (*button);
                return;
            }
        }

        ADD_FAILURE() << "the dialog shows no button " << text;
    }

    bool EditorTest::dialogShows (const juce::String& title) const
    {
        return editor->innerDialog->isVisible() && editor->innerDialog->lblTitle->getText() == title;
    }

    juce::String EditorTest::storedName (int number)
    {
        return ProgramTestSupport::nameOf (ProgramRecordsProbe (*processor).bank[number]);
    }

    ProgramTestSupport::Values EditorTest::storedValues (int number)
    {
        ProgramTestSupport::Values values {};
        const ProgramRecordsProbe records (*processor);

        for (int i = 0; i < numParameters; ++i)
            values[(size_t) i] = records.bank[number].slots[i].value;

        return values;
    }

    //==============================================================================
    GuiTestSupport::ModalScript::Step clickMenuItemOnDisplay (const juce::String& text)
    {
        // The time is shared between copies of the step; 0 means the pointer has not yet been
        // moved to the item.
        auto pointedAt = std::make_shared<juce::uint32> (0);

        // The step returns false to be called again and true when it is done. The first call moves
        // the pointer and notes the time, later calls wait until 300 ms have passed, and only then
        // does it click.
        return [text, pointedAt]
        {
            auto* menu = GuiTestSupport::findOpenMenu();

            if (menu == nullptr)
                return false;

            for (auto* child : menu->getChildren())
            {
                auto* handler = child->getAccessibilityHandler();

                if (handler == nullptr || handler->getRole() != juce::AccessibilityRole::menuItem || handler->getTitle() != text)
                    continue;

                const auto centre = child->getScreenBounds().getCentre();

                if (*pointedAt == 0)
                {
                    DisplayUser::moveTo (centre.x, centre.y);
                    *pointedAt = juce::Time::getMillisecondCounter();
                    return false;
                }

                if (juce::Time::getMillisecondCounter() - *pointedAt < 300)
                    return false;

                DisplayUser::click (centre.x, centre.y);
                return true;
            }

            // With no such item, the menu is dismissed so the modal loop ends, and the step
            // reports done so the script does not wait for ever.
            ADD_FAILURE() << "the menu has no item " << text;
            juce::PopupMenu::dismissAllActiveMenus();
            return true;
        };
    }

    // Records that a menu opened and closes it at once, so a modal menu cannot block the test.
    void MenuWatch::timerCallback()
    {
        if (GuiTestSupport::findOpenMenu() != nullptr)
        {
            opened = true;
            juce::PopupMenu::dismissAllActiveMenus();
        }
    }
}
