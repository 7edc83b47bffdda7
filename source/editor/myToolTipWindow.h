#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's tooltip window: its own colours, and silent while the user has
// switched tooltips off. The editor class names it as its nested type with
// `using myToolTipWindow = ::myToolTipWindow;`.
class myToolTipWindow : public juce::TooltipWindow
{
public:
    myToolTipWindow();
    ~myToolTipWindow() override;

    juce::String getTipFor (juce::Component& component) override;

    // Written by the editor from the tooltip setting; read by getTipFor.
    bool showTips = true;

private:
    juce::LookAndFeel_V4 lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (myToolTipWindow)
};
