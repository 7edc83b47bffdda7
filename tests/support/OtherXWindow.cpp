#include "OtherXWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

namespace
{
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
    window = XCreateSimpleWindow (d, RootWindow (d, screen), (int) width - 120, (int) height - 120, 100, 100, 0,
                                  BlackPixel (d, screen), WhitePixel (d, screen));
    XSelectInput (d, window, StructureNotifyMask);
    XMapRaised (d, window);

    // Focus can only be set on a window that is mapped.
    XEvent event;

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

bool OtherXWindow::activate (juce::Component& topLevelWindow)
{
    auto* d = xDisplay (display);
    auto* peer = topLevelWindow.getPeer();

    if (d == nullptr || peer == nullptr)
        return false;

    takeFocus();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    juce::Component::unfocusAllComponents();

    XSetInputFocus (d, (Window) peer->getNativeHandle(), RevertToParent, CurrentTime);
    XSync (d, False);

    const auto end = juce::Time::getMillisecondCounter() + 2000;

    while (juce::Component::getCurrentlyFocusedComponent() == nullptr)
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    return true;
}
