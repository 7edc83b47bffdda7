#pragma once

#include "ParameterIndex.h"
#include "VRdRockerSwitch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class CContextMenu;
class Zk417_ex9AudioProcessor;

// The header text of one parameter group of the edit panel.
struct EditGroupTitle
{
    char groupId[16];
    char title[128];
};

constexpr int numEditGroupTitles = 5;

extern const EditGroupTitle editGroupTitles[numEditGroupTitles];

// The panel over the face for the parameters that the face does not show
// (the machine's wear, tape, heads and extras): one labelled slider or rocker
// switch per parameter, grouped under headers in columns of 11 cells. The
// editor shows it over the face and refreshes it on its timer while visible.
class EditPanel : public juce::Component,
                  public juce::Slider::Listener,
                  public juce::Button::Listener
{
public:
    explicit EditPanel (Zk417_ex9AudioProcessor* processor);
    ~EditPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;

    // Sets every control from its parameter, without notifications.
    void refreshControls();

    // Sets the parameter with that id (one of the panel's rows) from a
    // control value 0..max, telling the host.
    void setParameterById (const juce::String& componentId, double x);

    // Shows the engine's text for the parameter's value after the slider's number.
    void showValueInSuffix (juce::Slider& slider, int index);

    // Layout constants: cells per column, column pitch and row pitch.
    static constexpr int cellsPerColumn = 11;
    static constexpr int columnWidth = 340;
    static constexpr int rowHeight = 28;

    // Where the control (or header) of a grid cell lies.
    static juce::Point<int> cellPosition (int column, int row);

    const juce::OwnedArray<juce::Label>& getLabels() const noexcept { return labels; }
    const juce::OwnedArray<VRdRockerSwitch>& getSwitches() const noexcept { return switches; }
    const juce::OwnedArray<juce::Slider>& getSliders() const noexcept { return sliders; }
    int getCellCount() const noexcept { return cellCount; }
    CContextMenu& getContextMenu() noexcept { return *contextMenu; }

private:
    void addControl (int index, const juce::String& group, const juce::String& id, const juce::String& name, int max);
    void advanceLayout();
    juce::Point<int> currentCell() const;

    Zk417_ex9AudioProcessor* processor;
    int firstRow = ParameterIndex::hissLevel;
    int lastRow = numParameters - 1;
    int rowsPerColumn = cellsPerColumn;
    int row = 0;
    int column = 0;
    int cellCount = 0;
    int panelWidth = 0;
    int panelHeight = 0;
    juce::String currentGroup;
    juce::OwnedArray<juce::Label> labels;
    juce::OwnedArray<VRdRockerSwitch> switches;
    juce::OwnedArray<juce::Slider> sliders;
    juce::LookAndFeel_V4 lookAndFeel;
    std::unique_ptr<CContextMenu> contextMenu;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditPanel)
};
