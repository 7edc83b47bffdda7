/*
 * Turns SIGTERM and SIGHUP into a byte on a pipe that the Linux event loop watches, so the quit
 * request runs on the message thread.
 */
#include "StandaloneQuitSignals.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{
    // The handler only writes a byte here; the message loop reads it and
    // quits on the message thread, where quitting is safe.
    int quitPipe[2] = { -1, -1 };

    void onQuitSignal (int)
    {
        // write may change errno, which the interrupted code could be reading.
        const auto savedErrno = errno;
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write (quitPipe[1], &byte, 1);
        errno = savedErrno;
    }

    void onQuitRequested (int fd)
    {
        char bytes[16];

        // Drains every byte, so several signals before one wakeup give one quit request.
        while (::read (fd, bytes, sizeof (bytes)) > 0)
        {
        }

        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
    }
}

void StandaloneQuitSignals::install()
{
    static bool installed = false;

    // If pipe2 fails, installed stays false and a later call tries again. The nonblocking pipe
    // never stalls the handler.
    if (installed || ::pipe2 (quitPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    installed = true;
    juce::LinuxEventLoop::registerFdCallback (quitPipe[0], onQuitRequested);

    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;

    for (const auto quitSignal : { SIGTERM, SIGHUP })
        ::sigaction (quitSignal, &action, nullptr);
}
