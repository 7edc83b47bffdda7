#pragma once

#include "LCD_Simulator.h"

#include <memory>

// The hidden game's window: the simulated display in a dialog window with
// only a close button.
//
// The display and the game are process-wide, so there is never more than one
// game window: open() makes it or brings the open one to the front. It is
// deleted when its close button is pressed, when every component that asked
// for it (the about screens) has gone, or when JUCE shuts down (the last
// plug-in instance goes, or the program quits), so no timer of ours outlives
// the module.
class EasterEggWindow : public juce::DialogWindow
{
public:
    // The about screen's corner calls this; opener is the component that was
    // clicked (it may be null). Returns the open window.
    static EasterEggWindow* open (juce::Component* opener);

    // The open window, or null.
    static EasterEggWindow* getOpenWindow();

    // Deletes the open window, if any.
    static void closeOpenWindow();

    ~EasterEggWindow() override;

    void closeButtonPressed() override;

    LCD_Simulator& getDisplay() noexcept { return *display; }

private:
    EasterEggWindow (const juce::String& title, juce::Colour backgroundColour);

    std::unique_ptr<LCD_Simulator> display;

    class Keeper;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EasterEggWindow)
};
