#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class Zk417_ex9AudioProcessor;

// The "Global Settings" panel over the face: output level, tooltips and MIDI
// program changes. A change goes into the processor at once; the settings
// file is written when the editor closes the panel after a change, and when
// the panel goes with the editor.
class ZK417SettingsPanel : public juce::Component,
                           public juce::Button::Listener,
                           public juce::ComboBox::Listener
{
public:
    explicit ZK417SettingsPanel (Zk417_ex9AudioProcessor* processor);
    ~ZK417SettingsPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* comboBox) override;

    // Sets the setting with that id from a control value counted from the
    // setting's minimum, then recomputes the output gain.
    void setSettingById (const juce::String& id, double x);

    // Writes the settings file when a setting changed since it was last
    // written; false when that write failed.
    bool saveChanges();

    const juce::OwnedArray<juce::Label>& getLabels() const noexcept { return labels; }
    const juce::OwnedArray<juce::ToggleButton>& getToggles() const noexcept { return toggles; }
    const juce::OwnedArray<juce::ComboBox>& getComboBoxes() const noexcept { return comboBoxes; }

    static constexpr int panelWidth = 480;
    static constexpr int panelHeight = 240;

private:
    juce::ComboBox* addComboBox (const juce::String& id, const juce::String& label);
    void addToggle (const juce::String& id, const juce::String& label, bool state);
    juce::Rectangle<int> nextCell (int width) const;
    void advanceRow();

    Zk417_ex9AudioProcessor* processor;
    int row = 0;
    int column = 0;
    bool changedSinceSaved = false;
    juce::OwnedArray<juce::Label> labels;
    juce::OwnedArray<juce::ToggleButton> toggles;
    juce::OwnedArray<juce::ComboBox> comboBoxes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZK417SettingsPanel)
};
