#pragma once

#include <atomic>
#include <thread>

// Lets a number of threads start their work at the same moment: each calls
// arriveAndWait, which returns in all of them once the last one has arrived.
class StartBarrier
{
public:
    explicit StartBarrier (int numThreads) : expected (numThreads) {}

    void arriveAndWait()
    {
        arrived.fetch_add (1);

        while (arrived.load() < expected)
            std::this_thread::yield();
    }

private:
    const int expected;
    std::atomic<int> arrived { 0 };
};
