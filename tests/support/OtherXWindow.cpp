/*
 * Opens an Xlib connection of its own and maps a 100-pixel window near the screen's bottom right,
 * blocking until the map is done. Most methods do nothing when the connection or window is
 * missing. Focus is set and read directly on the display, a click is faked through XTest, key
 * presses are counted from events selected at creation, and activate hands focus to a JUCE peer
 * and pumps JUCE's loop until it reports a focused component.
 */
#include "OtherXWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace
{
    // The connection is kept as void* so the header needs no Xlib include.
    Display* xDisplay (void* display) { return static_cast<Display*> (display); }
}

OtherXWindow::OtherXWindow()
{
    auto* d = XOpenDisplay (nullptr);
    display = d;

    if (d == nullptr)
        return;

    const auto screen = DefaultScreen (d);
    const auto width = (unsigned int) DisplayWidth (d, screen);
    const auto height = (unsigned int) DisplayHeight (d, screen);
    // On a 1920 by 1080 screen the window goes to 1800, 960, ending 20 pixels short of both edges.
    const int x = (int) width - 120, y = (int) height - 120;
    window = XCreateSimpleWindow (d, RootWindow (d, screen), x, y, 100, 100, 0,
                                  BlackPixel (d, screen), WhitePixel (d, screen));
    // Structure events let the constructor wait for the map; key events are what takeKeysReceived
    // counts.
    XSelectInput (d, window, StructureNotifyMask | KeyPressMask);
    XStoreName (d, window, "another program");

    // A window manager keeps it where it asks to be and gives it the keys
    // when it is clicked.
    XSizeHints placement {};
    placement.flags = USPosition | USSize;
    placement.x = x;
    placement.y = y;
    placement.width = placement.height = 100;
    XSetWMNormalHints (d, window, &placement);

    XWMHints hints {};
    hints.flags = InputHint;
    hints.input = True;
    XSetWMHints (d, window, &hints);

    XMapRaised (d, window);

    // Focus can only be set on a window that is mapped.
    XEvent event;

    // Blocks, dropping this window's other structure events, until MapNotify arrives.
    do
        XWindowEvent (d, window, StructureNotifyMask, &event);
    while (event.type != MapNotify);
}

OtherXWindow::~OtherXWindow()
{
    if (auto* d = xDisplay (display))
    {
        if (window != 0)
            XDestroyWindow (d, window);

        XCloseDisplay (d);
    }
}

void OtherXWindow::takeFocus()
{
    if (auto* d = xDisplay (display); d != nullptr && window != 0)
    {
        XSetInputFocus (d, window, RevertToParent, CurrentTime);
        XSync (d, False);
    }
}

bool OtherXWindow::hasFocus() const
{
    auto* d = xDisplay (display);

    if (d == nullptr || window == 0)
        return false;

    Window focus = 0;
    int revertTo = 0;
    XGetInputFocus (d, &focus, &revertTo);
    return focus == window;
}

bool OtherXWindow::isManaged() const
{
    auto* d = xDisplay (display);

    if (d == nullptr || window == 0)
        return false;

    // A window manager puts WM_STATE on windows it manages; any returned data counts as managed.
    const auto state = XInternAtom (d, "WM_STATE", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const auto found = XGetWindowProperty (d, window, state, 0, 2, False, state, &type, &format, &count, &after, &data) == Success
                       && count > 0;

    if (data != nullptr)
        XFree (data);

    return found;
}

void OtherXWindow::click()
{
    auto* d = xDisplay (display);

    if (d == nullptr || window == 0)
        return;

    int x = 0, y = 0;
    Window child = 0;
    // The window's centre in root coordinates, where the faked pointer moves before button 1 is
    // pressed and released 100 ms later.
    XTranslateCoordinates (d, window, DefaultRootWindow (d), 50, 50, &x, &y, &child);
    XTestFakeMotionEvent (d, -1, x, y, CurrentTime);
    XTestFakeButtonEvent (d, 1, True, CurrentTime);
    XTestFakeButtonEvent (d, 1, False, 100);
    XSync (d, False);
}

int OtherXWindow::takeKeysReceived()
{
    auto* d = xDisplay (display);

    if (d == nullptr || window == 0)
        return 0;

    // Flushed first so key presses the server already holds reach the queue; each one for this
    // window is removed as it is counted.
    XSync (d, False);
    int count = 0;
    XEvent event;

    while (XCheckWindowEvent (d, window, KeyPressMask, &event))
        ++count;

    return count;
}

bool OtherXWindow::activate (juce::Component& topLevelWindow)
{
    auto* d = xDisplay (display);
    auto* peer = topLevelWindow.getPeer();

    if (d == nullptr || peer == nullptr)
        return false;

    // Focus comes here first, so the move to the JUCE window is a real change that JUCE gets to
    // see.
    takeFocus();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    juce::Component::unfocusAllComponents();

    XSetInputFocus (d, (Window) peer->getNativeHandle(), RevertToParent, CurrentTime);
    XSync (d, False);

    // Waits up to 2000 ms, pumping JUCE's loop 10 ms at a time.
    const auto end = juce::Time::getMillisecondCounter() + 2000;

    while (juce::Component::getCurrentlyFocusedComponent() == nullptr)
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    return true;
}
