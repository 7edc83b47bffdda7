/*
 * Drives the plug-in editor with simulated mouse clicks and checks its edit and settings panels,
 * the saving of settings, the tooltip setting and the about screen. Each test takes the editor
 * from the EditorTest fixture, clicks its buttons and, where a panel fades, pumps the message loop
 * until it settles before checking. The settings test moves the settings folder aside or cuts
 * writes short to make saving fail. It puts the folder back before its checks so that later cases
 * and the final close can write again.
 */
#include "EditorTestSupport.h"
#include "GlobalSettings.h"

#include <optional>

using EditorTestSupport::EditorTest;
using GuiTestSupport::ModalScript;
using Editor = Zk417_ex9AudioProcessorEditor;

namespace
{
    // A panel counts as fully shown only once its alpha has reached 1; right after the click it is
    // already visible but still fading, as the edit-button test checks.
    bool isFullyShown (juce::Component& panel)
    {
        return panel.isVisible() && panel.getAlpha() == 1.0f;
    }
}

TEST_F (EditorTest, TheEditButtonFadesItsPanelInAndOutAndLeavesTheSettingsPanelAlone)
{
    auto& e = getEditor();
    auto& edit = *e.editPanel;
    auto& settings = *e.settingsPanel;

    mouse.click (e.buttons[Editor::settingsButton]);
    EXPECT_TRUE (settings.isVisible());
    EXPECT_TRUE (GuiTestSupport::pumpUntil ([&] { return isFullyShown (settings); }));

    mouse.click (e.buttons[Editor::editButton]);
    EXPECT_TRUE (edit.isVisible());
    EXPECT_LT (edit.getAlpha(), 1.0f) << "fading in";
    EXPECT_TRUE (GuiTestSupport::pumpUntil ([&] { return isFullyShown (edit); }));

    // The panel opened later lies on top.
    EXPECT_GT (e.getIndexOfChildComponent (&edit), e.getIndexOfChildComponent (&settings));

    GuiTestSupport::saveScreenshot (window.createComponentSnapshot (window.getLocalBounds()), "editor-panels.png");

    mouse.click (e.buttons[Editor::editButton]);
    // The panel itself hides on the second click and only a copy of it fades out, so visibility
    // drops at once without pumping.
    EXPECT_FALSE (edit.isVisible()) << "hidden at once while a copy fades out";
    EXPECT_TRUE (settings.isVisible());

    mouse.click (e.buttons[Editor::settingsButton]);
    EXPECT_FALSE (settings.isVisible());
}

TEST_F (EditorTest, TheEditPanelFollowsTheParametersOnlyWhileItIsUp)
{
    // Rebuilds the editor with its timer stopped, so the slider can only change when this test
    // calls timerCallback itself.
    holdTimer();
    auto& e = getEditor();
    const auto hiss = Zk417_ex9AudioProcessor::findParameterIndex ("hiss_lev");
    juce::Slider* slider = nullptr;

    for (auto* s : e.editPanel->getSliders())
        if (s->getComponentID() == "hiss_lev")
            slider = s;

    ASSERT_NE (slider, nullptr);

    ProgramTestSupport::setLiveValue (*processor, hiss, 100);
    e.timerCallback();
    // The edit panel starts hidden, so this tick must leave the slider at its old value.
    EXPECT_NE (slider->getValue(), 100.0) << "hidden: not refreshed";

    e.editPanel->setVisible (true);
    e.timerCallback();
    EXPECT_EQ (slider->getValue(), 100.0);
}

// The settings were written only when the editor closed, where no message can
// show: a folder that could not be written lost them without a word.
TEST_F (EditorTest, ClosingTheSettingsPanelAfterAChangeSavesItOrSaysWhereItCouldNot)
{
    auto& e = getEditor();
    auto& settings = *e.settingsPanel;
    const auto settingsFile = juce::File (processor->settingsFolder).getChildFile ("Settings.xml");
    const auto folder = settingsFile.getParentDirectory();
    const auto movedAway = folder.getSiblingFile ("moved away");

    const auto storedLevel = [&]
    {
        const auto xml = juce::XmlDocument::parse (settingsFile);
        const auto* level = xml != nullptr ? xml->getChildByAttribute ("ID", "glb_olv") : nullptr;
        return level != nullptr ? level->getIntAttribute ("Value", -1) : -1;
    };

    // Cases run in order on one editor. The no-change case keeps level 4 from the case before it,
    // and also cuts writes short to show that nothing is written and no dialog appears. The last
    // two cases leave 0 and then 1 unsaved.
    const struct { const char* what; int level; bool change, fullDisk, noFolder; } cases[] = {
        { "a change", 4, true, false, false },
        { "no change", 4, false, true, false },
        { "a change on a full disk", 0, true, true, false },
        { "a change with a file where the folder was", 1, true, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        mouse.click (e.buttons[Editor::settingsButton]);
        ASSERT_TRUE (GuiTestSupport::pumpUntil ([&] { return isFullyShown (settings); }));

        // A synchronous notification updates the processor's setting before the closing click, so
        // the close sees a change to write.
        if (c.change)
            settings.getComboBoxes()[0]->setSelectedItemIndex (c.level, juce::sendNotificationSync);

        if (c.noFolder)
        {
            // The folder is moved aside and a plain file put at its path, so Settings.xml cannot
            // be written inside it.
            ASSERT_TRUE (folder.moveFileTo (movedAway));
            ASSERT_TRUE (folder.replaceWithText ("not a folder"));
        }

        {
            // The short-write guard lives only in this block, so only the closing click meets the
            // failing writes, and the reads after it see the disk normally.
            std::optional<ScratchSettings::ShortWrites> fullDisk;

            if (c.fullDisk)
                fullDisk.emplace (10);

            mouse.click (e.buttons[Editor::settingsButton]);
        }

        // The folder is restored before the checks, so storedLevel reads the real file and the
        // next case can write there.
        if (c.noFolder)
        {
            folder.deleteFile();
            movedAway.moveFileTo (folder);
        }

        EXPECT_FALSE (settings.isVisible());
        EXPECT_EQ (processor->globalSettings[outputLevelSetting].load(), c.level);
        const bool saved = ! c.fullDisk && ! c.noFolder;

        if (saved)
        {
            EXPECT_EQ (storedLevel(), c.level);
            EXPECT_FALSE (e.innerDialog->isVisible());
        }
        else if (! c.change)
        {
            EXPECT_FALSE (e.innerDialog->isVisible()) << "nothing to write";
        }
        else
        {
            // After a failed save the file still holds the previous level, for example 4 when the
            // full-disk case tries to store 0.
            EXPECT_NE (storedLevel(), c.level);
            EXPECT_TRUE (dialogShows ("Settings not saved.")) << e.innerDialog->lblTitle->getText();
            EXPECT_EQ (e.innerDialog->lblMessage->getText(),
                       "The settings could not be saved to the file\n" + settingsFile.getFullPathName()
                           + "\nThey are kept only until you close the plug-in.");
            // The message only informs the user, so OK is its one button.
            EXPECT_FALSE (e.innerDialog->cancelButton->isVisible());
            clickDialogButton ("OK");
        }
    }

    // A change that could not be written is written at the next close.
    mouse.click (e.buttons[Editor::settingsButton]);
    ASSERT_TRUE (GuiTestSupport::pumpUntil ([&] { return isFullyShown (settings); }));
    mouse.click (e.buttons[Editor::settingsButton]);
    // The last case left level 1 unsaved; closing the panel again with the folder back writes it,
    // even though nothing changed in between.
    EXPECT_EQ (storedLevel(), 1);
    EXPECT_FALSE (e.innerDialog->isVisible());
}

TEST_F (EditorTest, ClosingTheSettingsPanelAppliesTheTooltipSetting)
{
    auto& e = getEditor();
    ASSERT_TRUE (e.tooltipWindow->showTips);

    mouse.click (e.buttons[Editor::settingsButton]);
    juce::ToggleButton* tips = nullptr;

    for (auto* toggle : e.settingsPanel->getToggles())
        if (toggle->getComponentID() == "glb_stt")
            tips = toggle;

    ASSERT_NE (tips, nullptr);
    mouse.click (*tips);
    // The setting changes at once, but the tooltip window takes it only when the panel closes.
    EXPECT_EQ (processor->globalSettings[showToolTipsSetting].load(), 0);
    EXPECT_TRUE (e.tooltipWindow->showTips) << "only when the panel closes";

    mouse.click (e.buttons[Editor::settingsButton]);
    EXPECT_FALSE (e.tooltipWindow->showTips);

    // A new editor starts from the setting; closing one writes the settings file.
    const juce::File settingsFile (processor->settingsFolder + "Settings.xml");
    // The file is deleted first so that its presence afterwards proves that destroying the editor
    // wrote it.
    settingsFile.deleteFile();
    window.removeChildComponent (editor.get());
    editor = nullptr;
    EXPECT_TRUE (settingsFile.existsAsFile());

    editor.reset (dynamic_cast<Editor*> (processor->createEditor()));
    EXPECT_FALSE (editor->tooltipWindow->showTips);
}

TEST_F (EditorTest, TheAboutScreenOpensFromItsTwoHotSpotsOnly)
{
    auto& e = getEditor();
    auto& about = *e.aboutScreen;

    // Each point is in editor coordinates, paired with whether pressing there opens the about
    // screen. The points sit on and just past the edges of two hot spots: x 110 opens but 109 does
    // not, and x 914 opens but 915 does not.
    const std::pair<juce::Point<int>, bool> presses[] = {
        { { 110, 50 }, true }, { { 304, 104 }, true }, { { 109, 50 }, false }, { { 305, 60 }, false },
        { { 200, 105 }, false }, { { 835, 325 }, true }, { { 914, 349 }, true }, { { 915, 330 }, false },
        { { 840, 350 }, false }, { { 500, 400 }, false },
    };

    for (const auto& [where, opens] : presses)
    {
        // Without this check a child component covering the point could swallow the press, and a
        // miss would say nothing about the hot spot.
        ASSERT_EQ (e.getComponentAt (where), &e) << "the face itself is pressed at " << where.toString();

        mouse.press (e, where, juce::ModifierKeys::leftButtonModifier);
        mouse.release (e, where);
        EXPECT_EQ (about.isVisible(), opens) << where.toString();

        if (about.isVisible())
        {
            EXPECT_EQ (e.getChildren().getLast(), &about) << "brought to the front";
            mouse.click (about);
            EXPECT_FALSE (about.isVisible()) << "a click hides it";
        }
    }
}

TEST_F (EditorTest, TheHelpMenusAboutItemShowsTheAboutScreen)
{
    auto& e = getEditor();
    ModalScript script;
    // The step is queued before the click because the help menu runs modally; the script picks
    // About while the menu is open.
    script.then (GuiTestSupport::pickMenuItem ("About"));
    mouse.click (e.buttons[Editor::helpButton]);

    EXPECT_TRUE (script.isFinished());
    EXPECT_TRUE (e.aboutScreen->isVisible());
    EXPECT_TRUE (e.aboutScreen->getVersionLabel().getText().startsWith ("Version: 1.0.1 - build date: "));
    // Showing the about screen must open no link; the fixture's openUrl hook collects any into
    // openedUrls.
    EXPECT_TRUE (openedUrls.isEmpty());
}
