/*
 * Tests for EditPanel, the grid of sliders and rocker switches that edits the processor's
 * parameters, placed at (0, 92) in a desktop host window painted with the background image. Each
 * test presets any parameters it needs and only then calls build(), because the controls take
 * their starting values when the panel is constructed. build() also replaces the context menu's
 * showMenu prompt, so a menu that would open records its first row and returns 0 instead. HostEar
 * listeners count what reaches the host, and the tests check layout, starting values, mouse
 * handling, refresh and setParameterById against those counts and the parameters.
 */
#include "BinaryData.h"
#include "CContextMenu.h"
#include "EditPanel.h"
#include "ParameterHelpText.h"
#include "ParameterIndex.h"
#include "PluginProcessor.h"
#include "../support/GuiTestSupport.h"
#include "../support/MenuReader.h"

#include <gtest/gtest.h>

#include <map>

namespace P = ParameterIndex;

namespace
{
    // Counts what a host would hear from one parameter.
    struct HostEar : public juce::AudioProcessorParameter::Listener
    {
        // Each notification bumps the count and keeps the newest normalised value, so tests can
        // compare counts taken before and after an action.
        void parameterValueChanged (int, float newValue) override
        {
            ++changes;
            lastValue = newValue;
        }

        // Tests that drive the panel expect this to stay at zero, because panel edits are not
        // wrapped in begin and end gestures.
        void parameterGestureChanged (int, bool) override { ++gestures; }

        int changes = 0;
        int gestures = 0;
        // Normalised parameter values lie in 0..1, so -1 shows that no change has arrived yet.
        float lastValue = -1.0f;
    };

    // The panel where the editor puts it: at (0, 92) over the face.
    struct EditPanelOnFace : public ::testing::Test
    {
        EditPanelOnFace()
        {
            // The face image is drawn at the window origin, so snapshots and pixel checks show the
            // panel over the face as the editor shows it.
            window.painter = [face = juce::ImageCache::getFromMemory (BinaryData::background_png, BinaryData::background_pngSize)]
                             (juce::Graphics& g) { g.drawImageAt (face, 0, 0); };
        }

        void build()
        {
            // The panel reads the parameter values here, which is why tests set parameters before
            // calling build().
            panel = std::make_unique<EditPanel> (&processor);
            // Only the position changes: the panel keeps the size it gave itself, and the top edge
            // moves to y = 92.
            panel->setBounds (0, 92, panel->getWidth(), panel->getHeight());
            window.addAndMakeVisible (*panel);

            // Instead of a real popup, the first row's text (the parameter's display name, such as
            // "501 Chorus") is recorded, and 0 is returned as if the menu had been dismissed.
            panel->getContextMenu().prompts.showMenu = [this] (juce::PopupMenu& menu)
            {
                shownMenus.push_back (GuiTestSupport::rowsOf (menu).front().text);
                return 0;
            };
        }

        // Finds a slider by its component ID. It throws rather than returning null, so a missing
        // control fails the test cleanly.
        juce::Slider& slider (const juce::String& id)
        {
            for (auto* s : panel->getSliders())
                if (s->getComponentID() == id)
                    return *s;

            throw std::runtime_error ("no slider " + id.toStdString());
        }

        // Same lookup as slider(), run over the panel's rocker switches.
        VRdRockerSwitch& rocker (const juce::String& id)
        {
            for (auto* s : panel->getSwitches())
                if (s->getComponentID() == id)
                    return *s;

            throw std::runtime_error ("no switch " + id.toStdString());
        }

        // Unlike the control lookups, this returns nullptr so tests can assert on it. Headers are
        // found by group id and captions by "lbl" plus the parameter id.
        juce::Label* label (const juce::String& name)
        {
            for (auto* l : panel->getLabels())
                if (l->getName() == name)
                    return l;

            return nullptr;
        }

        // Asks the DSP engine, borrowed through the engine slot, for the display text of the
        // parameter's current normalised value. The text goes into a zero-filled 128-byte buffer.
        juce::String engineText (int index)
        {
            char text[128] = {};
            auto dsp = processor.getEngineSlot().use();
            dsp->getParameterText (index, processor.parameters[(size_t) index]->getValue(), text);
            return text;
        }

        Zk417_ex9AudioProcessor processor;
        // 1024 by 447 pixels, which is room for the 1020-wide panel beside the face.
        GuiTestSupport::DesktopHost window { 1024, 447 };
        std::unique_ptr<EditPanel> panel;
        std::vector<juce::String> shownMenus;
    };

    // One expected grid cell: the column and row it sits in, and whether it is a header, a slider
    // or a rocker.
    struct Cell
    {
        const char* id;      // parameter id, or group id for a header
        int column, row;
        enum Kind { header, slider, rocker } kind;
        const char* text;    // header title or display name
    };

    // 31 cells, listed column by column: 5 headers, 23 sliders and 3 rockers, which are the counts
    // the grid test checks.
    const Cell expectedCells[] = {
        { "edit_circ",  0, 0,  Cell::header, "THE CIRCUIT" },
        { "hiss_lev",   0, 1,  Cell::slider, "Hiss Level" },
        { "hum_lev",    0, 2,  Cell::slider, "Hum Level" },
        { "hum_freq",   0, 3,  Cell::rocker, "Power 50/60 Hz" },
        { "circ_wear",  0, 4,  Cell::slider, "Circuit Wear" },
        { "motor_flut", 0, 5,  Cell::slider, "Motor Flutter" },
        { "motor_lag",  0, 6,  Cell::slider, "Motor Lag" },
        { "edit_tape",  0, 7,  Cell::header, "THE TAPE" },
        { "tape_len",   0, 8,  Cell::slider, "Tape Length" },
        { "tape_qual",  0, 9,  Cell::slider, "Tape Quality" },
        { "tape_jun",   0, 10, Cell::slider, "Tape Junction" },
        { "edit_head",  1, 0,  Cell::header, "THE HEADS" },
        { "eh_qual",    1, 1,  Cell::slider, "Erase Head Quality" },
        { "eh_azim",    1, 2,  Cell::slider, "Erase Head Azimuth" },
        { "wh_qual",    1, 3,  Cell::slider, "Write Head Quality" },
        { "wh_azim",    1, 4,  Cell::slider, "Write Head Azimuth" },
        { "h1_qual",    1, 5,  Cell::slider, "Head 1 Quality" },
        { "h1_azim",    1, 6,  Cell::slider, "Head 1 Azimuth" },
        { "h2_qual",    1, 7,  Cell::slider, "Head 2 Quality" },
        { "h2_azim",    1, 8,  Cell::slider, "Head 2 Azimuth" },
        { "h3_qual",    1, 9,  Cell::slider, "Head 3 Quality" },
        { "h3_azim",    1, 10, Cell::slider, "Head 3 Azimuth" },
        { "edit_plus",  2, 0,  Cell::header, "BEYOND THE SPACE" },
        { "501_chor",   2, 1,  Cell::rocker, "501 Chorus" },
        { "501_chin",   2, 2,  Cell::slider, "501 Chorus Intensity" },
        { "501_sos",    2, 3,  Cell::rocker, "501 S on S (Head 4)" },
        { "501_ssl",    2, 4,  Cell::slider, "501 S on S Level" },
        { "501_H4q",    2, 5,  Cell::slider, "501 Head 4 Quality" },
        { "501_H4a",    2, 6,  Cell::slider, "501 Head 4 Azimuth" },
        { "edit_more",  2, 7,  Cell::header, "BEYOND THE ANALOG" },
        { "st_wide",    2, 8,  Cell::slider, "Stereo Width" },
    };

    // Images match only when their bounds are the same and every pixel is equal. The scan stops at
    // the first difference.
    bool sameImage (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }
}

// Compares each entry of editGroupTitles with the expected group id and title at the same index,
// so order matters as well as content.
TEST (EditGroupTitles, NameTheFiveGroupsInOrder)
{
    const std::pair<const char*, const char*> expected[] = {
        { "edit_circ", "THE CIRCUIT" }, { "edit_tape", "THE TAPE" }, { "edit_head", "THE HEADS" },
        { "edit_plus", "BEYOND THE SPACE" }, { "edit_more", "BEYOND THE ANALOG" },
    };

    for (int i = 0; i < numEditGroupTitles; ++i)
    {
        EXPECT_STREQ (editGroupTitles[i].groupId, expected[i].first);
        EXPECT_STREQ (editGroupTitles[i].title, expected[i].second);
    }
}

TEST_F (EditPanelOnFace, GridHoldsFiveHeadersAndTheTwentySixControlsInTheirCells)
{
    build();

    // Three columns of 340 pixels give the 1020 width.
    EXPECT_EQ (panel->getWidth(), 1020);
    EXPECT_EQ (panel->getHeight(), 324);
    EXPECT_EQ (panel->getCellCount(), 31);
    EXPECT_EQ (panel->getSliders().size(), 23);
    EXPECT_EQ (panel->getSwitches().size(), 3);
    EXPECT_EQ (panel->getLabels().size(), 31);

    for (const auto& cell : expectedCells)
    {
        SCOPED_TRACE (cell.id);
        // A cell's control starts at x = column * 340 + 120 and y = row * 28 + 6. For example,
        // hum_freq (column 0, row 3) sits at (120, 90), and eh_qual (column 1, row 1) at (460,
        // 34). The 120 pixels to its left hold the caption.
        const juce::Point<int> at (cell.column * 340 + 120, cell.row * 28 + 6);

        if (cell.kind == Cell::header)
        {
            auto* header = label (cell.id);
            ASSERT_NE (header, nullptr);
            EXPECT_EQ (header->getText(), cell.text);
            // A header fills a control's 200 by 24 slot and is drawn in orange, 16 high and bold.
            EXPECT_EQ (header->getBounds(), juce::Rectangle<int> (at.x, at.y, 200, 24));
            EXPECT_EQ (header->findColour (juce::Label::textColourId), juce::Colour (0xffff8800));
            EXPECT_EQ (header->getFont().getHeight(), 16.0f);
            EXPECT_TRUE (header->getFont().isBold());
            continue;
        }

        juce::Component* control = nullptr;

        if (cell.kind == Cell::slider)
        {
            auto& s = slider (cell.id);
            EXPECT_EQ (s.getBounds(), juce::Rectangle<int> (at.x, at.y, 200, 24));
            EXPECT_EQ (s.getName(), cell.id);
            EXPECT_EQ (s.getSliderStyle(), juce::Slider::LinearHorizontal);
            EXPECT_EQ (s.getTextBoxPosition(), juce::Slider::TextBoxRight);
            EXPECT_TRUE (s.isTextBoxEditable());
            EXPECT_EQ (s.getTextBoxWidth(), 40);
            EXPECT_EQ (s.getTextBoxHeight(), 20);
            // Sliders work on the raw 0..127 scale in whole steps, not on the normalised 0..1
            // range.
            EXPECT_EQ (s.getMinimum(), 0.0);
            EXPECT_EQ (s.getMaximum(), 127.0);
            EXPECT_EQ (s.getInterval(), 1.0);
            EXPECT_EQ (s.getTooltip(), getParameterHelpText (cell.id));
            control = &s;
        }
        else
        {
            auto& r = rocker (cell.id);
            // Rockers are 250 wide, 50 more than the sliders.
            EXPECT_EQ (r.getBounds(), juce::Rectangle<int> (at.x, at.y, 250, 24));
            EXPECT_EQ (r.getName(), cell.id);
            EXPECT_EQ (r.getTooltip(), getParameterHelpText (cell.id));
            control = &r;
        }

        // Each control's caption is named "lbl" plus its id, attached on the left with its right
        // edge meeting the control, and it shares the control's tooltip.
        auto* caption = label ("lbl" + juce::String (cell.id));
        ASSERT_NE (caption, nullptr);
        EXPECT_EQ (caption->getText(), cell.text);
        EXPECT_EQ (caption->getAttachedComponent(), control);
        EXPECT_TRUE (caption->isAttachedOnLeft());
        EXPECT_EQ (caption->getRight(), control->getX());
        EXPECT_EQ (caption->getY(), control->getY());
        EXPECT_EQ (caption->getTooltip(), getParameterHelpText (cell.id));
        EXPECT_EQ (caption->getComponentID(), juce::String()) << "labels open no MIDI menu";
    }

    // The thumb colour is set once on the panel, and the slider inherits it because findColour
    // looks up the parent chain.
    EXPECT_EQ (panel->findColour (juce::Slider::thumbColourId), juce::Colour (0xfff0f0f0));
    EXPECT_EQ (slider ("hiss_lev").findColour (juce::Slider::thumbColourId), juce::Colour (0xfff0f0f0));
}

TEST_F (EditPanelOnFace, ControlsStartFromTheParameterValues)
{
    // 0.5 × 127 = 63.5, which becomes 63 on the slider.
    processor.parameters[P::hissLevel]->setValueNotifyingHost (0.5f);    // 63
    processor.parameters[P::sosSwitch]->setValueNotifyingHost (1.0f);    // on
    processor.parameters[P::humFrequency]->setValueNotifyingHost (0.5f); // trunc (0.5) = 0, off
    build();

    EXPECT_EQ (slider ("hiss_lev").getValue(), 63.0);
    // st_wide and tape_len were not preset, so these are the processor's defaults, 0 and 64.
    EXPECT_EQ (slider ("st_wide").getValue(), 0.0);
    EXPECT_EQ (slider ("tape_len").getValue(), 64.0);
    EXPECT_TRUE (rocker ("501_sos").getToggleState());
    EXPECT_FALSE (rocker ("501_chor").getToggleState());
    EXPECT_FALSE (rocker ("hum_freq").getToggleState());
}

TEST_F (EditPanelOnFace, RockerSwitchesShowTheirStateWords)
{
    build();

    struct Case { const char* id; const char* off; const char* on; };
    // hum_freq shows frequencies rather than OFF/ON, so each rocker is checked with its own pair
    // of words.
    const Case cases[] = { { "hum_freq", "50", "60" }, { "501_chor", "OFF", "ON" }, { "501_sos", "OFF", "ON" } };

    for (const auto& c : cases)
    {
        for (const bool on : { false, true })
        {
            SCOPED_TRACE (juce::String (c.id) + (on ? " on" : " off"));
            auto& r = rocker (c.id);
            // The state changes without notification, so only the drawing changes and the
            // parameter does not.
            r.setToggleState (on, juce::dontSendNotification);

            // A bare VRdRockerSwitch with the same words, size and state. A pixel-for-pixel match
            // shows the panel's rocker adds nothing to how it is drawn.
            VRdRockerSwitch reference;
            reference.setStateTexts (c.off, c.on);
            reference.setSize (r.getWidth(), r.getHeight());
            reference.setToggleState (on, juce::dontSendNotification);
            EXPECT_TRUE (sameImage (GuiTestSupport::paint (r), GuiTestSupport::paint (reference)));
        }
    }
}

TEST_F (EditPanelOnFace, ALeftClickFlipsARockerAndItsParameterARightClickOpensTheMenu)
{
    build();
    auto* parameter = processor.parameters[P::chorusSwitch];
    HostEar host;
    parameter->addListener (&host);
    GuiTestSupport::Mouse mouse (window);
    auto& chorus = rocker ("501_chor");

    // A left click turns the chorus on: the parameter becomes 1.0 and the host hears exactly one
    // change.
    mouse.click (chorus);
    EXPECT_TRUE (chorus.getToggleState());
    EXPECT_EQ (parameter->getValue(), 1.0f);
    EXPECT_EQ (host.changes, 1);

    // A right click leaves the state, the parameter and the host count alone, and only records the
    // menu titled "501 Chorus".
    mouse.click (chorus, juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (chorus.getToggleState());
    EXPECT_EQ (parameter->getValue(), 1.0f);
    EXPECT_EQ (host.changes, 1);
    EXPECT_EQ (shownMenus, std::vector<juce::String> { "501 Chorus" });

    mouse.click (chorus);
    EXPECT_FALSE (chorus.getToggleState());
    EXPECT_EQ (parameter->getValue(), 0.0f);
    EXPECT_EQ (host.changes, 2);
    // Two changes reached the host and no gestures did.
    EXPECT_EQ (host.gestures, 0);

    // Right clicks on a slider open its menu; on a label, nothing.
    mouse.click (slider ("tape_jun"), juce::ModifierKeys::rightButtonModifier);
    // Neither the caption nor the header adds to shownMenus, so only the slider's right click
    // shows up below.
    mouse.click (*label ("lbltape_jun"), juce::ModifierKeys::rightButtonModifier);
    mouse.click (*label ("edit_tape"), juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (shownMenus, (std::vector<juce::String> { "501 Chorus", "Tape Junction" }));

    parameter->removeListener (&host);
}

TEST_F (EditPanelOnFace, DraggingASliderSetsItsParameterAndShowsTheEngineTextUntilRelease)
{
    build();
    auto& hiss = slider ("hiss_lev");
    auto* parameter = processor.parameters[P::hissLevel];
    HostEar host;
    parameter->addListener (&host);
    GuiTestSupport::Mouse pointer (window);
    auto* textBox = GuiTestSupport::findComponent<juce::Label> (hiss);
    ASSERT_NE (textBox, nullptr);
    // 24 is hiss_lev's default, and the drag arithmetic below starts from it.
    ASSERT_EQ (hiss.getValue(), 24.0);

    // Pressing inside the slider already sets the suffix to the engine's text in brackets, before
    // any movement.
    pointer.down (hiss, { 60, 12 });
    EXPECT_EQ (hiss.getTextValueSuffix(), " (" + engineText (P::hissLevel) + ")") << "shown from the drag's start";

    // 128 pixels cover the whole range.
    pointer.dragTo (hiss, { 60 + 64, 12 });
    const auto dragged = hiss.getValue();
    // 64 pixels is half of 128, so about 63.5 steps are added: 24 + 63.5 ≈ 87.5, allowed within
    // ±1.
    EXPECT_NEAR (dragged, 24.0 + 63.5, 1.0);
    // The parameter holds the slider value divided by 127.
    EXPECT_EQ (parameter->getValue(), (float) (dragged / 127.0));
    EXPECT_GT (host.changes, 0);

    const auto suffix = " (" + engineText (P::hissLevel) + ")";
    EXPECT_EQ (hiss.getTextValueSuffix(), suffix);
    // The suffix is longer than " ()" plus one character, so the engine supplied at least two
    // characters of text.
    EXPECT_TRUE (suffix.length() > 4);
    // The text box shows the whole-number value followed by the engine suffix.
    EXPECT_EQ (textBox->getText(), juce::String ((int) dragged) + suffix);

    // The value bubble is up, inside the panel.
    auto* bubble = GuiTestSupport::findComponent<juce::BubbleComponent> (*panel);
    EXPECT_NE (bubble, nullptr);

    GuiTestSupport::saveScreenshot (window.createComponentSnapshot (window.getLocalBounds()), "edit-panel-dragging.png");

    // On release the suffix is cleared and the text box falls back to the bare number, still
    // without any gesture calls.
    pointer.up (hiss, { 60 + 64, 12 });
    EXPECT_EQ (hiss.getTextValueSuffix(), juce::String());
    EXPECT_EQ (textBox->getText(), juce::String ((int) dragged));
    EXPECT_EQ (host.gestures, 0);

    parameter->removeListener (&host);
}

TEST_F (EditPanelOnFace, TheRightButtonOnASliderOnlyOpensItsMenu)
{
    build();
    auto& hiss = slider ("hiss_lev");
    auto* parameter = processor.parameters[P::hissLevel];
    HostEar host;
    parameter->addListener (&host);
    GuiTestSupport::Mouse pointer (window);
    const auto right = juce::ModifierKeys::rightButtonModifier;
    ASSERT_EQ (hiss.getValue(), 24.0);

    // Each right-button gesture (drag, drag back, double click, alt click) must only open the
    // menu, never move the value.
    const std::pair<const char*, std::function<void()>> gestures[] = {
        { "drag", [&] { pointer.down (hiss, { 60, 12 }, right); pointer.dragTo (hiss, { 60 + 64, 12 }); pointer.up (hiss, { 60 + 64, 12 }); } },
        { "drag back", [&] { pointer.down (hiss, { 60, 12 }, right); pointer.dragTo (hiss, { 0, 12 }); pointer.up (hiss, { 0, 12 }); } },
        { "double click", [&] { pointer.doubleClick (hiss, { 60, 12 }, right); } },
        { "alt click", [&] { pointer.down (hiss, { 60, 12 }, juce::ModifierKeys (right | juce::ModifierKeys::altModifier)); pointer.up (hiss, { 60, 12 }); } },
    };

    hiss.setValue (50.0, juce::sendNotificationSync);   // a double click would go back to 24
    // The count is reset so the setValue just above is not counted against the gestures.
    host.changes = 0;

    for (const auto& [name, gesture] : gestures)
    {
        shownMenus.clear();
        hiss.setTextValueSuffix ({});   // a drag that began would show the engine's text
        gesture();

        // The value, the parameter and the host count all stay as they were after 50 was set.
        EXPECT_EQ (hiss.getValue(), 50.0) << name;
        EXPECT_EQ (parameter->getIntegerValue(), 50) << name;
        EXPECT_EQ (host.changes, 0) << name;
        EXPECT_EQ (hiss.getTextValueSuffix(), juce::String()) << name << ": no drag began";
        EXPECT_FALSE (shownMenus.empty()) << name;
        EXPECT_EQ (shownMenus.front(), "Hiss Level") << name;
    }

    // The left button still drags.
    pointer.down (hiss, { 60, 12 });
    pointer.dragTo (hiss, { 60 + 64, 12 });
    pointer.up (hiss, { 60 + 64, 12 });
    // Starting from 50, a 64-pixel drag adds about 63.5 steps, which gives roughly 113.
    EXPECT_GT (hiss.getValue(), 100.0);
    EXPECT_GT (host.changes, 0);

    parameter->removeListener (&host);
}

TEST_F (EditPanelOnFace, WhileTheEngineIsReplacedTheSliderKeepsItsLastText)
{
    build();
    auto& hiss = slider ("hiss_lev");

    // A synchronous setValue also fills the suffix from the engine, so `before` is the engine's
    // text for 40.
    hiss.setValue (40.0, juce::sendNotificationSync);
    const auto before = hiss.getTextValueSuffix();
    ASSERT_EQ (before, " (" + engineText (P::hissLevel) + ")");

    {
        // While the slot is held exclusively, the slider still writes 100/127 to the parameter but
        // keeps the old suffix instead of asking the engine.
        EngineSlot::Exclusive rebuilding (processor.getEngineSlot());
        hiss.setValue (100.0, juce::sendNotificationSync);
        EXPECT_EQ (hiss.getTextValueSuffix(), before);
        EXPECT_EQ (processor.parameters[P::hissLevel]->getValue(), 100.0f / 127.0f);
    }

    // Once the exclusive hold ends, the next change asks the engine again and gets new text for
    // 101.
    hiss.setValue (101.0, juce::sendNotificationSync);
    EXPECT_EQ (hiss.getTextValueSuffix(), " (" + engineText (P::hissLevel) + ")");
    EXPECT_NE (hiss.getTextValueSuffix(), before);
}

TEST_F (EditPanelOnFace, DoubleAndAltClicksReturnToTheValueWhenThePanelWasBuilt)
{
    // 30/127 reads back as the integer 30, and build() afterwards takes it as the value that
    // double and alt clicks return to, rather than the default 64.
    processor.parameters[P::tapeLength]->setValueNotifyingHost (30.0f / 127.0f);
    build();
    auto& tape = slider ("tape_len");
    GuiTestSupport::Mouse pointer (window);

    for (const bool useAlt : { false, true })
    {
        SCOPED_TRACE (useAlt ? "alt click" : "double click");
        // 90 is set first so a return to 30 can be seen, and the parameter follows at once.
        tape.setValue (90.0, juce::sendNotificationSync);
        ASSERT_EQ (processor.parameters[P::tapeLength]->getIntegerValue(), 90);

        if (useAlt)
        {
            // Alt is pressed with the left button here, unlike the right-button case, which only
            // opens the menu.
            pointer.down (tape, { 60, 12 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier));
            pointer.up (tape, { 60, 12 });
        }
        else
        {
            pointer.doubleClick (tape, { 60, 12 });
        }

        EXPECT_EQ (tape.getValue(), 30.0);
        EXPECT_EQ (processor.parameters[P::tapeLength]->getIntegerValue(), 30);
    }
}

TEST_F (EditPanelOnFace, RefreshFollowsTheParametersWithoutTellingTheHost)
{
    build();
    HostEar host;
    processor.parameters[P::tapeJunction]->addListener (&host);

    // Only tape_jun has a listener, so of the three changes just one is counted.
    processor.parameters[P::tapeJunction]->setValueNotifyingHost (100.0f / 127.0f);
    processor.parameters[P::humFrequency]->setValueNotifyingHost (1.0f);
    // 127/127 is 1.0, the top of the range.
    processor.parameters[P::stereoWidth]->setValueNotifyingHost (127.0f / 127.0f);
    ASSERT_EQ (host.changes, 1);

    // The controls pull in the new values (100, 127, hum on). The count stays at 1, so the refresh
    // sends nothing back to the host.
    panel->refreshControls();

    EXPECT_EQ (slider ("tape_jun").getValue(), 100.0);
    EXPECT_EQ (slider ("st_wide").getValue(), 127.0);
    EXPECT_TRUE (rocker ("hum_freq").getToggleState());
    EXPECT_EQ (host.changes, 1);

    processor.parameters[P::tapeJunction]->removeListener (&host);
}

TEST_F (EditPanelOnFace, ParametersAreSetOnlyForThePanelsOwnIds)
{
    build();
    const auto rate = processor.parameters[P::repeatRate]->getValue();

    panel->setParameterById ("rpt_rate", 10.0);      // a face parameter: not the panel's
    panel->setParameterById ("no_such_id", 10.0);
    panel->setParameterById ("HISS_LEV", 10.0);      // ids are case-sensitive
    // The three rejected ids leave repeatRate unchanged and hissLevel at its default of 24.
    EXPECT_EQ (processor.parameters[P::repeatRate]->getValue(), rate);
    EXPECT_EQ (processor.parameters[P::hissLevel]->getIntegerValue(), 24);

    // Values use the 0..127 scale and are stored divided by 127, so 10 becomes 10/127.
    panel->setParameterById ("hiss_lev", 10.0);
    EXPECT_EQ (processor.parameters[P::hissLevel]->getValue(), (float) (10.0 / 127.0));
    // For a switch, 1.0 on the raw scale becomes 1.0 normalised, which means on.
    panel->setParameterById ("501_sos", 1.0);
    EXPECT_EQ (processor.parameters[P::sosSwitch]->getValue(), 1.0f);
}

TEST_F (EditPanelOnFace, Screenshot)
{
    // The chorus is turned on before build(), so the saved picture shows a rocker in the on state.
    processor.parameters[P::chorusSwitch]->setValueNotifyingHost (1.0f);
    build();
    // Local point (5, 5) in the panel lies above row 0, which starts at y = 6, so only the panel's
    // own colour can show there.
    const auto shot = window.createComponentSnapshot (window.getLocalBounds());
    GuiTestSupport::saveScreenshot (shot, "edit-panel.png");

    // The panel's own colour shows between the controls.
    EXPECT_EQ (shot.getPixelAt (5, 92 + 5), juce::Colour (0xff0f180f));
}
