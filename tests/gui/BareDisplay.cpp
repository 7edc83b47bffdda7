// A bare virtual display (Xvfb without a window manager) has never heard of
// the window-manager atoms, and JUCE sets and reads some of them on every
// window it creates without checking, which the server refuses with BadAtom. The atoms are made before JUCE connects, on
// a connection kept open so the server does not reset and forget them.

#include <X11/Xlib.h>

#include <initializer_list>

namespace
{
    struct WindowManagerAtoms
    {
        WindowManagerAtoms()
        {
            display = XOpenDisplay (nullptr);

            if (display != nullptr)
                for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                                    "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
                    XInternAtom (display, name, False);
        }

        ~WindowManagerAtoms()
        {
            if (display != nullptr)
                XCloseDisplay (display);
        }

        Display* display = nullptr;
    };

    const WindowManagerAtoms windowManagerAtoms;
}
