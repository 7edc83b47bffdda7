#include "EditorTestSupport.h"

namespace editortest
{
    namespace
    {
        constexpr int scriptTickMs = 20;

        template <typename Type>
        Type* findChild (juce::Component& parent, std::function<bool (Type&)> matches = {})
        {
            for (auto* child : parent.getChildren())
            {
                if (auto* typed = dynamic_cast<Type*> (child))
                    if (! matches || matches (*typed))
                        return typed;

                if (auto* found = findChild<Type> (*child, matches))
                    return found;
            }

            return nullptr;
        }

        juce::FileChooserDialogBox* findFileDialog()
        {
            auto& desktop = juce::Desktop::getInstance();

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
            shown->proposed = browser.isSaveMode() ? browser.getSelectedFile (0) : browser.getRoot();
            shown->native = false;
        }

        juce::TextButton* findButton (juce::Component& parent, const juce::String& text)
        {
            return findChild<juce::TextButton> (parent, [&text] (juce::TextButton& b) { return b.getButtonText() == text; });
        }
    }

    //==============================================================================
    ModalScript& ModalScript::then (Step step)
    {
        steps.push_back (std::move (step));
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

        steps.push_front (std::move (step));

        if (juce::Time::getMillisecondCounter() - waitingSince > patienceMs)
        {
            ADD_FAILURE() << "a scripted step found nothing to answer; " << steps.size() << " steps left";
            steps.clear();
            juce::PopupMenu::dismissAllActiveMenus();
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        }
    }

    //==============================================================================
    juce::Component* findOpenMenu()
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
        {
            auto* window = desktop.getComponent (i);

            if (window->isShowing())
                if (auto* handler = window->getAccessibilityHandler())
                    if (handler->getRole() == juce::AccessibilityRole::popupMenu)
                        return window;
        }

        return nullptr;
    }

    std::vector<ShownItem> getShownItems (juce::Component& menu)
    {
        std::vector<ShownItem> items;

        for (auto* child : menu.getChildren())
            if (auto* handler = child->getAccessibilityHandler())
                if (handler->getRole() == juce::AccessibilityRole::menuItem
                     && handler->getActions().contains (juce::AccessibilityActionType::press))
                    items.push_back ({ handler->getTitle(), handler->getCurrentState().isChecked() });

        return items;
    }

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

            auto* browser = findChild<juce::FileBrowserComponent> (*box);

            if (browser == nullptr)
                return false;

            describe (*box, *browser, shown);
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

            if (auto* browser = findChild<juce::FileBrowserComponent> (*box))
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
        auto done = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([done] { *done = true; });
        guitest::pumpUntil ([done] { return *done; });
    }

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
        editor->openUrl = [this] (const juce::URL& url) { openedUrls.add (url.toString (true)); };
        window.addAndMakeVisible (*editor);
        window.takeFocus();
    }

    EditorTest::~EditorTest()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        editor = nullptr;
        guitest::pump (20);
    }

    void EditorTest::holdTimer()
    {
        editor = nullptr;
        editor.reset (dynamic_cast<Zk417_ex9AudioProcessorEditor*> (processor->createEditor()));
        editor->stopTimer();
        editor->openUrl = [this] (const juce::URL& url) { openedUrls.add (url.toString (true)); };
        window.addAndMakeVisible (*editor);
    }

    void EditorTest::clickDialogButton (const juce::String& text)
    {
        auto& dialog = *editor->innerDialog;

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
        const RecordGuard::Lock records (processor->recordGuard);
        return ProgramTestSupport::nameOf (processor->bank[number]);
    }

    ProgramTestSupport::Values EditorTest::storedValues (int number)
    {
        ProgramTestSupport::Values values {};
        const RecordGuard::Lock records (processor->recordGuard);

        for (int i = 0; i < numParameters; ++i)
            values[(size_t) i] = processor->bank[number].slots[i].value;

        return values;
    }
}
