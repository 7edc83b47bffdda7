#pragma once

#include "BinaryData.h"
#include "EditorControls.h"
#include "PluginEditor.h"
#include "../support/ProgramTestSupport.h"
#include "../support/ScratchSettings.h"
#include "../support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>

// Helpers for the editor's tests: the real editor of a real processor in a
// window on the virtual display, and a script that answers the menus and
// dialogs that the editor runs in modal loops of their own.
namespace editortest
{
    //==============================================================================
    // Steps run one after the other from a timer, which keeps firing inside
    // the editor's modal loops. A step returns false while what it answers
    // is not on screen yet, and is tried again on the next tick.
    class ModalScript : private juce::Timer
    {
    public:
        using Step = std::function<bool()>;

        ModalScript() = default;
        ~ModalScript() override { stopTimer(); }

        ModalScript& then (Step step);
        bool isFinished() const { return steps.empty(); }

    private:
        void timerCallback() override;

        // A step that finds nothing to answer for this long fails the test and
        // closes every modal loop, so that a test never hangs.
        static constexpr juce::uint32 patienceMs = 10000;

        std::deque<Step> steps;
        juce::uint32 waitingSince = 0;
    };

    //==============================================================================
    // The popup menu on screen, or null.
    juce::Component* findOpenMenu();

    // What a shown popup menu offers, item by item (headers and separators left out).
    struct ShownItem
    {
        juce::String text;
        bool ticked;
    };

    std::vector<ShownItem> getShownItems (juce::Component& menu);

    // Picks the item with this text in the open menu, as a user would.
    ModalScript::Step pickMenuItem (const juce::String& text, std::vector<ShownItem>* shown = nullptr);

    // Closes the open menu without a choice.
    ModalScript::Step dismissMenu();

    //==============================================================================
    // What the file dialog showed when it opened.
    struct ShownFileDialog
    {
        juce::String title;
        juce::File proposed;   // the folder, or the file a save dialog proposes
        bool saving = false;
        bool native = true;
    };

    // In JUCE's file browser: types the file's name in the file's folder and
    // presses Open or Save.
    ModalScript::Step chooseFile (const juce::File& file, ShownFileDialog* shown = nullptr);

    // Presses the file browser's Cancel button.
    ModalScript::Step cancelFileDialog (ShownFileDialog* shown = nullptr);

    // Answers the file browser's question before it replaces a file; the
    // question's text goes to message when given.
    ModalScript::Step answerOverwrite (bool overwrite, juce::String* message = nullptr);

    // Lets the messages already posted run (a dialog's callback, for one).
    void runPostedMessages();

    //==============================================================================
    // A fresh processor starting from the factory bank, its editor built by
    // createEditor in a window of the editor's size, and links recorded
    // instead of opened.
    class EditorTest : public ::testing::Test
    {
    public:
        EditorTest();
        ~EditorTest() override;

        Zk417_ex9AudioProcessorEditor& getEditor() { return *editor; }

        // A new editor whose timer is stopped as soon as it is built, so that
        // a test counts and makes every call of timerCallback itself.
        void holdTimer();

        // The dialog's visible button with this text.
        void clickDialogButton (const juce::String& text);
        bool dialogShows (const juce::String& title) const;

        juce::String storedName (int number);
        ProgramTestSupport::Values storedValues (int number);

        std::unique_ptr<Zk417_ex9AudioProcessor> processor;
        guitest::DesktopHost window { editorWidth, editorHeight };
        std::unique_ptr<Zk417_ex9AudioProcessorEditor> editor;
        guitest::Mouse mouse { window };
        juce::StringArray openedUrls;
        ProgramTestSupport::ScratchFolder scratch;
    };
}
