#pragma once

#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/types.h>

// A program a test starts: its environment is the test's own with some
// variables changed, it reads lines the test writes, and the test reads the
// lines it prints (or they go to a log file). Killed if still running when
// this goes.
class ChildProcess
{
public:
    struct Options
    {
        // "name=value" sets a variable, "name" alone removes it.
        std::vector<std::string> environmentChanges;

        // Standard output and error go here when given, else to the test.
        std::string logFile;

        // Every file it writes past this many bytes fails, as on a full disk.
        rlim_t fileSizeLimit = RLIM_INFINITY;
    };

    ChildProcess (const std::string& program, const Options&);
    ~ChildProcess();

    ChildProcess (const ChildProcess&) = delete;
    ChildProcess& operator= (const ChildProcess&) = delete;

    bool isRunning() const { return pid > 0 && ! status.has_value(); }
    pid_t getPid() const { return pid; }

    bool writeLine (const std::string& line);

    // The next line it printed that starts with prefix (others are passed
    // over), or nothing when none came within timeoutMs.
    std::optional<std::string> readLine (const std::string& prefix, int timeoutMs);

    // All it printed that was not read yet, up to the end of its output (it
    // ended) or until timeoutMs passed.
    std::string readRest (int timeoutMs);

    // Its wait status once it has ended, or nothing when it did not end
    // within timeoutMs.
    std::optional<int> waitForExit (int timeoutMs);

private:
    // Waits for more of its output; false at its end or when the time is up.
    bool receiveMore (int timeoutMs);

    pid_t pid = -1;
    int input = -1, output = -1;
    std::string received;
    std::optional<int> status;
};
