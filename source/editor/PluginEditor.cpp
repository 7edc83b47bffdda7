/*
 * Builds the editor face from the editorControls layout table. Each row's film strip is loaded
 * from embedded binary data and placed as a button, a meter animation, a knob or a switch, in the
 * row ranges fixed below. Knobs and switches are bound to parameters through their component IDs.
 * sliderValueChanged and buttonClicked send user changes to the host, while the timer pulls
 * parameter values, the program number, the update state and the engine level back into the
 * controls without notifications. mouseDown handles presses on the program label, the write button
 * and the about hot spots. The panels are added after the face controls, so they lie above them.
 */
#include "PluginEditor.h"
#include "BinaryData.h"
#include "EditorControls.h"
#include "GlobalSettings.h"
#include "ParameterHelpText.h"

#include <cstring>

namespace
{
    // Which member each row of the layout table builds.
    using Editor = Zk417_ex9AudioProcessorEditor;
    constexpr int firstButtonRows[] = { Editor::prevButton, Editor::nextButton, Editor::writeButton, Editor::fileButton };
    constexpr int lastButtonRows[] = { Editor::editButton, Editor::settingsButton, Editor::helpButton };
    constexpr int meterRows[] = { Editor::meterLamp, Editor::vuNeedle, Editor::meterOverlay, Editor::levelLed };
    // Rows 0 to 3 are the first buttons, rows 4 to 6 the last buttons, rows 7 to 10 the meters,
    // rows 11 to 20 the knobs (ten, which is numKnobs), and the switches run from row 21 to the
    // end of the table.
    constexpr int firstButtonRow = 0, lastButtonRow = 4, meterRow = 7, knobRow = 11, toggleRow = 21;

    // The mode knob's strip has one frame per mode, so modeFrames and numModes must stay equal.
    constexpr int knobFrames = 97, modeFrames = 12, numModes = 12;

    // The engine writes at most 40 bytes of text.
    constexpr size_t valueTextSize = 128;

    juce::Image loadImage (const char* fileName)
    {
        int size = 0;
        // Every dot is replaced, following the embedded-resource naming: "knob.png" becomes
        // "knob_png".
        const auto resource = juce::String (fileName).replaceCharacter ('.', '_');

        if (const auto* data = BinaryData::getNamedResource (resource.toRawUTF8(), size))
            return juce::ImageCache::getFromMemory (data, size);

        // An unknown name gives a null image rather than failing.
        return {};
    }

    template <size_t size>
    int slotOf (const std::array<int, size>& parameters, int parameter)
    {
        // This is a linear search; a parameter in no slot asserts in debug builds and falls back
        // to slot 0.
        for (size_t i = 0; i < size; ++i)
            if (parameters[i] == parameter)
                return (int) i;

        jassertfalse;
        return 0;
    }

    bool isRightClick (const juce::MouseEvent& event)
    {
        // The event's own button state: the pointer's state when the event is
        // handled may already be past a quick click.
        return event.mods.isRightButtonDown();
    }

    bool isInside (const EditorArea& area, int x, int y)
    {
        // The test is half-open: with x = 10 and width = 5, only 10 to 14 lie inside.
        return x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
    }
}

//==============================================================================
Zk417_ex9AudioProcessorEditor::Zk417_ex9AudioProcessorEditor (Zk417_ex9AudioProcessor& processorToUse)
    : AudioProcessorEditor (processorToUse),
      processor (processorToUse),
      openUrl ([] (const juce::URL& url) { url.launchInDefaultBrowser(); })
{
    setSize (editorWidth, editorHeight);

    tooltipWindow = std::make_unique<myToolTipWindow>();
    // The tooltip switch is read here and again whenever the settings panel closes.
    tooltipWindow->showTips = processor.globalSettings[showToolTipsSetting].load() > 0;

    innerDialog = std::make_unique<InnerDialog>();
    innerDialog->setLayout (600, 210, 150);
    addChildComponent (innerDialog.get());
    innerDialog->centreWithSize (innerDialog->getWidth(), innerDialog->getHeight());

    // Only listens to the parameter controls for right clicks; never shown.
    contextMenu = std::make_unique<CContextMenu> (&processor);

    for (int row = firstButtonRow; row < firstButtonRow + 4; ++row)
    {
        const auto& control = editorControls[row];
        // Subtracting firstButtonRow maps the table row onto the order in firstButtonRows.
        auto& button = buttons[firstButtonRows[row - firstButtonRow]];
        setupButton (button, loadImage (control.strip), control.x);

        if (&button == &buttons[prevButton] || &button == &buttons[nextButton])
            button.setRepeatSpeed (500, 150, -1);
    }

    buttons[prevButton].onClick = [this] { stepProgram (false); };
    buttons[nextButton].onClick = [this] { stepProgram (true); };
    buttons[fileButton].onClick = [this] { showProgramMenu(); };

    // The write button acts on the press itself (left or right button).
    buttons[writeButton].addMouseListener (this, false);
    // With this listener, presses on the label reach this editor's mouseDown, where eventComponent
    // tells them apart.
    programLabel.addMouseListener (this, false);

    programLabel.setBounds (programLabelArea.x, programLabelArea.y, programLabelArea.width, programLabelArea.height);
    const int currentNumber = processor.currentProgramNumber.load();
    const auto currentName = processor.getStoredProgramName (currentNumber);
    programLabel.setText (currentName.isNotEmpty() ? currentName : juce::String ("Couldn't load Programs!"),
                          juce::dontSendNotification);
    // Recording the number shown keeps the first timer tick from relabelling at once.
    shownProgramNumber = currentNumber;
    programLabel.setFont (juce::Font (14.0f, juce::Font::bold));
    programLabel.setColour (juce::Label::textColourId, juce::Colour (0xffabab2a));
    // Neither a single nor a double click opens the text editor; only a right click does, through
    // showEditor in mouseDown. Losing focus discards the edit.
    programLabel.setEditable (false, false, true);
    programLabel.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (programLabel);

    for (int row = lastButtonRow; row < lastButtonRow + 3; ++row)
    {
        const auto& control = editorControls[row];
        auto& button = buttons[lastButtonRows[row - lastButtonRow]];
        setupButton (button, loadImage (control.strip), control.x);
    }

    buttons[editButton].onClick = [this] { togglePanel (*editPanel); };
    buttons[settingsButton].onClick = [this] { togglePanel (*settingsPanel); };
    buttons[helpButton].onClick = [this] { showHelpMenu(); };

    for (int row = meterRow; row < meterRow + numMeterAnimations; ++row)
    {
        const auto& control = editorControls[row];
        auto& animation = meterAnimations[meterRows[row - meterRow]];
        animation.setImage (loadImage (control.strip), control.frames);
        animation.setBounds (control.x, control.y, animation.getFrameWidth(), animation.getFrameHeight());
        addAndMakeVisible (animation);

        // The overlay is fixed at its first frame, and the LED starts fully transparent until the
        // timer sets a level.
        if (&animation == &meterAnimations[meterOverlay])
            animation.setPosition (0.0f);
        else if (&animation == &meterAnimations[levelLed])
            animation.setOpacity (0.0f);
    }

    for (int row = knobRow; row < toggleRow; ++row)
    {
        const auto& control = editorControls[row];
        // Slots come from knobParameters, so the table rows may list the knobs in any order.
        auto& knob = knobs[slotOf (knobParameters, control.parameter)];
        setupKnob (control.parameter, knob, loadImage (control.strip),
                   control.parameter == knobParameters[modeSelector] ? modeFrames : knobFrames,
                   control.x, control.y);
    }

    // This replaces the 0 to 1 range that setupKnob set, giving steps 0 to 11. Mode 3 is sent as 3
    // / 11 ≈ 0.273, and the timer shows 11 × 0.273 = 3 again.
    knobs[modeSelector].setRange (0.0, numModes - 1, 1.0);

    for (int row = toggleRow; row < numEditorControls; ++row)
    {
        const auto& control = editorControls[row];
        setupToggle (control.parameter, toggles[slotOf (toggleParameters, control.parameter)],
                     loadImage (control.strip), control.x, control.y);
    }

    programLabel.setTooltip ("Click to open the Program list, right click to edit the Program name.");
    buttons[writeButton].setTooltip ("Click to overwrite current Program, right click to select a different Program number.");
    buttons[fileButton].setTooltip ("Import/Export presets/banks and other functions.");
    buttons[nextButton].setTooltip ("Recall next Program.");
    buttons[prevButton].setTooltip ("Recall previous Program.");
    buttons[editButton].setTooltip ("Click to open/close the Edit Window.");
    buttons[settingsButton].setTooltip ("Click to open/close the Setting Window.");
    buttons[helpButton].setTooltip ("Click for an helpful menu.");

    // The chooser and the panels start hidden; their own code shows them.
    writeProgramSelector = std::make_unique<WriteProgramSelector>();
    addChildComponent (writeProgramSelector.get());
    writeProgramSelector->centreWithSize (writeProgramSelector->getWidth(), writeProgramSelector->getHeight());

    editPanel = std::make_unique<EditPanel> (&processor);
    editPanel->setTopLeftPosition (0, panelTop);
    addChildComponent (editPanel.get());

    settingsPanel = std::make_unique<ZK417SettingsPanel> (&processor);
    settingsPanel->setTopLeftPosition (settingsPanelLeft, panelTop);
    addChildComponent (settingsPanel.get());

    aboutScreen = std::make_unique<VRdAboutScreen>();
    // The about screen is given the editor's whole size.
    aboutScreen->setScreenSize (getWidth(), getHeight());
    addChildComponent (aboutScreen.get());

    // The chooser lies over a message, and a message over the about screen.
    panelKeys = std::make_unique<PanelKeys> (std::vector<juce::Component*> { writeProgramSelector.get(), innerDialog.get(),
                                                                             aboutScreen.get() });
    // This must follow every addChildComponent above, because listenTo covers only the components
    // present at the time of the call.
    panelKeys->listenTo (*this);

    // The first call fills the controls before the first 40 ms tick.
    timerCallback();
    startTimer (timerPeriodMs);
}

Zk417_ex9AudioProcessorEditor::~Zk417_ex9AudioProcessorEditor()
{
    // The timer is stopped before the members that its callback reads are destroyed.
    stopTimer();
}

//==============================================================================
void Zk417_ex9AudioProcessorEditor::setupKnob (int index, FilmstripSlider& knob, const juce::Image& strip,
                                               int frames, int x, int y)
{
    knob.setImage (strip, frames);
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // With no text box, the value text is seen only in the popup enabled below.
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 90, 0);
    // The knob works on the normalised 0 to 1 value that the parameters hold.
    knob.setRange (0.0, 1.0, 0.0);
    knob.setBounds (x, y, knob.getFrameWidth(), knob.getFrameHeight());
    knob.setSliderSnapsToMousePosition (false);
    // A drag of about 128 pixels sweeps the whole range.
    knob.setMouseDragSensitivity (128);
    knob.addListener (this);

    // The component ID is how sliderValueChanged and the context menu find the parameter again.
    const juce::String id (parameterDescriptors[index].id);
    knob.setComponentID (id);
    knob.addMouseListener (contextMenu.get(), false);
    addAndMakeVisible (knob);
    knob.setTooltip (getParameterHelpText (id));
    // The popup shows while dragging, not on hover, inside this editor, and hides 2000 ms after
    // the last change.
    knob.setPopupDisplayEnabled (true, false, this, 2000);

    // This sets the text once now, so the popup is right even before the knob is first moved.
    refreshValueText (knob, index);

    // Slider listeners run before onValueChange, so the text follows the value just sent.
    knob.onValueChange = knob.onDragStart = [this, &knob, index] { refreshValueText (knob, index); };
}

void Zk417_ex9AudioProcessorEditor::setupToggle (int index, FilmstripToggleButton& toggle, const juce::Image& strip,
                                                 int x, int y)
{
    toggle.setImage (strip);
    toggle.setBounds (x, y, toggle.getFrameWidth(), toggle.getFrameHeight());

    const juce::String id (parameterDescriptors[index].id);
    toggle.setComponentID (id);
    // Switch clicks reach buttonClicked; the top-row buttons use onClick instead.
    toggle.addListener (this);
    toggle.addMouseListener (contextMenu.get(), false);
    addAndMakeVisible (toggle);
    toggle.setTooltip (getParameterHelpText (id));
}

void Zk417_ex9AudioProcessorEditor::setupButton (FilmstripButton& button, const juce::Image& strip, int x)
{
    button.setImage (strip);
    // All top-row buttons share the row at y = 54; only x comes from the table.
    button.setBounds (x, 54, button.getFrameWidth(), button.getFrameHeight());
    button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (button);
}

void Zk417_ex9AudioProcessorEditor::refreshValueText (FilmstripSlider& knob, int index)
{
    // Never an engine that is being rebuilt: the knob keeps its previous text then.
    if (auto dsp = processor.getEngineSlot().use())
    {
        // The buffer is zero-filled and strnlen is bounded by its size, so the read stops at the
        // buffer's end even if the engine writes no terminator.
        char text[valueTextSize] = {};
        dsp->getParameterText (index, processor.parameters[(size_t) index]->getValue(), text);
        // The engine's text becomes the slider's value suffix.
        knob.setTextValueSuffix (juce::String::fromUTF8 (text, (int) strnlen (text, sizeof (text))));
    }
}

//==============================================================================
void Zk417_ex9AudioProcessorEditor::paint (juce::Graphics& g)
{
    // The image cache keeps the decoded background, so repaints do not decode it again.
    const auto background = juce::ImageCache::getFromMemory (BinaryData::background_png, BinaryData::background_pngSize);

    // If the image is missing, nothing is drawn.
    if (background.isValid())
        g.drawImageAt (background, 0, 0);
}

// The editor has a fixed size and absolute positions, so there is nothing to lay out.
void Zk417_ex9AudioProcessorEditor::resized()
{
}

void Zk417_ex9AudioProcessorEditor::parentHierarchyChanged()
{
    // The window's own component gets the keys when nothing in it has the
    // focus (after the program name was edited, for one).
    auto* window = getTopLevelComponent();

    // Without a host window, the editor is its own top-level component; passing null then lets go
    // of any window listened to before. The null check covers calls before panelKeys exists.
    if (panelKeys != nullptr)
        panelKeys->listenToWindow (window != this ? window : nullptr);
}

//==============================================================================
void Zk417_ex9AudioProcessorEditor::timerCallback()
{
    const auto valueOf = [this] (int index) { return processor.parameters[(size_t) index]->getValue(); };

    // The mode selector is skipped because its range is 0 to 11 rather than 0 to 1.
    for (int k = 0; k < numKnobs; ++k)
        if (k != modeSelector)
            knobs[k].setValue (valueOf (knobParameters[(size_t) k]), juce::dontSendNotification);

    knobs[modeSelector].setValue ((double) (11.0f * valueOf (knobParameters[modeSelector])), juce::dontSendNotification);

    for (int t = 0; t < numToggles; ++t)
        toggles[t].setToggleState (valueOf (toggleParameters[(size_t) t]) == 1.0f, juce::dontSendNotification);

    // The edit panel is refreshed only while it can be seen.
    if (editPanel->isVisible())
        editPanel->refreshControls();

    if (processor.currentProgramNumber.load() != shownProgramNumber)
        updateProgramLabel ({});

    // The count runs 1 to 100 and then resets on 101, so tick 50 comes about 2 s after opening and
    // then once every 101 ticks (about 4 s). An available update is therefore shown again each
    // cycle.
    if (++timerTicks > 100)
        timerTicks = 0;
    else if (timerTicks == 50 && processor.updateResult->getState() == UpdateState::updateAvailable)
        showUpdateResult();

    // The lamp strip shows frame 0 when mains is on and the last frame when it is off.
    meterAnimations[meterLamp].setPosition (valueOf (ParameterIndex::mains) == 1.0f ? 0.0f : 1.0f);

    // The level stays 0 while no engine can be used, so the needle drops to rest.
    float level = 0.0f;

    if (auto dsp = processor.getEngineSlot().use())
        level = dsp->getLevel();

    meterAnimations[vuNeedle].setPosition (level);
    // Cubing keeps the LED dark at low levels: 0.5 gives an opacity of 0.125, and anything at 1 or
    // above is clamped to fully lit.
    meterAnimations[levelLed].setOpacity (juce::jlimit (0.0f, 1.0f, level * level * level));
    meterAnimations[levelLed].repaint();
}

void Zk417_ex9AudioProcessorEditor::sliderValueChanged (juce::Slider* slider)
{
    // A negative index means the slider is bound to no parameter.
    const int index = Zk417_ex9AudioProcessor::findParameterIndex (slider->getComponentID());

    if (index < 0)
        return;

    auto value = (float) slider->getValue();

    if (index == ParameterIndex::modeSelect)
        value = value / 11.0f;

    // The host is told of the change; the next timer tick then reads the same value back.
    processor.parameters[(size_t) index]->setValueNotifyingHost (value);
}

void Zk417_ex9AudioProcessorEditor::buttonClicked (juce::Button* button)
{
    const int index = Zk417_ex9AudioProcessor::findParameterIndex (button->getComponentID());

    if (index < 0)
        return;

    // The toggle state maps to 1.0 or 0.0, the values timerCallback tests for.
    processor.parameters[(size_t) index]->setValueNotifyingHost (button->getToggleState() ? 1.0f : 0.0f);
}

//==============================================================================
void Zk417_ex9AudioProcessorEditor::mouseDown (const juce::MouseEvent& event)
{
    auto* component = event.eventComponent;
    // The safe pointer becomes null if the editor is deleted during the modal calls below.
    const SafePointer<Zk417_ex9AudioProcessorEditor> editor (this);

    if (component == &programLabel)
    {
        if (isRightClick (event))
            programLabel.showEditor();
        else
            showProgramList();
    }
    else if (component == &buttons[writeButton])
    {
        if (isRightClick (event))
        {
            // A result of -1 or less means no location was chosen.
            const int location = chooseWriteLocation();

            if (editor != nullptr && location > -1)
                writeProgram (location);
        }
        else
        {
            // A left press overwrites the program that is current now.
            writeProgram (processor.getCurrentProgram());
        }
    }

    // The menus and the chooser run modal loops, in which the host may close the window.
    if (editor == nullptr)
        return;

    // The position is local to eventComponent, so it is label or button coordinates when the press
    // came from them.
    const auto x = (int) event.position.x;
    const auto y = (int) event.position.y;

    // The hot spots only ever match on the editor's own surface: the label and
    // the write button are smaller than their offsets.
    if (isInside (aboutHotSpots[0], x, y))
        showAboutScreen();

    if (isInside (aboutHotSpots[1], x, y))
        showAboutScreen();
}

//==============================================================================
void Zk417_ex9AudioProcessorEditor::showAboutScreen()
{
    aboutScreen->show();
}

void Zk417_ex9AudioProcessorEditor::togglePanel (juce::Component& panel)
{
    auto& animator = juce::Desktop::getInstance().getAnimator();

    if (! panel.isVisible())
    {
        // The panel is brought in front of its siblings and given focus before it fades in.
        panel.toFront (true);
        // fadeIn makes the panel visible, so the isVisible test above sees it as open.
        animator.fadeIn (&panel, panelFadeMs);
        return;
    }

    // A tooltip setting changed in the panel takes effect as it closes.
    if (&panel == settingsPanel.get())
        tooltipWindow->showTips = processor.globalSettings[showToolTipsSetting].load() > 0;

    // fadeOut hides the panel at once and animates a copy of it, so a second click straight away
    // opens it again.
    animator.fadeOut (&panel, panelFadeMs);

    // Written as the panel closes, where a failure can still be told (when
    // the panel goes with the editor, no message can show).
    if (&panel == settingsPanel.get() && ! settingsPanel->saveChanges())
        innerDialog->show ("Settings not saved.",
                           "The settings could not be saved to the file\n"
                               + juce::File (processor.settingsFolder).getChildFile ("Settings.xml").getFullPathName()
                               + "\nThey are kept only until you close the plug-in.",
                           "OK", "CANCEL", nullptr);
}

juce::URL Zk417_ex9AudioProcessorEditor::makeSitePage (const juce::String& pathAndQuery)
{
    // Trailing slashes are trimmed, so a site address ending in "/" followed by a path starting
    // with "/" gives a single slash.
    return juce::URL (juce::String (makerSiteUrl).trimCharactersAtEnd ("/") + pathAndQuery);
}
