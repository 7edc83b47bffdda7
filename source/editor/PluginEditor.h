#pragma once

#include "Animation.h"
#include "CContextMenu.h"
#include "EditPanel.h"
#include "FilmstripButton.h"
#include "FilmstripSlider.h"
#include "FilmstripToggleButton.h"
#include "InnerDialog.h"
#include "PanelKeys.h"
#include "ParameterIndex.h"
#include "PluginProcessor.h"
#include "VRdAboutScreen.h"
#include "WriteProgramSelector.h"
#include "ZK417SettingsPanel.h"
#include "myToolTipWindow.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

// The plug-in's own window: a fixed 1024 x 447 face of film-strip controls
// over one background image, with the program name, the VU meter and the
// panels that open over the face. A 40 ms timer pulls the parameter values,
// the current program, the update result and the engine's level into it.
class Zk417_ex9AudioProcessorEditor : public juce::AudioProcessorEditor,
                                      public juce::Timer,
                                      public juce::Slider::Listener,
                                      public juce::Button::Listener
{
public:
    using myToolTipWindow = ::myToolTipWindow;

    explicit Zk417_ex9AudioProcessorEditor (Zk417_ex9AudioProcessor& processorToUse);
    ~Zk417_ex9AudioProcessorEditor() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void parentHierarchyChanged() override;

    void timerCallback() override;
    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;

    //==============================================================================
    // Program and bank menu (file button).
    void showProgramMenu();
    void performProgramMenuItem (int itemId);

    // The full path of the program or bank file the user picks in JUCE's own
    // file browser, with the file kind's extension; empty when cancelled.
    juce::String chooseProgramOrBankFile (bool forImport, bool isProgram);

    // Shows text, or the current program's stored name when text is empty,
    // and notes the program number shown.
    void updateProgramLabel (juce::String text);

    // The program list of a left click on the program label.
    void showProgramList();

    //==============================================================================
    // Writing programs (write button) and stepping (prev and next).
    void writeProgram (int location);
    int chooseWriteLocation();
    void stepProgram (bool up);

    // Says that what (a program or the bank) could not be saved to the
    // default bank file, and where that file is.
    void reportNotSaved (const juce::String& title, const juce::String& what);

    //==============================================================================
    // Help menu and update notice.
    void showHelpMenu();
    void performHelpMenuItem (int itemId);
    void showUpdateResult();
    void openDownloadPage (int result);

    //==============================================================================
    // Indices into buttons, toggles, knobs and meterAnimations.
    enum ButtonIndex { writeButton, fileButton, nextButton, prevButton, editButton, settingsButton, helpButton, numButtons };
    enum MeterIndex { vuNeedle, meterLamp, meterOverlay, levelLed, numMeterAnimations };
    static constexpr int numToggles = 3;
    static constexpr int numKnobs = 10;
    static constexpr int modeSelector = 3;

    // Parameter index of each knob and switch.
    static constexpr std::array<int, numKnobs> knobParameters
    {
        ParameterIndex::inputLeft, ParameterIndex::inputRight, ParameterIndex::dryLevel, ParameterIndex::modeSelect,
        ParameterIndex::repeatRate, ParameterIndex::intensity, ParameterIndex::echoVolume, ParameterIndex::bass,
        ParameterIndex::treble, ParameterIndex::reverbVolume
    };

    static constexpr std::array<int, numToggles> toggleParameters
    {
        ParameterIndex::drySwitch, ParameterIndex::mains, ParameterIndex::syncSwitch
    };

    static constexpr int timerPeriodMs = 40;
    static constexpr int panelFadeMs = 100;
    static constexpr int panelTop = 92;
    static constexpr int settingsPanelLeft = 272;

    //==============================================================================
    std::unique_ptr<myToolTipWindow> tooltipWindow;
    // The same object as the base class's processor, with its own type: the
    // name hides the base's member on purpose.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow-field")
    Zk417_ex9AudioProcessor& processor;
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    std::unique_ptr<InnerDialog> innerDialog;
    std::unique_ptr<VRdAboutScreen> aboutScreen;
    juce::Label programLabel;
    std::unique_ptr<WriteProgramSelector> writeProgramSelector;
    FilmstripButton buttons[numButtons];
    FilmstripToggleButton toggles[numToggles];
    FilmstripSlider knobs[numKnobs];
    Animation meterAnimations[numMeterAnimations];
    int timerTicks = 0;
    juce::String lastFolder;
    int shownProgramNumber = 0;
    std::unique_ptr<EditPanel> editPanel;
    std::unique_ptr<ZK417SettingsPanel> settingsPanel;
    std::unique_ptr<CContextMenu> contextMenu;

    // Opens a web page; tests replace it so that no browser starts.
    std::function<void (const juce::URL&)> openUrl;

    // Return and Escape for the chooser, the message or the about screen,
    // from wherever the focus is in the window.
    std::unique_ptr<PanelKeys> panelKeys;

private:
    void setupKnob (int index, FilmstripSlider& knob, const juce::Image& strip, int frames, int x, int y);
    void setupToggle (int index, FilmstripToggleButton& toggle, const juce::Image& strip, int x, int y);
    void setupButton (FilmstripButton& button, const juce::Image& strip, int x);

    // Sets a knob's value text to the engine's text for its parameter's value;
    // keeps the previous text while no engine can be used.
    void refreshValueText (FilmstripSlider& knob, int index);

    void showAboutScreen();

    // The edit and settings buttons: fade the panel in, or out when it is up.
    void togglePanel (juce::Component& panel);

    static juce::URL makeSitePage (const juce::String& pathAndQuery);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Zk417_ex9AudioProcessorEditor)
};
