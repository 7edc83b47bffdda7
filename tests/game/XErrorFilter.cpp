// The tests are the host here, so they choose how X errors are handled (JUCE
// installs a tolerant handler only in its own applications; a plug-in lives
// with its host's). Two kinds are harmless under a bare, shared Xvfb:
// BadAtom, since no window manager defines WM_STATE and friends that JUCE's
// window-state queries ask for, and BadWindow, when JUCE looks at a window of
// another test process that has just closed. Every other error goes to Xlib.
#include <X11/Xlib.h>

namespace
{
    XErrorHandler previousHandler = nullptr;

    int passOverHarmlessErrors (Display* display, XErrorEvent* event)
    {
        if (event->error_code == BadAtom || event->error_code == BadWindow)
            return 0;

        return previousHandler != nullptr ? previousHandler (display, event) : 0;
    }

    [[maybe_unused]] const bool installed = []
    {
        previousHandler = XSetErrorHandler (passOverHarmlessErrors);
        return true;
    }();
}
