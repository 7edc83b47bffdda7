#include "MidiOutQueue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST (MidiOutQueue, KeepsOrderAndDropsWhenFull)
{
    MidiOutQueue queue (4);

    for (uint8_t i = 0; i < 6; ++i)
        EXPECT_EQ (queue.push (0xB0, i, (uint8_t) (100 + i)), i < 4);

    std::vector<int> seen;
    queue.drain ([&seen] (const uint8_t (&bytes)[3])
    {
        EXPECT_EQ (bytes[0], 0xB0);
        EXPECT_EQ (bytes[2], bytes[1] + 100);
        seen.push_back (bytes[1]);
    });

    EXPECT_EQ (seen, (std::vector<int> { 0, 1, 2, 3 }));

    uint8_t bytes[3];
    EXPECT_FALSE (queue.pop (bytes));
    EXPECT_TRUE (queue.push (0xB1, 1, 2)) << "space is reused after draining";
}

TEST (MidiOutQueue, ManyWritersOneReaderLoseNothingThatFits)
{
    MidiOutQueue queue (1024);
    constexpr int writers = 4, perWriter = 16000; // sequence numbers fit 14 bits
    std::atomic<int> accepted { 0 };
    std::atomic<bool> writing { true };
    std::vector<int> lastFromWriter (writers, -1);
    int received = 0;

    std::thread reader ([&]
    {
        auto take = [&] (const uint8_t (&bytes)[3])
        {
            const int writer = bytes[0] & 0x0F;
            const int sequence = bytes[1] | (bytes[2] << 7);
            EXPECT_GT (sequence, lastFromWriter[(size_t) writer]) << "order within one writer";
            lastFromWriter[(size_t) writer] = sequence;
            ++received;
        };

        while (writing)
            queue.drain (take);

        queue.drain (take);
    });

    std::vector<std::thread> threads;

    for (int w = 0; w < writers; ++w)
        threads.emplace_back ([&, w]
        {
            for (int sequence = 0; sequence < perWriter; ++sequence)
            {
                if (queue.push ((uint8_t) (0xB0 | w), (uint8_t) (sequence & 0x7F), (uint8_t) (sequence >> 7)))
                    ++accepted;
            }
        });

    for (auto& t : threads)
        t.join();

    writing = false;
    reader.join();

    EXPECT_EQ (received, accepted.load());
    EXPECT_GT (accepted.load(), 0);
}
