/*
 * Builds the global settings panel: one control per GlobalSettings descriptor, a toggle for
 * two-value ranges and a combo box otherwise. nextCell and advanceRow place the controls in
 * columns of eight. Each control's component ID is its descriptor's id, and its listener callback
 * passes the ID to setSettingById. setSettingById writes the processor's atomic setting and
 * recomputes the output gain. saveChanges writes the settings file only after a change, while the
 * destructor always saves.
 */
#include "ZK417SettingsPanel.h"
#include "GlobalSettings.h"
#include "PluginProcessor.h"

namespace
{
    const juce::Colour panelColour { 0xf91f2222 };
    const juce::Colour frameColour { 0xffc0c0c0 };
    const juce::Colour titleColour { 0xff000000 };

    constexpr int rowsPerColumn = 8;

    // The output level's choices, one per level from its minimum up.
    const char* const outputLevelTexts[] = { "-3 dB", "-1,5 dB", "0 dB", "+1,5 dB", "+3 dB" };
}

// The processor must outlive the panel: the destructor saves through it.
ZK417SettingsPanel::ZK417SettingsPanel (Zk417_ex9AudioProcessor* processorToUse)
    : processor (processorToUse)
{
    setSize (panelWidth, panelHeight);

    for (int i = 0; i < numGlobalSettings; ++i)
    {
        const auto& descriptor = GlobalSettings::globalSettingDescriptors[i];
        const auto value = processor->globalSettings[(size_t) i].load();

        // A range of exactly two values becomes a toggle. Every wider range gets the five
        // output-level choices, with ids 1 to 5.
        if (descriptor.max - descriptor.min == 1)
        {
            // Any stored value other than 0 shows the toggle as on.
            addToggle (descriptor.id, descriptor.label, value != 0);
        }
        else
        {
            auto* comboBox = addComboBox (descriptor.id, descriptor.label);
            int itemId = 1;

            for (auto* text : outputLevelTexts)
                comboBox->addItem (TRANS (text), itemId++);

            // A stored level outside the choices leaves nothing selected.
            comboBox->setSelectedItemIndex (value - descriptor.min, juce::dontSendNotification);
        }
    }
}

ZK417SettingsPanel::~ZK417SettingsPanel()
{
    processor->saveSettings();
}

juce::Rectangle<int> ZK417SettingsPanel::nextCell (int width) const
{
    // Columns are 360 pixels apart and start at x 140, which leaves room for captions attached on
    // the left. Rows are 38 apart below the 24-pixel title bar. The ninth control is in row 0 of
    // column 1, at x 500 and y 44.
    return { column * 360 + 140, row * 38 + 44, width, 24 };
}

void ZK417SettingsPanel::advanceRow()
{
    // After eight rows the next control starts the following column.
    if (++row == rowsPerColumn)
    {
        row = 0;
        ++column;
    }
}

juce::ComboBox* ZK417SettingsPanel::addComboBox (const juce::String& id, const juce::String& label)
{
    // The owned array keeps the combo box and hands back a plain pointer to it.
    auto* comboBox = comboBoxes.add (std::make_unique<juce::ComboBox> (id));
    addAndMakeVisible (comboBox);
    comboBox->setComponentID (id);
    comboBox->setEditableText (false);
    comboBox->setBounds (nextCell (200));
    comboBox->addListener (this);

    auto* caption = labels.add (std::make_unique<juce::Label> (id, label));
    addAndMakeVisible (caption);
    // Attached on the left, inside the 140 pixels that nextCell leaves free.
    caption->attachToComponent (comboBox, true);
    caption->setEditable (false, false, false);

    advanceRow();
    return comboBox;
}

void ZK417SettingsPanel::addToggle (const juce::String& id, const juce::String& label, bool state)
{
    auto* toggle = toggles.add (std::make_unique<juce::ToggleButton> (id));
    addAndMakeVisible (toggle);
    toggle->setComponentID (id);
    toggle->setButtonText (label);
    toggle->setBounds (nextCell (250));
    toggle->addListener (this);
    toggle->setToggleState (state, juce::dontSendNotification);

    advanceRow();
}

void ZK417SettingsPanel::paint (juce::Graphics& g)
{
    g.fillAll (panelColour);

    g.setColour (frameColour);
    g.drawRect (getLocalBounds().toFloat(), 3.0f);
    // The frame colour also fills the title bar behind the black title.
    g.fillRect (0, 0, getWidth(), 24);

    g.setColour (titleColour);
    g.setFont (18.0f);
    g.drawText ("Global Settings", 0, 0, getWidth(), 24, juce::Justification::centred, true);
}

// Positions are fixed when each control is added, so resizing moves nothing.
void ZK417SettingsPanel::resized()
{
}

void ZK417SettingsPanel::buttonClicked (juce::Button* button)
{
    // A toggle passes 1 when on and 0 when off, as a choice index.
    setSettingById (button->getComponentID(), button->getToggleState() ? 1.0 : 0.0);
}

void ZK417SettingsPanel::comboBoxChanged (juce::ComboBox* comboBox)
{
    setSettingById (comboBox->getComponentID(), comboBox->getSelectedItemIndex());
}

bool ZK417SettingsPanel::saveChanges()
{
    if (! changedSinceSaved)
        return true;

    // A failed save leaves the flag set, so the next call tries again.
    changedSinceSaved = ! processor->saveSettings();
    return ! changedSinceSaved;
}

void ZK417SettingsPanel::setSettingById (const juce::String& id, double x)
{
    changedSinceSaved = true;

    for (int i = 0; i < numGlobalSettings; ++i)
    {
        const auto& descriptor = GlobalSettings::globalSettingDescriptors[i];

        if (id == descriptor.id)
        {
            // The index is offset by the descriptor's minimum. The third choice, index 2, of a
            // setting whose minimum is -2 stores 0. An id that matches no descriptor stores
            // nothing.
            processor->globalSettings[(size_t) i] = (int) x + descriptor.min;
            break;
        }
    }

    // The audio thread picks the new gain up with its next block.
    processor->outputGain = GlobalSettings::outputGainForLevel (processor->globalSettings[outputLevelSetting].load());
}
