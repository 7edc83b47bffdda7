/*
 * Drives the X display as a user would, for GUI tests. Each function opens its own XConnection and
 * does nothing, or returns empty or 0, when there is no display. grab and grabScreen read pixels;
 * moveTo, click and the key functions fake input through the XTest extension. countTopLevelWindows
 * and closeWindowsOf walk only the root window's direct children.
 */
#include "DisplayUser.h"

#include "XConnection.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

// Returns width times height pixels, row by row from the top left. It returns an empty vector when
// there is no display or XGetImage fails.
std::vector<std::uint32_t> DisplayUser::grab (unsigned long window, int width, int height)
{
    std::vector<std::uint32_t> pixels;
    const XConnection c;

    if (c.display == nullptr)
        return pixels;

    // XSync sends pending requests and waits for them, so the image includes drawing requested
    // before the call.
    XSync (c.display, False);

    if (auto* image = XGetImage (c.display, (Window) window, 0, 0, (unsigned int) width, (unsigned int) height,
                                 AllPlanes, ZPixmap))
    {
        pixels.reserve ((size_t) (width * height));

        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                const auto p = XGetPixel (image, x, y);
                // With the common masks 0xff0000, 0xff00 and 0xff, each channel keeps its place,
                // giving 0xRRGGBB with the top byte zero.
                pixels.push_back ((std::uint32_t) ((((p & image->red_mask) >> 16) << 16)
                                                   | (((p & image->green_mask) >> 8) << 8)
                                                   | (p & image->blue_mask)));
            }
        }

        XDestroyImage (image);
    }

    return pixels;
}

std::vector<std::uint32_t> DisplayUser::grabScreen (int& width, int& height)
{
    unsigned long root = 0;
    // Zeroing first means the caller sees a 0 by 0 size along with the empty vector when there is
    // no display.
    width = height = 0;

    {
        const XConnection c;

        if (c.display == nullptr)
            return {};

        root = DefaultRootWindow (c.display);
        width = DisplayWidth (c.display, DefaultScreen (c.display));
        height = DisplayHeight (c.display, DefaultScreen (c.display));
    }

    return grab (root, width, height);
}

void DisplayUser::moveTo (int x, int y)
{
    const XConnection c;

    // Screen -1 makes XTest use the current screen.
    if (c.display != nullptr)
        XTestFakeMotionEvent (c.display, -1, x, y, CurrentTime);
}

void DisplayUser::click (int x, int y, unsigned int button)
{
    const XConnection c;

    if (c.display == nullptr)
        return;

    // The pointer moves first, so the press lands at x, y.
    XTestFakeMotionEvent (c.display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent (c.display, button, True, CurrentTime);
    // The last argument is a delay in milliseconds: the release comes 100 ms after the press.
    XTestFakeButtonEvent (c.display, button, False, 100);
}

void DisplayUser::pressKey (const char* keyName)
{
    const XConnection c;

    if (c.display == nullptr)
        return;

    // Released a moment later, as by a hand: a program gets the release as an
    // event of its own.
    const auto code = XKeysymToKeycode (c.display, XStringToKeysym (keyName));
    XTestFakeKeyEvent (c.display, code, True, CurrentTime);
    // The release follows 50 ms after the press.
    XTestFakeKeyEvent (c.display, code, False, 50);
}

void DisplayUser::pressKeyWith (const char* modifierName, const char* keyName)
{
    const XConnection c;

    if (c.display == nullptr)
        return;

    const auto modifier = XKeysymToKeycode (c.display, XStringToKeysym (modifierName));
    const auto code = XKeysymToKeycode (c.display, XStringToKeysym (keyName));
    // Each delay is how long the server waits before that event. So the modifier goes down first,
    // the key is pressed and released 50 ms apart, and the modifier is released last, holding it
    // down around the whole key press.
    XTestFakeKeyEvent (c.display, modifier, True, CurrentTime);
    XTestFakeKeyEvent (c.display, code, True, 50);
    XTestFakeKeyEvent (c.display, code, False, 50);
    XTestFakeKeyEvent (c.display, modifier, False, 100);
}

void DisplayUser::giveKeyboardTo (unsigned long window)
{
    const XConnection c;

    // RevertToParent sends focus to the window's parent if the window stops being viewable.
    if (c.display != nullptr)
        XSetInputFocus (c.display, (Window) window, RevertToParent, CurrentTime);
}

int DisplayUser::countTopLevelWindows()
{
    const XConnection c;

    if (c.display == nullptr)
        return 0;

    ::Window root, parent;
    ::Window* children = nullptr;
    unsigned int count = 0;
    int mapped = 0;

    // Only viewable direct children of the root are counted. A menu that opens as a new top-level
    // window raises the count, which checkForUpdatesFromTheMenu waits for.
    if (XQueryTree (c.display, DefaultRootWindow (c.display), &root, &parent, &children, &count) != 0)
    {
        for (unsigned int i = 0; i < count; ++i)
        {
            XWindowAttributes attributes;

            if (XGetWindowAttributes (c.display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
                ++mapped;
        }

        XFree (children);
    }

    return mapped;
}

int DisplayUser::closeWindowsOf (long processId)
{
    const XConnection c;

    if (c.display == nullptr)
        return 0;

    // With only_if_exists True, the atom is None when no client ever set _NET_WM_PID, so no window
    // can carry it and nothing is asked.
    const auto pidAtom = XInternAtom (c.display, "_NET_WM_PID", True);
    const auto protocols = XInternAtom (c.display, "WM_PROTOCOLS", False);
    const auto deleteWindow = XInternAtom (c.display, "WM_DELETE_WINDOW", False);

    if (pidAtom == None)
        return 0;

    ::Window root, parent;
    ::Window* children = nullptr;
    unsigned int count = 0;
    int asked = 0;

    if (XQueryTree (c.display, DefaultRootWindow (c.display), &root, &parent, &children, &count) == 0)
        return 0;

    for (unsigned int i = 0; i < count; ++i)
    {
        Atom type = None;
        int format = 0;
        unsigned long numItems = 0, bytesAfter = 0;
        unsigned char* data = nullptr;

        // Reads one CARDINAL item. Xlib returns format-32 data as an array of long, hence the
        // unsigned long read.
        if (XGetWindowProperty (c.display, children[i], pidAtom, 0, 1, False, XA_CARDINAL,
                                &type, &format, &numItems, &bytesAfter, &data) == Success && data != nullptr)
        {
            const bool ours = format == 32 && numItems == 1 && (long) *reinterpret_cast<unsigned long*> (data) == processId;
            XFree (data);

            if (ours)
            {
                // WM_DELETE_WINDOW in a WM_PROTOCOLS message is the request a window manager sends
                // for a close. The program decides what to do with it, so the returned count is
                // windows asked, not windows closed.
                XEvent event {};
                event.xclient.type = ClientMessage;
                event.xclient.window = children[i];
                event.xclient.message_type = protocols;
                event.xclient.format = 32;
                event.xclient.data.l[0] = (long) deleteWindow;
                event.xclient.data.l[1] = CurrentTime;
                XSendEvent (c.display, children[i], False, NoEventMask, &event);
                ++asked;
            }
        }
    }

    XFree (children);
    return asked;
}
