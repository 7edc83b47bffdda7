/*
 * Builds a grid of controls, one for each parameter row from firstRow to lastRow whose descriptor
 * has mainPanel 0. A group header goes in each time the group changes, and columns fill from top
 * to bottom. Controls write their parameter through setParameterById, which scales the control
 * value by the descriptor's max. refreshControls copies the parameter values back without
 * notifications. Each control carries its parameter id as its component ID, which both this panel
 * and the context menu use to find the parameter.
 */
#include "EditPanel.h"
#include "CContextMenu.h"
#include "ParameterHelpText.h"
#include "ParameterSlider.h"
#include "PluginProcessor.h"

// Group ids with their header text; a group missing here gets a header with empty text.
const EditGroupTitle editGroupTitles[numEditGroupTitles] =
{
    { "edit_circ", "THE CIRCUIT" },
    { "edit_tape", "THE TAPE" },
    { "edit_head", "THE HEADS" },
    { "edit_plus", "BEYOND THE SPACE" },
    { "edit_more", "BEYOND THE ANALOG" },
};

namespace
{
    const juce::Colour panelColour { 0xff0f180f };
    const juce::Colour headerColour { 0xffff8800 };
    const juce::Colour thumbColour { 0xfff0f0f0 };

    juce::String titleOfGroup (const juce::String& group)
    {
        for (const auto& row : editGroupTitles)
            if (group == row.groupId)
                return row.title;

        return {};
    }
}

EditPanel::EditPanel (Zk417_ex9AudioProcessor* processorToUse)
    : processor (processorToUse)
{
    lookAndFeel.setColour (juce::Slider::thumbColourId, thumbColour);
    setLookAndFeel (&lookAndFeel);

    // The menu must exist before any control is added, because each control registers it as a
    // mouse listener.
    contextMenu = std::make_unique<CContextMenu> (processor);

    for (int i = firstRow; i <= lastRow; ++i)
    {
        const auto& descriptor = parameterDescriptors[i];

        // Descriptors of one group must sit next to each other, or the group gets a second header
        // when it comes back.
        if (descriptor.mainPanel == 0)
            addControl (i, descriptor.group, descriptor.id, descriptor.name, descriptor.max);
    }

    // The last cell may have opened a column that stays empty.
    if (cellCount % rowsPerColumn == 0)
        panelWidth -= columnWidth;

    // For 22 cells in columns of 11, the last advance opens column 2 and widens the panel to 1020,
    // and the trim above brings it back to 680; the extra 10 adds to the lowest row's height.
    setBounds (getX(), getY(), panelWidth, panelHeight + 10);
}

EditPanel::~EditPanel()
{
    // Cleared before the look member is destroyed, while the controls still refer to it.
    setLookAndFeel (nullptr);

    // The controls outlive the menu by a moment: let none of them call it.
    for (auto* slider : sliders)
        slider->removeMouseListener (contextMenu.get());

    for (auto* toggle : switches)
        toggle->removeMouseListener (contextMenu.get());

    contextMenu.reset();
}

juce::Point<int> EditPanel::cellPosition (int cellColumn, int cellRow)
{
    // Cell column 1, row 2 lies at (460, 62); the 120-pixel offset is to the right of where each
    // label is attached on the left.
    return { cellColumn * columnWidth + 120, cellRow * rowHeight + 6 };
}

juce::Point<int> EditPanel::currentCell() const
{
    return cellPosition (column, row);
}

void EditPanel::advanceLayout()
{
    // Headers use this step too, so a header takes a cell like a control does.
    ++cellCount;
    ++row;

    // With 11 cells per column, leaving row 10 moves to row 0 of the next column.
    if (row >= rowsPerColumn)
    {
        ++column;
        row = 0;
    }

    panelWidth = juce::jmax (panelWidth, column * columnWidth + columnWidth);
    // The height is taken from the row after the advance, so a filled column wraps back to row 0
    // and keeps the height reached earlier.
    panelHeight = juce::jmax (panelHeight, row * rowHeight + 34);
}

void EditPanel::addControl (int index, const juce::String& group, const juce::String& id, const juce::String& name, int max)
{
    if (group != currentGroup)
    {
        currentGroup = group;
        auto* header = labels.add (std::make_unique<juce::Label> (group, titleOfGroup (group)));
        addAndMakeVisible (header);
        header->setColour (juce::Label::textColourId, headerColour);
        header->setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 16.0f, juce::Font::bold));
        header->setBounds (juce::Rectangle<int> (200, 24).withPosition (currentCell()));
        advanceLayout();
    }

    auto* parameter = processor->parameters[(size_t) index];
    juce::Component* control = nullptr;

    // A parameter whose max is 1 becomes a rocker switch; every other parameter becomes an integer
    // slider from 0 to max.
    if (max == 1)
    {
        auto* toggle = switches.add (std::make_unique<VRdRockerSwitch> (id));
        toggle->setClickingTogglesState (true);
        toggle->setStateTexts ("OFF", "ON");
        addAndMakeVisible (toggle);
        toggle->setComponentID (id);
        toggle->setBounds (juce::Rectangle<int> (250, 24).withPosition (currentCell()));
        // Set without notification, so building the panel writes nothing back to the host.
        toggle->setToggleState (parameter->getIntegerValue() != 0, juce::dontSendNotification);
        toggle->setTooltip (getParameterHelpText (id));
        toggle->addMouseListener (contextMenu.get(), false);
        toggle->addListener (this);

        if (id == "hum_freq")
            toggle->setStateTexts ("50", "60");

        control = toggle;
    }
    else
    {
        auto* slider = sliders.add (std::make_unique<ParameterSlider> (id));
        addAndMakeVisible (slider);
        slider->setComponentID (id);
        slider->setSliderStyle (juce::Slider::LinearHorizontal);
        slider->setTextBoxStyle (juce::Slider::TextBoxRight, false, 40, 20);
        slider->setRange (0.0, (double) max, 1.0);
        slider->setBounds (juce::Rectangle<int> (200, 24).withPosition (currentCell()));
        slider->setSliderSnapsToMousePosition (false);
        // Dragging 128 pixels covers the whole range.
        slider->setMouseDragSensitivity (128);

        // A double click (or an Alt click) goes back to the value the
        // parameter had when the panel was built.
        const auto value = (double) parameter->getIntegerValue();
        slider->setValue (value, juce::dontSendNotification);
        slider->setDoubleClickReturnValue (true, value, juce::ModifierKeys::altModifier);
        slider->setTooltip (getParameterHelpText (id));
        // The value popup is placed on this panel and hides 2000 ms after use.
        slider->setPopupDisplayEnabled (true, false, this, 2000);

        slider->onDragStart = [this, slider, index] { showValueInSuffix (*slider, index); };
        slider->onValueChange = [this, slider, index] { showValueInSuffix (*slider, index); };
        // Clearing the suffix at drag end leaves only the number between drags.
        slider->onDragEnd = [slider] { slider->setTextValueSuffix ({}); };

        // The component ID set above is how the menu finds this control's parameter.
        slider->addMouseListener (contextMenu.get(), false);
        slider->addListener (this);
        control = slider;
    }

    auto* label = labels.add (std::make_unique<juce::Label> ("lbl" + id, name));
    addAndMakeVisible (label);
    label->attachToComponent (control, true);
    label->setTooltip (getParameterHelpText (id));

    advanceLayout();
}

void EditPanel::paint (juce::Graphics& g)
{
    g.fillAll (panelColour);
}

void EditPanel::resized()
{
}

void EditPanel::sliderValueChanged (juce::Slider* slider)
{
    // Caused by user moves only; refreshControls sets values without notification, so it causes no
    // write back.
    setParameterById (slider->getComponentID(), slider->getValue());
}

void EditPanel::buttonClicked (juce::Button* button)
{
    setParameterById (button->getComponentID(), button->getToggleState() ? 1.0 : 0.0);
}

void EditPanel::setParameterById (const juce::String& componentId, double x)
{
    for (int r = firstRow; r <= lastRow; ++r)
    {
        if (componentId == parameterDescriptors[r].id)
        {
            // Scaled to the 0..1 range: a slider at 3 with max 12 sends 0.25. An id outside the
            // panel's rows is ignored.
            processor->parameters[(size_t) r]->setValueNotifyingHost ((float) (x / parameterDescriptors[r].max));
            return;
        }
    }
}

void EditPanel::showValueInSuffix (juce::Slider& slider, int index)
{
    const auto value = processor->parameters[(size_t) index]->getValue();

    // An engine that is being built or replaced is never read; the slider
    // keeps the text it showed last.
    if (auto dsp = processor->getEngineSlot().use())
    {
        // Zeroed, so the text is terminated even when the engine writes nothing.
        char text[128] = {};
        dsp->getParameterText (index, value, text);
        slider.setTextValueSuffix (" (" + juce::String (text) + ")");
    }
}

void EditPanel::refreshControls()
{
    for (auto* toggle : switches)
    {
        // A control whose id no longer maps to a parameter is left as it is.
        const auto index = Zk417_ex9AudioProcessor::findParameterIndex (toggle->getComponentID());

        if (index >= 0)
            toggle->setToggleState (processor->parameters[(size_t) index]->getIntegerValue() != 0, juce::dontSendNotification);
    }

    for (auto* slider : sliders)
    {
        const auto index = Zk417_ex9AudioProcessor::findParameterIndex (slider->getComponentID());

        if (index >= 0)
            slider->setValue ((double) processor->parameters[(size_t) index]->getIntegerValue(), juce::dontSendNotification);
    }
}
