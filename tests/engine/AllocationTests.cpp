// Counts every allocation made through operator new while the engine runs.
// Lives in its own test program because it replaces the global operators.

#include "EngineParameters.h"
#include "TapeEchoEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

namespace
{
    std::atomic<bool> counting { false };
    std::atomic<long> allocations { 0 };

    void* allocate (std::size_t size)
    {
        if (counting.load())
            allocations.fetch_add (1);

        if (void* p = std::malloc (size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }
}

void* operator new (std::size_t size)                                   { return allocate (size); }
void* operator new[] (std::size_t size)                                 { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept   { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { try { return allocate (size); } catch (...) { return nullptr; } }
void operator delete (void* p) noexcept                                 { std::free (p); }
void operator delete[] (void* p) noexcept                               { std::free (p); }
void operator delete (void* p, std::size_t) noexcept                    { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept                  { std::free (p); }

TEST (TapeEchoEngineAllocations, CounterSeesAnAllocation)
{
    allocations = 0;
    counting = true;
    auto value = std::make_unique<int> (1);
    counting = false;
    EXPECT_EQ (allocations.load(), 1);
    EXPECT_EQ (*value, 1);
}

TEST (TapeEchoEngineAllocations, NoneWhileProcessingAndChangingParameters)
{
    for (float rate : { 44100.0f, 48000.0f })
    {
        TapeEchoEngine engine (rate, 11);
        char text[40];
        float sink = 0.0f;
        unsigned int step = 0;

        allocations = 0;
        counting = true;

        for (int frame = 0; frame < 10 * (int) rate; ++frame)
        {
            if (frame % 32 == 0)
            {
                // Every parameter through its whole range, the switches included.
                ++step;
                const int index = (int) (step % EngineParameter::count);
                const int value = (int) ((step * 37u) % 140u) - 6; // also out of range
                engine.setParameter (index, value);
            }

            if (frame % 512 == 0)
            {
                engine.setTempo (20.0f + (float) (frame % 3000) * 0.1f);

                for (int index = 0; index < EngineParameter::count; ++index)
                    engine.getParameterText (index, (float) (frame % 128) / 127.0f, text);

                sink += engine.getLevel();
            }

            if (frame % (2 * (int) rate) == 0)
                engine.clear();

            float left = (float) ((long long) frame * 7919 % 2001 - 1000) * 0.001f, right = -left;
            engine.processSample (left, right);
            sink += left + right;
        }

        counting = false;
        EXPECT_EQ (allocations.load(), 0) << "rate " << rate;
        EXPECT_TRUE (sink == sink);
    }
}
