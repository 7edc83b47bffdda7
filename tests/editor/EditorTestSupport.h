#pragma once

#include "BinaryData.h"
#include "EditorControls.h"
#include "PluginEditor.h"
#include "../support/GuiTestSupport.h"
#include "../support/ModalScript.h"
#include "../support/ProgramTestSupport.h"
#include "../support/ScratchSettings.h"

#include <gtest/gtest.h>

#include <memory>

// The editor's tests' fixture: the real editor of a real processor in a
// window on the virtual display.
namespace EditorTestSupport
{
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
        GuiTestSupport::DesktopHost window { editorWidth, editorHeight };
        std::unique_ptr<Zk417_ex9AudioProcessorEditor> editor;
        GuiTestSupport::Mouse mouse { window };
        juce::StringArray openedUrls;
        ProgramTestSupport::ScratchFolder scratch;
    };

    //==============================================================================
    // Picks an item of the open menu with a click through the display, as a
    // user's hand does: then the menu's window takes the keyboard from the
    // editor's, which gets it back afterwards. JUCE's menu takes a click only
    // once it has been open a moment with the pointer over the item.
    GuiTestSupport::ModalScript::Step clickMenuItemOnDisplay (const juce::String& text);

    // Closes any menu that opens, and notes that one did.
    class MenuWatch : private juce::Timer
    {
    public:
        MenuWatch() { startTimer (10); }
        ~MenuWatch() override { stopTimer(); }

        bool opened = false;

    private:
        void timerCallback() override;
    };
}
