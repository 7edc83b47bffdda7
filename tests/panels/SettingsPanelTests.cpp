/*
 * Tests the settings panel against a real processor, placed where the editor puts it inside a
 * desktop window that paints the background image. Each test starts with no settings file and with
 * the defaults stored. It calls build() after store() so the panel reads those values when it is
 * constructed. The tests cover the layout, the opening values, and the level choice updating the
 * setting and the gain together. They also drive the dropdown with mouse and keys, check the
 * toggles and their effect on MIDI program changes, and check unknown ids and the settings file
 * written on destruction, plus a screenshot.
 */
#include "BinaryData.h"
#include "GlobalSettings.h"
#include "PluginProcessor.h"
#include "ZK417SettingsPanel.h"
#include "../support/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // The panel where the editor puts it: at (272, 92) over the face.
    struct SettingsPanelOnFace : public ::testing::Test
    {
        SettingsPanelOnFace()
        {
            // The face image is captured by value, so each repaint draws it at the window origin
            // and screenshots show the panel over it.
            window.painter = [face = juce::ImageCache::getFromMemory (BinaryData::background_png, BinaryData::background_pngSize)]
                             (juce::Graphics& g) { g.drawImageAt (face, 0, 0); };
            // Removing any leftover file lets the file test tell that the file came from this
            // test's panel.
            settingsFile().deleteFile();
            store (2, 1, 0);
        }

        void store (int level, int tips, int programChanges)
        {
            processor.globalSettings[0] = level;
            processor.globalSettings[1] = tips;
            processor.globalSettings[2] = programChanges;
            // The gain is derived from the level the same way the panel does it, so the processor
            // starts consistent even for out-of-range levels.
            processor.outputGain = GlobalSettings::outputGainForLevel (level);
        }

        void build()
        {
            panel = std::make_unique<ZK417SettingsPanel> (&processor);
            // Only the position is set; the panel keeps the size it gave itself in its
            // constructor.
            panel->setBounds (272, 92, panel->getWidth(), panel->getHeight());
            window.addAndMakeVisible (*panel);
        }

        // These accessors rely on the order of the panel's lists: one combo box, then the tips
        // toggle before the program-change toggle, which the first test checks.
        juce::ComboBox& level() { return *panel->getComboBoxes()[0]; }
        juce::ToggleButton& tips() { return *panel->getToggles()[0]; }
        juce::ToggleButton& programChanges() { return *panel->getToggles()[1]; }

        juce::File settingsFile() const { return juce::File (processor.settingsFolder + "Settings.xml"); }

        Zk417_ex9AudioProcessor processor;
        GuiTestSupport::DesktopHost window { 1024, 447 };
        std::unique_ptr<ZK417SettingsPanel> panel;
    };
}

TEST_F (SettingsPanelOnFace, OutputLevelListAndTwoTogglesSitInTheirRows)
{
    build();

    EXPECT_EQ (panel->getWidth(), 480);
    EXPECT_EQ (panel->getHeight(), 240);
    ASSERT_EQ (panel->getComboBoxes().size(), 1);
    ASSERT_EQ (panel->getToggles().size(), 2);
    ASSERT_EQ (panel->getLabels().size(), 1);

    EXPECT_EQ (level().getBounds(), juce::Rectangle<int> (140, 44, 200, 24));
    EXPECT_EQ (level().getComponentID(), "glb_olv");
    EXPECT_EQ (level().getName(), "glb_olv");
    EXPECT_FALSE (level().isTextEditable());

    // Item ids are one-based, so the item at index i has id i + 1 and stands for level setting i.
    const char* texts[] = { "-3 dB", "-1,5 dB", "0 dB", "+1,5 dB", "+3 dB" };
    ASSERT_EQ (level().getNumItems(), 5);

    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (level().getItemText (i), texts[i]);
        EXPECT_EQ (level().getItemId (i), i + 1);
    }

    auto* caption = panel->getLabels()[0];
    EXPECT_EQ (caption->getText(), "Output Level");
    EXPECT_EQ (caption->getName(), "glb_olv");
    EXPECT_EQ (caption->getAttachedComponent(), &level());
    EXPECT_TRUE (caption->isAttachedOnLeft());
    // The caption's right edge meets the combo box's left edge at x = 140.
    EXPECT_EQ (caption->getRight(), 140);
    EXPECT_FALSE (caption->isEditable());

    struct Toggle { juce::ToggleButton& button; const char* id; const char* text; int y; };
    for (const auto& t : { Toggle { tips(), "glb_stt", "Show Tool Tips", 82 },
                           Toggle { programChanges(), "glb_rpc", "Receive MIDI Program", 120 } })
    {
        EXPECT_EQ (t.button.getBounds(), juce::Rectangle<int> (140, t.y, 250, 24));
        EXPECT_EQ (t.button.getComponentID(), t.id);
        EXPECT_EQ (t.button.getName(), t.id);
        EXPECT_EQ (t.button.getButtonText(), t.text);
        EXPECT_TRUE (t.button.getClickingTogglesState());
    }
}

TEST_F (SettingsPanelOnFace, OpensWithTheStoredValues)
{
    struct Case { int level, tips, programChanges; int selectedId; };
    // For levels 0 to 4 the selected id is level + 1, for example level 4 selects id 5; 6 and -1
    // have no item, so the id is 0.
    const Case cases[] = {
        { 2, 1, 0, 3 },     // the defaults: "0 dB", tooltips on, program changes off
        { 4, 0, 1, 5 },
        { 0, 1, 1, 1 },
        { 6, 0, 0, 0 },     // a level out of range selects nothing
        { -1, 1, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.level);
        store (c.level, c.tips, c.programChanges);
        build();
        EXPECT_EQ (level().getSelectedId(), c.selectedId);
        EXPECT_EQ (tips().getToggleState(), c.tips != 0);
        EXPECT_EQ (programChanges().getToggleState(), c.programChanges != 0);
        // Each case destroys its panel before the next build, so only one panel at a time is
        // attached to the window.
        panel.reset();
    }
}

TEST_F (SettingsPanelOnFace, ChoosingALevelSetsTheSettingAndTheGainAtOnce)
{
    // Starting at an out-of-range level leaves nothing selected, so every case below is a real
    // change that triggers the notification; the last case returns to the default id 3.
    store (6, 1, 0);
    build();

    struct Case { int itemId; int setting; float gain; };
    const Case cases[] = {
        { 5, 4, 1.41421f }, { 1, 0, 0.70711f }, { 2, 1, 0.84090f }, { 4, 3, 1.18921f }, { 3, 2, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.itemId);
        level().setSelectedId (c.itemId, juce::sendNotificationSync);
        EXPECT_EQ (processor.globalSettings[0].load(), c.setting);
        EXPECT_NEAR (processor.outputGain.load(), c.gain, 1.0e-5f);
        // Exact equality shows the panel takes the gain from outputGainForLevel and not from a
        // separate table.
        EXPECT_EQ (processor.outputGain.load(), GlobalSettings::outputGainForLevel (c.setting));
    }

    // Changing the level leaves the two toggle settings at their stored values.
    EXPECT_EQ (processor.globalSettings[1].load(), 1);
    EXPECT_EQ (processor.globalSettings[2].load(), 0);
}

TEST_F (SettingsPanelOnFace, TheLevelListPicksWithTheMouseAndKeys)
{
    build();
    GuiTestSupport::Mouse mouse (window);
    // The click opens the dropdown as a modal component, which pumpUntil waits for before the keys
    // are sent to it.
    mouse.click (level());

    ASSERT_TRUE (GuiTestSupport::pumpUntil ([] { return GuiTestSupport::frontModal() != nullptr; }));
    auto* list = GuiTestSupport::frontModal();
    GuiTestSupport::saveScreenshot (list->createComponentSnapshot (list->getLocalBounds()), "settings-panel-level-list.png");

    // The list opens on the current level; the next one down is +1,5 dB.
    list->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    // From the default id 3 ("0 dB"), down moves to id 4 and return picks it, giving setting 3.
    list->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

    EXPECT_TRUE (GuiTestSupport::pumpUntil ([this] { return processor.globalSettings[0].load() == 3; }));
    EXPECT_NEAR (processor.outputGain.load(), 1.18921f, 1.0e-5f);
    EXPECT_EQ (level().getText(), "+1,5 dB");
}

TEST_F (SettingsPanelOnFace, TogglesSetTheirSettingsAndProgramChangesFollow)
{
    build();
    GuiTestSupport::Mouse mouse (window);

    // Both toggles start from the defaults, tips on and program changes off, so each click flips
    // its setting while the level and the gain stay at level 2.
    mouse.click (tips());
    EXPECT_EQ (processor.globalSettings[1].load(), 0);
    mouse.click (programChanges());
    EXPECT_EQ (processor.globalSettings[2].load(), 1);
    EXPECT_EQ (processor.globalSettings[0].load(), 2);
    EXPECT_EQ (processor.outputGain.load(), 1.0f);

    // The MIDI input obeys program changes from now on.
    processor.handleMidiInput (juce::MidiMessage::programChange (1, 5));
    EXPECT_EQ (processor.getCurrentProgram(), 5);

    mouse.click (programChanges());
    EXPECT_EQ (processor.globalSettings[2].load(), 0);
    processor.handleMidiInput (juce::MidiMessage::programChange (1, 9));
    // With program changes off again, program 9 is ignored and the current program stays at 5.
    EXPECT_EQ (processor.getCurrentProgram(), 5);

    // A right click is a click like any other for these toggles.
    mouse.click (tips(), juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (processor.globalSettings[1].load(), 1);
}

TEST_F (SettingsPanelOnFace, AnUnknownIdOnlyRecomputesTheGain)
{
    store (4, 1, 0);
    // Level 4 and a gain of 0.25 are deliberately inconsistent, so a recomputed gain is easy to
    // tell apart.
    processor.outputGain = 0.25f;
    build();

    panel->setSettingById ("glb_xxx", 1.0);
    panel->setSettingById ("GLB_STT", 0.0);     // ids are case-sensitive

    EXPECT_EQ (processor.globalSettings[0].load(), 4);
    EXPECT_EQ (processor.globalSettings[1].load(), 1);
    EXPECT_EQ (processor.globalSettings[2].load(), 0);
    // 1.41421 is the gain for level 4 from the level test, so the gain was recomputed even though
    // neither id matched a setting.
    EXPECT_NEAR (processor.outputGain.load(), 1.41421f, 1.0e-5f);
}

TEST_F (SettingsPanelOnFace, TheFileIsWrittenWhenThePanelGoesNotWhenItHides)
{
    build();
    // Level id 1 means setting 0, and with tips off and program changes at the default 0, every
    // stored value is 0.
    level().setSelectedId (1, juce::sendNotificationSync);
    tips().setToggleState (false, juce::sendNotificationSync);
    panel->setVisible (false);
    // Running the message loop gives any deferred save triggered by hiding time to happen before
    // the check.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_FALSE (settingsFile().exists());

    panel.reset();
    ASSERT_TRUE (settingsFile().existsAsFile());

    const auto xml = juce::XmlDocument::parse (settingsFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("ZK417SETTINGS"));
    ASSERT_EQ (xml->getNumChildElements(), 3);

    // The children follow the panel's control order: level, tips, then program changes.
    const std::pair<const char*, int> expected[] = { { "glb_olv", 0 }, { "glb_stt", 0 }, { "glb_rpc", 0 } };

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (xml->getChildElement (i)->getStringAttribute ("ID"), expected[i].first);
        EXPECT_EQ (xml->getChildElement (i)->getIntAttribute ("Value"), expected[i].second);
    }
}

TEST_F (SettingsPanelOnFace, Screenshot)
{
    build();
    const auto shot = window.createComponentSnapshot (window.getLocalBounds());
    GuiTestSupport::saveScreenshot (shot, "settings-panel.png");

    // Grey title bar and frame around a dark, slightly translucent body.
    EXPECT_EQ (shot.getPixelAt (272 + 10, 92 + 2), juce::Colour (0xffc0c0c0));
    EXPECT_EQ (shot.getPixelAt (272 + 1, 92 + 120), juce::Colour (0xffc0c0c0));
}
