#include "MidiOutQueue.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

namespace
{
    using Message = std::array<int, 3>;

    std::vector<Message> drainAll (MidiOutQueue& queue)
    {
        std::vector<Message> messages;
        queue.drain ([&messages] (const uint8_t (&bytes)[3]) { messages.push_back ({ bytes[0], bytes[1], bytes[2] }); });
        return messages;
    }
}

TEST (MidiOutQueue, LatestMessageOfEachParameterInTheOrderOfLatestChanges)
{
    MidiOutQueue queue;
    queue.push (4, 0, 10, 1);
    queue.push (9, 2, 11, 2);
    queue.push (4, 0, 10, 3);
    queue.push (0, 15, 12, 4);
    queue.push (9, 2, 11, 5);

    EXPECT_EQ (drainAll (queue), (std::vector<Message> { { 0xB0, 10, 3 }, { 0xBF, 12, 4 }, { 0xB2, 11, 5 } }));
    EXPECT_TRUE (drainAll (queue).empty());

    // A parameter moved to another controller leaves only on the new one.
    queue.push (4, 0, 10, 6);
    queue.push (4, 1, 20, 7);
    EXPECT_EQ (drainAll (queue), (std::vector<Message> { { 0xB1, 20, 7 } }));

    queue.push (-1, 0, 1, 1);
    queue.push (numParameters, 0, 1, 1);
    EXPECT_TRUE (drainAll (queue).empty());
}

TEST (MidiOutQueue, ThousandsOfChangesWithoutADrainLeaveAsTheFinalValues)
{
    MidiOutQueue queue;

    for (int i = 0; i < 100000; ++i)
        queue.push (i % numParameters, 0, i % numParameters, i % 128);

    const auto messages = drainAll (queue);
    ASSERT_EQ (messages.size(), (size_t) numParameters);

    // The last numParameters changes, one per parameter, in their order.
    for (size_t k = 0; k < messages.size(); ++k)
    {
        const int change = 100000 - numParameters + (int) k;
        EXPECT_EQ (messages[k], (Message { 0xB0, change % numParameters, change % 128 })) << k;
    }
}

// Each writer owns 13 parameters and sends them rising counts that fill the
// channel, controller and value bits (the count also names its parameter).
// The reader must never see a parameter's count go back, and the final drain
// must leave every parameter at its last count.
TEST (MidiOutQueue, ManyWritersOneReaderKeepEachParameterInOrderAndEndAtItsLastValue)
{
    MidiOutQueue queue;
    constexpr int writers = 3, parametersPerWriter = 13, counts = 20000;
    static_assert (writers * parametersPerWriter == numParameters);

    const auto parameterOf = [] (int count) { return (count >> 16) * parametersPerWriter + (count & 0xFFFF) % parametersPerWriter; };
    std::array<int, numParameters> lastSeen;
    lastSeen.fill (-1);
    std::atomic<bool> writing { true };
    bool ordered = true;

    const auto take = [&] (const uint8_t (&bytes)[3])
    {
        const int count = ((bytes[0] & 0x0F) << 14) | (bytes[1] << 7) | bytes[2];
        const auto parameter = (size_t) parameterOf (count);
        ordered = ordered && count > lastSeen[parameter];
        lastSeen[parameter] = count;
    };

    std::thread reader ([&]
    {
        while (writing)
            queue.drain (take);
    });

    std::vector<std::thread> threads;

    for (int w = 0; w < writers; ++w)
        threads.emplace_back ([&queue, &parameterOf, w]
        {
            for (int c = 0; c < counts; ++c)
            {
                const int count = (w << 16) | c;
                queue.push (parameterOf (count), (count >> 14) & 0x0F, (count >> 7) & 0x7F, count & 0x7F);
            }
        });

    for (auto& t : threads)
        t.join();

    writing = false;
    reader.join();
    queue.drain (take);

    EXPECT_TRUE (ordered);

    for (int w = 0; w < writers; ++w)
        for (int c = counts - parametersPerWriter; c < counts; ++c)
        {
            const int count = (w << 16) | c;
            EXPECT_EQ (lastSeen[(size_t) parameterOf (count)], count) << w << " " << c;
        }
}
