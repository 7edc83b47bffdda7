/*
 * Starts a program with fork and execle. Its standard input is a pipe the test writes to, and its
 * output and errors go to a log file or to a second pipe the test reads. Output read so far is
 * buffered in received, which readLine splits into lines and readRest drains. waitForExit reaps
 * the child and stores its status, which isRunning then reports. The destructor kills a child
 * still running and closes the test's pipe ends.
 */
#include "ChildProcess.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    std::vector<std::string> makeEnvironment (const std::vector<std::string>& changes)
    {
        const auto nameOf = [] (const std::string& variable) { return variable.substr (0, variable.find ('=')); };
        std::vector<std::string> variables;

        for (char** variable = environ; *variable != nullptr; ++variable)
        {
            bool changed = false;

            for (const auto& change : changes)
                changed = changed || nameOf (change) == nameOf (*variable);

            if (! changed)
                variables.push_back (*variable);
        }

        for (const auto& change : changes)
            if (change.find ('=') != std::string::npos)
                variables.push_back (change);

        return variables;
    }

    using Clock = std::chrono::steady_clock;

    // A deadline already passed gives 0, never a negative number, which poll would take as waiting
    // without end.
    int remainingMs (Clock::time_point deadline)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - Clock::now()).count();
        return left > 0 ? (int) left : 0;
    }
}

ChildProcess::ChildProcess (const std::string& program, const Options& options)
{
    // Everything the child needs is made before the fork: after it, the
    // child only calls what is safe in a copy of a process with threads.
    auto variables = makeEnvironment (options.environmentChanges);
    std::vector<char*> environment;

    // These pointers point into the strings in variables, which must stay alive until execle, as
    // they do here.
    for (auto& variable : variables)
        environment.push_back (variable.data());

    environment.push_back (nullptr);

    int toChild[2] = { -1, -1 }, fromChild[2] = { -1, -1 };

    // On failure pid stays -1, so isRunning is false, writeLine fails and the reads return
    // nothing. O_CLOEXEC closes these pipe ends in the child at exec; the descriptors 0, 1 and 2
    // made by dup2 stay open.
    if (::pipe2 (toChild, O_CLOEXEC) != 0 || ::pipe2 (fromChild, O_CLOEXEC) != 0)
        return;

    const int log = options.logFile.empty() ? -1
                                            : ::open (options.logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // With a log file, the read pipe has no writer once the parent closes its end below, so
    // readLine and readRest find its end at once.
    const int childOutput = log >= 0 ? log : fromChild[1];

    pid = ::fork();

    if (pid == 0)
    {
        ::dup2 (toChild[0], 0);
        ::dup2 (childOutput, 1);
        ::dup2 (childOutput, 2);

        if (options.fileSizeLimit != RLIM_INFINITY)
        {
            // Past the limit a write fails instead of ending the program.
            ::signal (SIGXFSZ, SIG_IGN);
            const rlimit limit { options.fileSizeLimit, options.fileSizeLimit };
            ::setrlimit (RLIMIT_FSIZE, &limit);
        }

        ::execle (program.c_str(), program.c_str(), static_cast<char*> (nullptr), environment.data());
        ::_exit (127);
    }

    ::close (toChild[0]);
    ::close (fromChild[1]);

    if (log >= 0)
        ::close (log);

    input = toChild[1];
    output = fromChild[0];
}

ChildProcess::~ChildProcess()
{
    if (isRunning())
    {
        ::kill (pid, SIGKILL);
        // Waiting after SIGKILL reaps the child and records its status.
        waitForExit (10000);
    }

    if (input >= 0)
        ::close (input);

    if (output >= 0)
        ::close (output);
}

bool ChildProcess::writeLine (const std::string& line)
{
    const auto text = line + "\n";
    return input >= 0 && ::write (input, text.data(), text.size()) == (ssize_t) text.size();
}

std::optional<std::string> ChildProcess::readLine (const std::string& prefix, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds (timeoutMs);

    for (;;)
    {
        // rfind at position 0 tests "starts with". Lines without the prefix are removed from
        // received and lost. A partial line with no newline stays for the next call.
        for (auto end = received.find ('\n'); end != std::string::npos; end = received.find ('\n'))
        {
            const auto line = received.substr (0, end);
            received.erase (0, end + 1);

            if (line.rfind (prefix, 0) == 0)
                return line;
        }

        // Each wait gets only the time left, so the whole call keeps to timeoutMs.
        if (! receiveMore (remainingMs (deadline)))
            return std::nullopt;
    }
}

std::string ChildProcess::readRest (int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds (timeoutMs);

    while (receiveMore (remainingMs (deadline)))
    {
    }

    std::string rest;
    rest.swap (received);
    return rest;
}

bool ChildProcess::receiveMore (int timeoutMs)
{
    pollfd entry { output, POLLIN, 0 };

    // A timeout (0) and a poll error (-1) both give false.
    if (output < 0 || ::poll (&entry, 1, timeoutMs) <= 0)
        return false;

    char buffer[1024];
    const auto numRead = ::read (output, buffer, sizeof (buffer));

    // A read of 0 means every write end is closed, so the output is at its end.
    if (numRead <= 0)
        return false;

    received.append (buffer, (size_t) numRead);
    return true;
}

std::optional<int> ChildProcess::waitForExit (int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds (timeoutMs);

    while (isRunning())
    {
        int waitStatus = 0;

        // WNOHANG returns 0 while the child runs, and the loop checks every 5 ms. The status must
        // be stored because a reaped child cannot be waited for again. Later calls return it at
        // once, since isRunning is then false.
        if (::waitpid (pid, &waitStatus, WNOHANG) == pid)
            status = waitStatus;
        else if (remainingMs (deadline) == 0)
            break;
        else
            ::usleep (5000);
    }

    return status;
}
