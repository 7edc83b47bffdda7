#pragma once

#include <X11/Xlib.h>

// A connection of its own to the display, for one call: any thread may make
// one. Whatever it asked for is done when it closes.
struct XConnection
{
    XConnection() : display (XOpenDisplay (nullptr)) {}

    ~XConnection()
    {
        if (display != nullptr)
        {
            XSync (display, False);
            XCloseDisplay (display);
        }
    }

    XConnection (const XConnection&) = delete;
    XConnection& operator= (const XConnection&) = delete;

    Display* const display;
};

// Errors about a window that another program (a test process) has just
// closed, or an atom that no window manager made, are passed over; every
// other error goes to the handler there before (Xlib's, which ends the program).
inline void passOverHarmlessXErrors()
{
    static XErrorHandler previous = nullptr;

    previous = XSetErrorHandler ([] (Display* display, XErrorEvent* event) -> int
    {
        if (event->error_code == BadAtom || event->error_code == BadWindow)
            return 0;

        return previous != nullptr ? previous (display, event) : 0;
    });
}
