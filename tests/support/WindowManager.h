#pragma once

namespace juce { class Component; }

// A desktop of the test program's own, as every user has one: a virtual
// display (Xvfb) with a window manager (openbox) on it. There focus moves as
// a user moves it: a click activates a window, Alt+Tab goes back to the
// window used before, a taskbar restores a minimised window; and a program
// may still set the focus itself, which is what a window must never do to
// another program.
//
// Link WindowManager.cpp into a test program in place of VirtualDisplay.cpp:
// it starts the desktop before the first test, points DISPLAY at it, and the
// desktop ends with the program. Such a program takes no turns on the shared
// display.
namespace WindowManager
{
    // Whether the desktop and its window manager are up.
    bool isRunning();

    // Activates a window as a taskbar does when it is clicked, restoring the
    // window when it is minimised.
    void activate (juce::Component& topLevelWindow);

    // Minimises a window, as the button of its title bar does.
    void minimise (juce::Component& topLevelWindow);

    // Whether the window manager shows the window: it has taken it on and
    // it is not minimised.
    bool isShown (juce::Component& topLevelWindow);

    // Whether the window manager shows the window minimised.
    bool isMinimised (juce::Component& topLevelWindow);

    // Whether the keyboard focus of the display is in this window (or one of
    // its child windows).
    bool holdsKeyboard (juce::Component& topLevelWindow);
}
