/*
 * Gives a test program a private desktop: a gtest global environment starts Xvfb on a free display
 * number, points DISPLAY at it, starts openbox, and sets the running flag only when all of this
 * succeeded. The WindowManager functions then reach a JUCE top-level window through its native X
 * handle. Each opens a short-lived XConnection and either sends the requests a taskbar or title
 * bar would send, or reads the WM_STATE property and the input focus that openbox maintains. Both
 * child programs receive SIGTERM when the test process ends.
 */
#include "WindowManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include "XConnection.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
    // Starts a program that ends when this process ends, however it ends.
    // Its output goes to the log; keepOpen is handed to it as descriptor 3.
    pid_t start (const std::vector<std::string>& arguments, int log, int keepOpen = -1)
    {
        // argv points into the strings of arguments and ends with the null that execvp needs; it
        // is built before fork, so the child only redirects and execs.
        std::vector<char*> argv;

        for (const auto& argument : arguments)
            argv.push_back (const_cast<char*> (argument.c_str()));

        argv.push_back (nullptr);
        const auto parent = ::getpid();
        const auto pid = ::fork();

        if (pid == 0)
        {
            ::prctl (PR_SET_PDEATHSIG, SIGTERM);

            // If the parent ended before prctl took effect, the death signal would never arrive,
            // so the child quits instead; 127 below reports a failed exec.
            if (::getppid() != parent)
                ::_exit (1);

            ::dup2 (::open ("/dev/null", O_RDONLY), 0);
            ::dup2 (log, 1);
            ::dup2 (log, 2);

            // dup2 clears close-on-exec on the copy, so of an O_CLOEXEC pipe only this end, as
            // descriptor 3, survives into the program.
            if (keepOpen >= 0)
                ::dup2 (keepOpen, 3);

            ::execvp (argv[0], argv.data());
            ::_exit (127);
        }

        return pid;
    }

    bool waitUntil (const std::function<bool()>& condition, int timeoutMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

        // The condition is tested every 20 ms, and again before each deadline check, so 20000 ms
        // allows about a thousand tries.
        while (! condition())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;

            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }

        return true;
    }

    // The display number that Xvfb writes once it is ready, or empty.
    std::string readDisplayNumber (int descriptor, int timeoutMs)
    {
        std::string number;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

        // Reads are appended until the text ends in a newline; a timeout, a closed pipe or a read
        // error yields empty. "137\n", even split over two reads, becomes "137".
        while (number.empty() || number.back() != '\n')
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (end - std::chrono::steady_clock::now()).count();
            pollfd entry { descriptor, POLLIN, 0 };

            if (left <= 0 || ::poll (&entry, 1, (int) left) <= 0)
                return {};

            char buffer[16];
            const auto numRead = ::read (descriptor, buffer, sizeof (buffer));

            if (numRead <= 0)
                return {};

            number.append (buffer, (size_t) numRead);
        }

        number.pop_back();
        return number;
    }

    bool windowManagerIsUp()
    {
        const XConnection c;

        if (c.display == nullptr)
            return false;

        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const auto check = XInternAtom (c.display, "_NET_SUPPORTING_WM_CHECK", False);
        // openbox sets this root window property once it manages the screen, so finding one window
        // in it means the window manager is up.
        const auto found = XGetWindowProperty (c.display, DefaultRootWindow (c.display), check, 0, 1, False, XA_WINDOW,
                                               &type, &format, &count, &after, &data) == Success
                           && count == 1;

        if (data != nullptr)
            XFree (data);

        return found;
    }

    bool running = false;

    // Started when the tests start, so before JUCE first opens the display.
    class Desktop : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            passOverHarmlessXErrors();

            // What the two programs say, for when they fail to start.
            char logName[] = "/tmp/zk417-desktop-XXXXXX";
            // Unlinked at once, the log lives on through its descriptor, which the children share,
            // and disappears when the descriptor is closed.
            const int log = ::mkstemp (logName);
            ASSERT_GE (log, 0);
            ::unlink (logName);

            // A display number of its own, away from those that test
            // programs before this one have only just given up.
            std::string number;
            pid_t xvfbPid = -1;
            // Candidates lie in 100 to 899; each retry steps by 37 and wraps within that range,
            // for example 880 then 217, for at most 20 tries.
            auto candidate = 100 + (int) (juce::Random::getSystemRandom().nextInt (800));

            for (int attempt = 0; attempt < 20 && number.empty(); ++attempt, candidate = 100 + (candidate + 37) % 800)
            {
                int ready[2] = { -1, -1 };
                ASSERT_EQ (::pipe2 (ready, O_CLOEXEC), 0);
                // With -displayfd 3, Xvfb writes its display number to the pipe when it is ready;
                // -noreset keeps the server from resetting when its last client leaves.
                xvfbPid = start ({ "Xvfb", ":" + std::to_string (candidate), "-displayfd", "3",
                                           "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset" }, log, ready[1]);
                ::close (ready[1]);
                // With the parent's write end closed, an Xvfb that exits without writing ends the
                // read at once rather than at the timeout.
                number = readDisplayNumber (ready[0], 20000);
                ::close (ready[0]);

                // A candidate that failed is killed and reaped before the next number is tried.
                if (number.empty() && xvfbPid > 0)
                {
                    ::kill (xvfbPid, SIGKILL);
                    ::waitpid (xvfbPid, nullptr, 0);
                }
            }

            // The ASSERT macros return from SetUp on failure, leaving running false.
            ASSERT_FALSE (number.empty()) << "Xvfb did not start (scripts/setup installs it):\n" << readAll (log);
            ::setenv ("DISPLAY", (":" + number).c_str(), 1);
            // Reports, without waiting, whether Xvfb has ended and its raw wait status; it is used
            // only in failure messages.
            const auto xvfbStatus = [&]
            {
                int status = 0;
                const auto r = ::waitpid (xvfbPid, &status, WNOHANG);
                return r == 0 ? std::string ("running") : "ended, status " + std::to_string (status);
            };
            // A server that has written its number can still refuse a connection briefly, so
            // opening is retried.
            const bool opens = waitUntil ([] { return XConnection().display != nullptr; }, 20000);
            ASSERT_TRUE (opens) << "the display does not open; Xvfb " << xvfbStatus() << ":\n" << readAll (log);

            start ({ "openbox", "--sm-disable" }, log);
            ASSERT_TRUE (waitUntil (windowManagerIsUp, 20000))
                << "openbox did not start on :" << number << " (scripts/setup installs it):\n" << readAll (log);
            ::close (log);
            running = true;
        }

    private:
        // The children's writes moved the shared file offset to the end, so the log is rewound
        // before it is read.
        static std::string readAll (int descriptor)
        {
            std::string text;
            char buffer[4096];
            ::lseek (descriptor, 0, SEEK_SET);

            for (auto n = ::read (descriptor, buffer, sizeof (buffer)); n > 0; n = ::read (descriptor, buffer, sizeof (buffer)))
                text.append (buffer, (size_t) n);

            return text;
        }
    };

    // Registered during static initialisation; gtest owns the environment and runs SetUp before
    // the first test.
    [[maybe_unused]] auto* const desktop = ::testing::AddGlobalTestEnvironment (new Desktop);

    Window clientOf (juce::Component& topLevelWindow)
    {
        auto* peer = topLevelWindow.getPeer();
        // 0 means the window has no peer yet; every caller then does nothing or returns false or
        // WithdrawnState.
        return peer != nullptr ? (Window) peer->getNativeHandle() : 0;
    }

    // The state the window manager gives a window it has taken on
    // (NormalState, IconicState), WithdrawnState for one it has not.
    long stateOf (juce::Component& topLevelWindow)
    {
        const XConnection c;
        const auto window = clientOf (topLevelWindow);

        if (c.display == nullptr || window == 0)
            return WithdrawnState;

        const auto stateAtom = XInternAtom (c.display, "WM_STATE", False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        long state = WithdrawnState;

        // WM_STATE holds the state and an icon window as 32-bit items, which Xlib returns as
        // longs; only the first is read.
        if (XGetWindowProperty (c.display, window, stateAtom, 0, 2, False, stateAtom, &type, &format, &count, &after, &data) == Success
             && data != nullptr && count > 0 && format == 32)
            state = reinterpret_cast<long*> (data)[0];

        if (data != nullptr)
            XFree (data);

        return state;
    }
}

bool WindowManager::isRunning()
{
    return running;
}

void WindowManager::activate (juce::Component& topLevelWindow)
{
    const XConnection c;
    const auto window = clientOf (topLevelWindow);

    if (c.display == nullptr || window == 0)
        return;

    // Source 2: a pager or taskbar, whose requests the window manager always follows.
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (c.display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;
    event.xclient.data.l[1] = CurrentTime;
    // Requests to the window manager go to the root window with the substructure masks; data.l[1]
    // is the request's timestamp.
    XSendEvent (c.display, DefaultRootWindow (c.display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

void WindowManager::minimise (juce::Component& topLevelWindow)
{
    const XConnection c;
    const auto window = clientOf (topLevelWindow);

    // XIconifyWindow asks the window manager to iconify the window through a WM_CHANGE_STATE
    // message sent to the root.
    if (c.display != nullptr && window != 0)
        XIconifyWindow (c.display, window, DefaultScreen (c.display));
}

bool WindowManager::isShown (juce::Component& topLevelWindow)
{
    return stateOf (topLevelWindow) == NormalState;
}

bool WindowManager::isMinimised (juce::Component& topLevelWindow)
{
    return stateOf (topLevelWindow) == IconicState;
}

bool WindowManager::holdsKeyboard (juce::Component& topLevelWindow)
{
    const XConnection c;
    const auto window = clientOf (topLevelWindow);

    if (c.display == nullptr || window == 0)
        return false;

    Window focus = 0;
    int revertTo = 0;
    XGetInputFocus (c.display, &focus, &revertTo);

    // The focus may rest on a child window, JUCE's or an embedding host's.
    for (auto w = focus; w != 0 && w != PointerRoot;)
    {
        // Walks up from the focus window: the result is true once the walk meets the window, and
        // false at a window whose parent is the root, at None or PointerRoot, or when the tree
        // query fails. Focus on a child of the JUCE window reaches it in one step up.
        if (w == window)
            return true;

        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (c.display, w, &root, &parent, &children, &count) == 0)
            return false;

        // Only the parent is needed, but Xlib allocates the child list, so it is freed.
        if (children != nullptr)
            XFree (children);

        if (parent == root)
            return false;

        w = parent;
    }

    return false;
}
