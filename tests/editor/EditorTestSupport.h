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
}
