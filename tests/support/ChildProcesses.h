#pragma once

#include <chrono>
#include <csignal>
#include <functional>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Copies of this test process working at once, as several programs sharing
// the settings folder would (a child inherits HOME, so the same folder).
namespace ChildProcesses
{
    // Returns in every child at once, after the last one called it; may be
    // called again and again (the same number of times in every child).
    using StartTogether = std::function<void()>;

    // Runs body in count child processes. True when every child returned true
    // and ended within the time (the others are killed then).
    inline bool run (int count, const std::function<bool (int index, const StartTogether& startTogether)>& body,
                     std::chrono::seconds timeout = std::chrono::seconds (60))
    {
        // A barrier in memory the children share.
        auto* barrier = static_cast<pthread_barrier_t*> (::mmap (nullptr, sizeof (pthread_barrier_t), PROT_READ | PROT_WRITE,
                                                                 MAP_SHARED | MAP_ANONYMOUS, -1, 0));
        if (barrier == MAP_FAILED)
            return false;

        pthread_barrierattr_t shared;
        pthread_barrierattr_init (&shared);
        pthread_barrierattr_setpshared (&shared, PTHREAD_PROCESS_SHARED);
        pthread_barrier_init (barrier, &shared, (unsigned) count);
        pthread_barrierattr_destroy (&shared);

        std::vector<pid_t> children;

        for (int index = 0; index < count; ++index)
        {
            const auto pid = ::fork();

            if (pid == 0)
                ::_exit (body (index, [barrier] { pthread_barrier_wait (barrier); }) ? 0 : 1);

            if (pid > 0)
                children.push_back (pid);
        }

        bool allWell = (int) children.size() == count;

        // Too few to ever pass the barrier.
        if (! allWell)
            for (const auto pid : children)
                ::kill (pid, SIGKILL);

        const auto deadline = std::chrono::steady_clock::now() + timeout;

        // A child that is gone leaves the others waiting at the barrier: the time ends them.
        for (const auto pid : children)
        {
            int status = 0;

            while (::waitpid (pid, &status, WNOHANG) != pid)
            {
                if (std::chrono::steady_clock::now() > deadline)
                {
                    for (const auto other : children)
                        ::kill (other, SIGKILL);

                    ::waitpid (pid, &status, 0);
                    break;
                }

                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }

            allWell = allWell && WIFEXITED (status) && WEXITSTATUS (status) == 0;
        }

        pthread_barrier_destroy (barrier);
        ::munmap (barrier, sizeof (pthread_barrier_t));
        return allWell;
    }
}
