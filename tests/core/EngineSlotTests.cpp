/*
 * Tests the access rules of EngineSlot. A new slot is busy and has no engine; installing an engine
 * inside an Exclusive section makes it usable. use() is refused while an Exclusive section lives,
 * or after keepBusy until markIdle. An Exclusive section waits for an outstanding use to end. The
 * install helper replaces the engine from within such a section, as every test does before using
 * the slot.
 */
#include "EngineSlot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
    void install (EngineSlot& slot, float rate)
    {
        EngineSlot::Exclusive section (slot);
        section.dsp() = std::make_unique<TapeEchoDsp> (rate);
    }
}

TEST (EngineSlot, StartsBusyWithoutAnEngine)
{
    EngineSlot slot;
    EXPECT_TRUE (slot.isBusy());
    EXPECT_FALSE (slot.hasEngine());
    EXPECT_FALSE (slot.use());

    slot.markIdle();
    // markIdle does not clear the busy state while no engine is installed.
    EXPECT_TRUE (slot.isBusy()) << "no engine, so it stays busy";
}

TEST (EngineSlot, UsableOnceAnEngineIsInstalled)
{
    EngineSlot slot;
    install (slot, 44100.0f);
    EXPECT_FALSE (slot.isBusy());
    EXPECT_TRUE (slot.hasEngine());
    EXPECT_TRUE (slot.use());
}

TEST (EngineSlot, NothingIsUsableDuringAnExclusiveSection)
{
    EngineSlot slot;
    install (slot, 44100.0f);

    {
        EngineSlot::Exclusive section (slot);
        EXPECT_TRUE (slot.isBusy());
        EXPECT_FALSE (slot.use());
    }

    EXPECT_TRUE (slot.use());

    {
        EngineSlot::Exclusive section (slot);
        // keepBusy leaves the slot busy after the section ends, until markIdle is called.
        section.keepBusy();
    }

    EXPECT_TRUE (slot.isBusy());
    EXPECT_FALSE (slot.use());
    slot.markIdle();
    EXPECT_TRUE (slot.use());
}

TEST (EngineSlot, ExclusiveWorkWaitsUntilTheLastUserHasLeft)
{
    EngineSlot slot;
    install (slot, 44100.0f);

    std::atomic<bool> userInside { false }, userLeft { false }, replaced { false };

    std::thread user ([&]
    {
        // The use is held until the lambda returns, after the sleep, so the main thread's
        // Exclusive section has to wait for it.
        auto use = slot.use();
        ASSERT_TRUE (use);
        userInside = true;
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        EXPECT_FALSE (replaced.load()) << "the engine was replaced while still in use";
        userLeft = true;
    });

    // The main thread waits until the user is inside, so the Exclusive section is surely requested
    // while the use is held.
    while (! userInside)
        std::this_thread::yield();

    {
        EngineSlot::Exclusive section (slot);
        // Constructing the section blocks until the user has left, so userLeft must already be
        // true here.
        EXPECT_TRUE (userLeft.load());
        section.dsp() = std::make_unique<TapeEchoDsp> (48000.0f);
        replaced = true;
    }

    user.join();
}
