// Lets tests open real windows on a bare virtual display (Xvfb without a
// window manager). Link it into every test program that shows a window, and
// register such tests with RESOURCE_LOCK display so they take turns with the
// pointer and the focus.
//
// - The window-manager atoms: no window manager has made them, and JUCE sets
//   and reads some of them on every window without checking, which the server
//   refuses with BadAtom. They are made before JUCE connects, on a connection
//   kept open so the server does not reset and forget them.
// - X errors: the tests are the host here, so they choose the handler (JUCE
//   installs a tolerant one only in its own applications). BadAtom and
//   BadWindow (a window of another test process that has just closed) are
//   passed over; every other error goes to Xlib.

#include "XConnection.h"

#include <X11/Xlib.h>

#include <initializer_list>

namespace
{
    struct VirtualDisplay
    {
        VirtualDisplay()
        {
            passOverHarmlessXErrors();
            display = XOpenDisplay (nullptr);

            if (display != nullptr)
                for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
                                    "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
                    XInternAtom (display, name, False);
        }

        ~VirtualDisplay()
        {
            if (display != nullptr)
                XCloseDisplay (display);
        }

        Display* display = nullptr;
    };

    const VirtualDisplay virtualDisplay;
}
