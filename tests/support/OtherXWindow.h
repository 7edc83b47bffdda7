#pragma once

namespace juce { class Component; }

// A window of another program on the (virtual) display, made over a
// connection of its own, for tests of who holds the keyboard. On the shared
// display there is no window manager, so focus moves only when a program sets
// it; on a desktop with one (WindowManager) a click activates it, as a user's
// does, and it counts the keys typed into it.
class OtherXWindow
{
public:
    // Mapped at the display's bottom right, clear of the test windows.
    OtherXWindow();
    ~OtherXWindow();

    bool isOpen() const noexcept { return window != 0; }

    // Whether a window manager has taken the window on (on a desktop with
    // one it may move the focus until then).
    bool isManaged() const;

    // Takes the keyboard, as a window manager gives it on a click.
    void takeFocus();

    // Whether the display's keyboard focus is on this window now.
    bool hasFocus() const;

    // A click into the window, as a user's hand makes it through the display.
    void click();

    // The number of keys pressed in this window since the last call.
    int takeKeysReceived();

    // Moves the keyboard from here to a JUCE window, as a window manager does
    // when the user activates it, and waits until JUCE has taken note; false
    // when it never does. On a display without a window manager JUCE's note
    // of its own focus can be stale (a window re-created while focused): it
    // is cleared first, so the activation alone decides.
    bool activate (juce::Component& topLevelWindow);

private:
    void* display = nullptr;
    unsigned long window = 0;
};
