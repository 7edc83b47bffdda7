#pragma once

#include "MenuReader.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>
#include <functional>
#include <vector>

// Plays the user's part while the code under test runs a modal loop: menus,
// file dialogs and message boxes are answered by scripted steps.
namespace GuiTestSupport
{
    //==============================================================================
    // Steps run one after the other from a timer, which keeps firing inside
    // the modal loops of the code under test. A step returns false while what
    // it answers is not on screen yet, and is tried again on the next tick.
    class ModalScript : private juce::Timer
    {
    public:
        using Step = std::function<bool()>;

        ModalScript() = default;
        explicit ModalScript (std::vector<Step> steps);
        ~ModalScript() override { stopTimer(); }

        ModalScript& then (Step step);
        bool isFinished() const { return steps.empty(); }

        // Whether a step waited in vain (the test has failed then).
        bool timedOut() const { return gaveUp; }

    private:
        void timerCallback() override;

        // A step that finds nothing to answer for this long fails the test and
        // closes every modal loop, so that a test never hangs.
        static constexpr juce::uint32 patienceMs = 10000;

        std::deque<Step> steps;
        juce::uint32 waitingSince = 0;
        bool gaveUp = false;
    };

    //==============================================================================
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
}
