/*
 * Exercises the real editor on the fixture's window: its layout against the editorControls table,
 * the label's and buttons' look and tips, and what timerCallback does on each call. The timer
 * copies parameter values into the controls, counts a cycle of 101 calls, shows a pending update
 * notice, and drives the meter from the engine level. Mouse drags and clicks through the display
 * show how knobs and switches reach the parameters and the host. The helpers map parameter indices
 * to the editor's knob and toggle arrays, and read or set engine state through the engine slot's
 * use() handle. Most tests call holdTimer first, so each timerCallback they count is one they
 * made.
 */
#include "EditorTestSupport.h"
#include "ParameterHelpText.h"
#include "ParameterIndex.h"
#include "../engine/TapeEchoEngineProbe.h"

#include <cmath>
#include <cstring>

using EditorTestSupport::EditorTest;
using Editor = Zk417_ex9AudioProcessorEditor;

namespace P = ParameterIndex;

namespace
{
    // The knob array shares its index with knobParameters, so a linear search of that table finds
    // the knob. It throws when no knob drives the parameter, so a wrong index fails the test
    // instead of reaching past the array.
    FilmstripSlider& knobOf (Editor& e, int parameter)
    {
        for (int k = 0; k < Editor::numKnobs; ++k)
            if (Editor::knobParameters[(size_t) k] == parameter)
                return e.knobs[k];

        throw std::logic_error ("no knob for this parameter");
    }

    // Same search as knobOf, over toggleParameters and the toggles array.
    FilmstripToggleButton& toggleOf (Editor& e, int parameter)
    {
        for (int t = 0; t < Editor::numToggles; ++t)
            if (Editor::toggleParameters[(size_t) t] == parameter)
                return e.toggles[t];

        throw std::logic_error ("no switch for this parameter");
    }

    // The component each row of the layout table must be.
    juce::Component& memberOfRow (Editor& e, int row)
    {
        // Rows 0 to 6 of the table are the seven buttons in this order, and rows 7 to 10 are the
        // four meter animations. For example, row 8 yields meterAnimations[vuNeedle].
        const int buttonsInRowOrder[] = { Editor::prevButton, Editor::nextButton, Editor::writeButton, Editor::fileButton,
                                          Editor::editButton, Editor::settingsButton, Editor::helpButton };
        const int metersInRowOrder[] = { Editor::meterLamp, Editor::vuNeedle, Editor::meterOverlay, Editor::levelLed };

        if (row < 7)
            return e.buttons[buttonsInRowOrder[row]];

        if (row < 11)
            return e.meterAnimations[metersInRowOrder[row - 7]];

        // From row 11 on, the row's parameter decides the control. It is the switch when the
        // parameter is among toggleParameters, and otherwise the knob; knobOf throws when it is
        // neither.
        const int parameter = editorControls[row].parameter;

        for (const int index : Editor::toggleParameters)
            if (index == parameter)
                return toggleOf (e, parameter);

        return knobOf (e, parameter);
    }

    juce::String engineText (Zk417_ex9AudioProcessor& processor, int index)
    {
        char text[128] = {};
        // dsp is a handle from the engine slot, held only while this helper runs.
        auto dsp = processor.getEngineSlot().use();
        // The text is the engine's own formatting of the parameter's current value, so tests can
        // compare it with what a control shows.
        dsp->getParameterText (index, processor.parameters[(size_t) index]->getValue(), text);
        return juce::String (text);
    }

    void setEngineLevel (Zk417_ex9AudioProcessor& processor, float level)
    {
        auto dsp = processor.getEngineSlot().use();
        // The probe reaches the level the meter reads. rawLevel reads back what timerCallback left
        // there; for example, 1.3 comes back as 0.99.
        TapeEchoEngineProbe (dsp->getEngine()).setLevel (level);
    }

    float engineLevel (Zk417_ex9AudioProcessor& processor)
    {
        auto dsp = processor.getEngineSlot().use();
        return TapeEchoEngineProbe (dsp->getEngine()).rawLevel();
    }

    // Records every value notification and counts each gesture start and end. Tests use it to show
    // that the timer never notifies, and that drags send values without gestures.
    struct ParameterRecorder : public juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float newValue) override { values.push_back (newValue); }
        void parameterGestureChanged (int, bool) override { ++gestures; }

        std::vector<float> values;
        int gestures = 0;
    };
}

//==============================================================================
TEST_F (EditorTest, TheFaceIsBuiltFromTheLayoutTable)
{
    auto& e = getEditor();

    EXPECT_EQ (e.getWidth(), 1024);
    EXPECT_EQ (e.getHeight(), 447);
    EXPECT_FALSE (e.isResizable());

    // Each table row's component must sit exactly in its frame, be visible and have no name. A
    // parameter row must also carry the parameter's id as its component ID and that parameter's
    // help text as its tooltip.
    for (int row = 0; row < numEditorControls; ++row)
    {
        const auto& c = editorControls[row];
        auto& member = memberOfRow (e, row);
        EXPECT_EQ (member.getBounds(), juce::Rectangle<int> (c.x, c.y, c.frameWidth, c.frameHeight)) << c.control;
        EXPECT_TRUE (member.isVisible()) << c.control;
        EXPECT_EQ (member.getName(), "") << c.control;

        if (c.parameter >= 0)
        {
            EXPECT_EQ (member.getComponentID(), parameterDescriptors[c.parameter].id);
            // A cast to a reference throws bad_cast when the member is no SettableTooltipClient,
            // which fails the test.
            EXPECT_EQ (dynamic_cast<juce::SettableTooltipClient&> (member).getTooltip(),
                       getParameterHelpText (parameterDescriptors[c.parameter].id));
        }
    }

    EXPECT_EQ (e.programLabel.getBounds(), juce::Rectangle<int> (420, 58, 180, 28));
    EXPECT_EQ (e.innerDialog->getBounds(), juce::Rectangle<int> (212, 118, 600, 210));
    EXPECT_EQ (e.writeProgramSelector->getBounds(), juce::Rectangle<int> (212, 123, 600, 200));
    EXPECT_EQ (e.editPanel->getPosition(), juce::Point<int> (0, 92));
    EXPECT_EQ (e.editPanel->getWidth(), 1020);
    EXPECT_EQ (e.settingsPanel->getBounds(), juce::Rectangle<int> (272, 92, 480, 240));
    EXPECT_EQ (e.aboutScreen->getBounds(), juce::Rectangle<int> (0, 0, 1024, 447));

    for (auto* hidden : { (juce::Component*) e.innerDialog.get(), (juce::Component*) e.writeProgramSelector.get(),
                          (juce::Component*) e.editPanel.get(), (juce::Component*) e.settingsPanel.get(),
                          (juce::Component*) e.aboutScreen.get() })
        EXPECT_FALSE (hidden->isVisible());

    // The context menu is no child of the editor.
    EXPECT_EQ (e.contextMenu->getParentComponent(), nullptr) << "a mouse listener only";

    // Stacking order, bottom to top, follows the order of creation.
    std::vector<juce::Component*> expected { e.innerDialog.get() };

    for (int row = 0; row < 4; ++row)
        expected.push_back (&memberOfRow (e, row));

    // The program label comes after the first four rows (PREV, NEXT, WRITE, FILE) and before the
    // rest.
    expected.push_back (&e.programLabel);

    for (int row = 4; row < numEditorControls; ++row)
        expected.push_back (&memberOfRow (e, row));

    expected.push_back (e.writeProgramSelector.get());
    expected.push_back (e.editPanel.get());
    expected.push_back (e.settingsPanel.get());
    expected.push_back (e.aboutScreen.get());

    const auto& children = e.getChildren();
    // ASSERT stops here, so the loop below never indexes past either list when the counts differ.
    ASSERT_EQ ((size_t) children.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (children[(int) i], expected[i]) << "child " << i;

    // The overlay starts on frame 1 and the LED on frame 0. The mode selector is a 0 to 11 slider
    // with a step of 1, twelve positions in all, while the other knobs have no step.
    EXPECT_EQ (e.meterAnimations[Editor::meterOverlay].getCurrentFrame(), 1);
    EXPECT_EQ (e.meterAnimations[Editor::levelLed].getCurrentFrame(), 0);
    EXPECT_EQ (e.knobs[Editor::modeSelector].getMinimum(), 0.0);
    EXPECT_EQ (e.knobs[Editor::modeSelector].getMaximum(), 11.0);
    EXPECT_EQ (e.knobs[Editor::modeSelector].getInterval(), 1.0);
    EXPECT_EQ (knobOf (e, P::inputLeft).getInterval(), 0.0);
    EXPECT_EQ (knobOf (e, P::inputLeft).getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
}

TEST_F (EditorTest, TheLabelAndButtonsCarryTheirLookAndTips)
{
    auto& e = getEditor();

    EXPECT_EQ (e.programLabel.getText(), "ZK-417ex9 Tape Echo");
    EXPECT_EQ (e.shownProgramNumber, 0);
    EXPECT_EQ (e.programLabel.getFont().getHeight(), 14.0f);
    EXPECT_TRUE (e.programLabel.getFont().isBold());
    EXPECT_EQ (e.programLabel.findColour (juce::Label::textColourId), juce::Colour (0xffabab2a));
    EXPECT_FALSE (e.programLabel.isEditableOnSingleClick());
    EXPECT_FALSE (e.programLabel.isEditableOnDoubleClick());
    EXPECT_TRUE (e.programLabel.doesLossOfFocusDiscardChanges());

    const std::pair<juce::Component*, const char*> tips[] = {
        { &e.programLabel, "Click to open the Program list, right click to edit the Program name." },
        { &e.buttons[Editor::writeButton], "Click to overwrite current Program, right click to select a different Program number." },
        { &e.buttons[Editor::fileButton], "Import/Export presets/banks and other functions." },
        { &e.buttons[Editor::nextButton], "Recall next Program." },
        { &e.buttons[Editor::prevButton], "Recall previous Program." },
        { &e.buttons[Editor::editButton], "Click to open/close the Edit Window." },
        { &e.buttons[Editor::settingsButton], "Click to open/close the Setting Window." },
        { &e.buttons[Editor::helpButton], "Click for an helpful menu." },
    };

    for (const auto& [component, tip] : tips)
        EXPECT_EQ (dynamic_cast<juce::SettableTooltipClient*> (component)->getTooltip(), tip);

    for (auto& button : e.buttons)
        EXPECT_EQ (button.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    EXPECT_TRUE (e.tooltipWindow->showTips);
    EXPECT_EQ (e.tooltipWindow->getParentComponent(), nullptr);
}

TEST_F (EditorTest, AfterConstructionTheControlsShowTheParameters)
{
    holdTimer();
    auto& e = getEditor();

    // The constructor's own timer call is the first.
    EXPECT_EQ (e.timerTicks, 1);

    for (int k = 0; k < Editor::numKnobs; ++k)
    {
        const int index = Editor::knobParameters[(size_t) k];
        // The mode selector shows the mode number, which is 6 in program 0. Every other knob shows
        // the parameter's normalized value as it is.
        const double expected = k == Editor::modeSelector ? 6.0 : processor->parameters[(size_t) index]->getValue();
        EXPECT_DOUBLE_EQ (e.knobs[k].getValue(), expected) << parameterDescriptors[index].id;
        // The argument 0.0 is ignored: the expected text is the engine's text for the current
        // value.
        EXPECT_EQ (e.knobs[k].getTextFromValue (0.0), engineText (*processor, index)) << parameterDescriptors[index].id;
    }

    // A switch is on only when its parameter is exactly 1.
    for (int t = 0; t < Editor::numToggles; ++t)
        EXPECT_EQ (e.toggles[t].getToggleState(),
                   processor->parameters[(size_t) Editor::toggleParameters[(size_t) t]]->getValue() == 1.0f);

    // Program 0 has the mains on: the lit meter shows.
    EXPECT_EQ (e.meterAnimations[Editor::meterLamp].getCurrentFrame(), 1);
}

TEST_F (EditorTest, TheTimerPullsValuesWithoutSendingThemBack)
{
    holdTimer();
    auto& e = getEditor();
    ParameterRecorder recorder;
    processor->parameters[P::modeSelect]->addListener (&recorder);
    processor->parameters[P::repeatRate]->addListener (&recorder);

    processor->parameters[P::repeatRate]->setValue (0.25f);
    // A normalized value of 5/11 is mode 5 on the selector.
    processor->parameters[P::modeSelect]->setValue (5.0f / 11.0f);
    processor->parameters[P::drySwitch]->setValue (1.0f);
    e.timerCallback();

    EXPECT_DOUBLE_EQ (knobOf (e, P::repeatRate).getValue(), 0.25);
    EXPECT_DOUBLE_EQ (e.knobs[Editor::modeSelector].getValue(), 5.0);
    EXPECT_TRUE (toggleOf (e, P::drySwitch).getToggleState());
    // The timer sets the controls without notification, so no knob listener sends the value back
    // to the host.
    EXPECT_TRUE (recorder.values.empty()) << "the timer notified a parameter";

    processor->parameters[P::modeSelect]->removeListener (&recorder);
    processor->parameters[P::repeatRate]->removeListener (&recorder);
}

TEST_F (EditorTest, TheTimerCountsACycleOf101Calls)
{
    holdTimer();
    auto& e = getEditor();

    // The constructor made call 1, so these 100 calls bring the total to 101 and the counter wraps
    // from 100 to 0.
    for (int call = 2; call <= 101; ++call)
        e.timerCallback();

    EXPECT_EQ (e.timerTicks, 0) << "100 is followed by 0";

    for (int call = 1; call <= 50; ++call)
        e.timerCallback();

    EXPECT_EQ (e.timerTicks, 50);
}

TEST_F (EditorTest, AnAvailableUpdateIsShownOnTheFiftiethCallOnce)
{
    holdTimer();
    auto& e = getEditor();
    // A newer version's reply sets the state to updateAvailable, which is checked below.
    processor->updateResult->applyReply ("1.0.2");

    // Calls 2 to 49 leave the counter at 49, one short of the call that shows the notice.
    for (int call = 2; call < 50; ++call)
        e.timerCallback();

    EXPECT_FALSE (e.innerDialog->isVisible());
    EXPECT_EQ (processor->updateResult->getState(), UpdateState::updateAvailable);

    e.timerCallback();

    EXPECT_TRUE (dialogShows ("Version Information."));
    EXPECT_EQ (e.innerDialog->lblMessage->getText(),
               "A new update is available (version: 1.0.2).\nDo you wish to download the update?");
    // Showing the notice resets the state to notChecked, so it is shown once.
    EXPECT_EQ (processor->updateResult->getState(), UpdateState::notChecked);

    clickDialogButton ("No");
    // No opens no link.
    EXPECT_TRUE (openedUrls.isEmpty());

    // The next cycle's fiftieth call finds nothing to show.
    for (int call = 0; call < 101; ++call)
        e.timerCallback();

    EXPECT_FALSE (e.innerDialog->isVisible());
}

TEST_F (EditorTest, OtherUpdateResultsAreNeverShownByTheTimer)
{
    holdTimer();
    auto& e = getEditor();
    // An empty reply means noAnswer, and the running version means upToDate.
    const std::pair<const char*, UpdateState> replies[] = {
        { "", UpdateState::noAnswer }, { "1.0.1", UpdateState::upToDate },
    };

    for (const auto& [reply, state] : replies)
    {
        processor->updateResult->applyReply (reply);

        // Two full cycles pass the fiftieth call twice.
        for (int call = 0; call < 202; ++call)
            e.timerCallback();

        EXPECT_FALSE (e.innerDialog->isVisible());
        EXPECT_EQ (processor->updateResult->getState(), state) << "left for the help menu to show";
    }

    // After a reset the state is notChecked, and one more cycle must still show nothing.
    processor->updateResult->reset();

    for (int call = 0; call < 101; ++call)
        e.timerCallback();

    EXPECT_FALSE (e.innerDialog->isVisible());
}

TEST_F (EditorTest, TheMeterFollowsTheEngineLevel)
{
    holdTimer();
    auto& e = getEditor();

    struct Case { float level; int needleFrame; float ledOpacity; float storedLevel; };
    // The stored level is clamped to 0 to 0.99: 1.3 becomes 0.99 and -0.2 becomes 0. The LED's
    // opacity is the stored level cubed, so 0.5 gives 0.125. The needle frames fit 1 + 96 × level:
    // 0 gives 1, 0.5 gives 49, and 0.99 gives 96.04, shown as 96.
    const Case cases[] = {
        { 1.3f, 96, 0.99f * 0.99f * 0.99f, 0.99f },
        { -0.2f, 1, 0.0f, 0.0f },
        { 0.5f, 49, 0.125f, 0.5f },
        { 0.0f, 1, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        setEngineLevel (*processor, c.level);
        e.timerCallback();

        EXPECT_EQ (e.meterAnimations[Editor::vuNeedle].getCurrentFrame(), c.needleFrame) << c.level;
        EXPECT_FLOAT_EQ (e.meterAnimations[Editor::levelLed].getOpacity(), c.ledOpacity) << c.level;
        EXPECT_FLOAT_EQ (engineLevel (*processor), c.storedLevel) << c.level;
    }

    // Checks the written-out value of 0.99³ to within 1e-6.
    EXPECT_NEAR (0.99f * 0.99f * 0.99f, 0.970299f, 1.0e-6f);
}

TEST_F (EditorTest, ABusyEngineLeavesTheMeterAtRestAndTheValueTextsAsTheyWere)
{
    holdTimer();
    auto& e = getEditor();
    setEngineLevel (*processor, 0.8f);
    const auto textBefore = knobOf (e, P::repeatRate).getTextFromValue (0.0);

    {
        // While the slot is held exclusively, as for a rebuild, the timer cannot read the level.
        // The meter rests at needle frame 1 with the LED transparent, and knob texts keep their
        // last engine text.
        EngineSlot::Exclusive rebuilding (processor->getEngineSlot());
        e.timerCallback();

        EXPECT_EQ (e.meterAnimations[Editor::vuNeedle].getCurrentFrame(), 1);
        EXPECT_EQ (e.meterAnimations[Editor::levelLed].getOpacity(), 0.0f);

        knobOf (e, P::repeatRate).setValue (0.9, juce::sendNotificationSync);
        EXPECT_EQ (knobOf (e, P::repeatRate).getTextFromValue (0.0), textBefore);
    }

    // Once the exclusive hold ends, a new value gets fresh text from the engine again.
    knobOf (e, P::repeatRate).setValue (0.1, juce::sendNotificationSync);
    EXPECT_EQ (knobOf (e, P::repeatRate).getTextFromValue (0.0), engineText (*processor, P::repeatRate));
    EXPECT_NE (knobOf (e, P::repeatRate).getTextFromValue (0.0), textBefore);
}

TEST_F (EditorTest, LampAndSwitchesAreOnOnlyAtExactlyOne)
{
    holdTimer();
    auto& e = getEditor();
    // The largest float below 1 shows that the test is an exact comparison and not a rounding.
    const float almostOne = std::nextafter (1.0f, 0.0f);
    const std::pair<float, bool> cases[] = { { 1.0f, true }, { 0.0f, false }, { 0.5f, false }, { almostOne, false } };

    for (const auto& [value, on] : cases)
    {
        for (const int index : Editor::toggleParameters)
            processor->parameters[(size_t) index]->setValue (value);

        e.timerCallback();

        for (auto& toggle : e.toggles)
            EXPECT_EQ (toggle.getToggleState(), on) << toggle.getComponentID() << " at " << value;

        // Position 0 shows the lit face (frame 1); position 1 lies past the strip and shows nothing.
        EXPECT_EQ (e.meterAnimations[Editor::meterLamp].getCurrentFrame(), on ? 1 : 2) << value;
    }
}

TEST_F (EditorTest, TurningTheModeSelectorSendsModeOverEleven)
{
    holdTimer();
    auto& e = getEditor();
    auto& selector = e.knobs[Editor::modeSelector];
    ParameterRecorder recorder;
    processor->parameters[P::modeSelect]->addListener (&recorder);

    // From mode 6, 128 pixels cover all eleven steps: 12 pixels up is one step.
    const auto centre = selector.getLocalBounds().getCentre();
    // The selector starts at mode 6 from program 0.
    mouse.drag (selector, centre, centre - juce::Point<int> (0, 12));

    EXPECT_EQ (selector.getValue(), 7.0);
    EXPECT_EQ (processor->parameters[P::modeSelect]->getValue(), 7.0f / 11.0f);
    EXPECT_EQ (processor->parameters[P::modeSelect]->getIntegerValue(), 7);
    ASSERT_FALSE (recorder.values.empty());
    EXPECT_EQ (recorder.values.back(), 7.0f / 11.0f);
    // A value reaches the host while no gesture is ever begun or ended.
    EXPECT_EQ (recorder.gestures, 0) << "no change gestures";
    EXPECT_EQ (selector.getTextFromValue (0.0), engineText (*processor, P::modeSelect));

    // Dragging 200 pixels down goes past the bottom and stops at mode 0.
    mouse.drag (selector, centre, centre + juce::Point<int> (0, 200));
    EXPECT_EQ (processor->parameters[P::modeSelect]->getValue(), 0.0f);

    processor->parameters[P::modeSelect]->removeListener (&recorder);
}

TEST_F (EditorTest, TurningAKnobTellsTheHostAtOnceWithoutGestures)
{
    holdTimer();
    auto& e = getEditor();
    auto& knob = knobOf (e, P::intensity);
    ParameterRecorder recorder;
    processor->parameters[P::intensity]->addListener (&recorder);
    // Parameter and knob both start at 0, the timer call carrying the value across.
    processor->parameters[P::intensity]->setValue (0.0f);
    e.timerCallback();

    const auto centre = knob.getLocalBounds().getCentre();
    // 64 pixels to the right gives 0.5, so 128 pixels cover the knob's whole range.
    mouse.drag (knob, centre, centre + juce::Point<int> (64, 0));

    EXPECT_FLOAT_EQ (processor->parameters[P::intensity]->getValue(), 0.5f);
    EXPECT_GE (recorder.values.size(), 2u) << "every step of the drag reaches the host";
    EXPECT_EQ (recorder.gestures, 0);
    EXPECT_EQ (knob.getTextFromValue (0.0), engineText (*processor, P::intensity));

    processor->parameters[P::intensity]->removeListener (&recorder);
}

TEST_F (EditorTest, ARightButtonDragOnAKnobOnlyOpensItsMidiMenu)
{
    holdTimer();
    auto& e = getEditor();
    ParameterRecorder recorder;

    // A parameter knob and the mode selector, each dragged a long way.
    for (const int k : { 5, (int) Editor::modeSelector })
    {
        auto& knob = e.knobs[k];
        auto* parameter = processor->parameters[(size_t) Editor::knobParameters[(size_t) k]];
        const auto before = parameter->getValue();
        const auto knobBefore = knob.getValue();
        parameter->addListener (&recorder);

        int menus = 0;
        GuiTestSupport::ModalScript script;
        // The step waits until a menu is open, counts it and dismisses it, so the drag's modal
        // loop ends.
        script.then ([&]
        {
            if (GuiTestSupport::findOpenMenu() == nullptr)
                return false;

            ++menus;
            juce::PopupMenu::dismissAllActiveMenus();
            return true;
        });

        const auto centre = knob.getLocalBounds().getCentre();
        // A right-button drag of 64 pixels each way, far enough to move a left-button drag.
        mouse.drag (knob, centre, centre + juce::Point<int> (64, -64), juce::ModifierKeys::rightButtonModifier);

        EXPECT_TRUE (script.isFinished()) << "the menu opened on the release";
        EXPECT_EQ (menus, 1);
        EXPECT_EQ (parameter->getValue(), before) << k;
        EXPECT_EQ (knob.getValue(), knobBefore) << k;
        EXPECT_TRUE (recorder.values.empty()) << k << ": the host heard nothing";
        parameter->removeListener (&recorder);
    }
}

TEST_F (EditorTest, ClickingASwitchSetsItsParameter)
{
    holdTimer();
    auto& e = getEditor();
    auto& sync = toggleOf (e, P::syncSwitch);
    // The sync switch is off in program 0, the starting program.
    ASSERT_EQ (processor->parameters[P::syncSwitch]->getValue(), 0.0f);

    mouse.click (sync);
    EXPECT_EQ (processor->parameters[P::syncSwitch]->getValue(), 1.0f);

    mouse.click (sync);
    EXPECT_EQ (processor->parameters[P::syncSwitch]->getValue(), 0.0f);

    // The right button opens the switch's MIDI menu and leaves the switch alone.
    std::vector<GuiTestSupport::ShownItem> shown;
    GuiTestSupport::ModalScript script;
    script.then ([&]
    {
        if (auto* menu = GuiTestSupport::findOpenMenu())
        {
            shown = GuiTestSupport::getShownItems (*menu);
            juce::PopupMenu::dismissAllActiveMenus();
            return true;
        }

        return false;
    });
    mouse.click (sync, juce::ModifierKeys::rightButtonModifier);

    EXPECT_TRUE (script.isFinished());
    ASSERT_FALSE (shown.empty());
    EXPECT_EQ (shown.front().text, "Start MIDI Learn");
    EXPECT_EQ (processor->parameters[P::syncSwitch]->getValue(), 0.0f);
}

TEST_F (EditorTest, AProgramChangeFromTheHostShowsAtTheNextTimerCall)
{
    auto& e = getEditor();
    // No holdTimer here: the editor's own timer runs, and pumpUntil turns the message loop until
    // it has shown program 3's name.
    processor->setCurrentProgram (3);

    EXPECT_TRUE (GuiTestSupport::pumpUntil ([&] { return e.programLabel.getText() == "Just springs"; }));
    EXPECT_EQ (e.shownProgramNumber, 3);
}

TEST_F (EditorTest, AnEmptyProgramNameShowsThatNoProgramsCouldBeLoaded)
{
    // The old editor goes first, so the next one is built after the name is emptied.
    editor = nullptr;

    processor->changeProgramName (0, {});

    editor.reset (dynamic_cast<Editor*> (processor->createEditor()));
    holdTimer();
    EXPECT_EQ (editor->programLabel.getText(), "Couldn't load Programs!");

    editor->timerCallback();
    // The message stays while the program number is unchanged; program 1 then shows its own name.
    EXPECT_EQ (editor->programLabel.getText(), "Couldn't load Programs!") << "kept until the program changes";

    processor->setCurrentProgram (1);
    editor->timerCallback();
    EXPECT_EQ (editor->programLabel.getText(), "EchoGamma");
}

TEST_F (EditorTest, TheFaceAsTheUserSeesIt)
{
    holdTimer();
    auto& e = getEditor();
    setEngineLevel (*processor, 0.6f);
    e.timerCallback();
    // Pumping lets the lit meter and needle paint before the snapshot.
    GuiTestSupport::pump (50);

    const auto face = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
    GuiTestSupport::saveScreenshot (face, "editor.png");

    // The background shows where no control lies; the lit meter covers its dark face.
    const auto background = juce::ImageCache::getFromMemory (BinaryData::background_png, BinaryData::background_pngSize);
    // (20, 420) lies on bare background, while (178, 130) lies under the lit meter.
    EXPECT_EQ (face.getPixelAt (20, 420), background.getPixelAt (20, 420));
    EXPECT_NE (face.getPixelAt (178, 130), background.getPixelAt (178, 130));
}
