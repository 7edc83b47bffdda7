#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The program-location chooser: a modal panel inside the editor that lists
// the named programs and gives back the one picked for writing, or -1.
// Escape cancels it and Return writes, as its two buttons do.
class WriteProgramSelector : public juce::Component,
                             public juce::Button::Listener
{
public:
    WriteProgramSelector();
    ~WriteProgramSelector() override;

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void buttonClicked (juce::Button* button) override;

    std::unique_ptr<juce::Label> lblTitle;
    std::unique_ptr<juce::ComboBox> cmbProgram;
    std::unique_ptr<juce::TextButton> cancelButton;
    std::unique_ptr<juce::TextButton> writeButton;
    juce::ComponentAnimator animator;
    int result = -1;
    juce::LookAndFeel_V4 lookAndFeel;

    static constexpr int fadeMilliseconds = 150;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WriteProgramSelector)
};
