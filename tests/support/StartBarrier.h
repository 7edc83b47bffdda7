#pragma once

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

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

// Runs work (given the thread's number) on count threads, all released at the
// same moment, and returns when every one has finished.
inline void runTogether (int count, const std::function<void (int)>& work)
{
    StartBarrier barrier (count);
    std::vector<std::thread> threads;

    for (int n = 0; n < count; ++n)
        threads.emplace_back ([&barrier, &work, n]
        {
            barrier.arriveAndWait();
            work (n);
        });

    for (auto& thread : threads)
        thread.join();
}
