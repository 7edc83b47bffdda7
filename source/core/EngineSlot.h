#pragma once

#include "TapeEchoDsp.h"

#include <atomic>
#include <memory>
#include <mutex>

// Holds the processor's engine and its busy flag.
//
// Users (the audio callback, the parameter path on any thread, the editor)
// enter through use(): it never waits, and gives nothing while the engine is
// busy. Life-cycle work (build, rebuild, clear, delete) runs on non-audio
// threads through Exclusive: it raises the busy flag and waits until every
// user has left, so no engine is ever freed or cleared under a thread that is
// still using it.
class EngineSlot
{
public:
    class Use
    {
    public:
        Use (Use&& other) noexcept : slot (other.slot), dsp (other.dsp) { other.slot = nullptr; }
        ~Use() { if (slot != nullptr) slot->users.fetch_sub (1, std::memory_order_seq_cst); }

        Use (const Use&) = delete;
        Use& operator= (const Use&) = delete;
        Use& operator= (Use&&) = delete;

        explicit operator bool() const noexcept { return dsp != nullptr; }
        TapeEchoDsp* operator->() const noexcept { return dsp; }
        TapeEchoDsp& operator*() const noexcept { return *dsp; }

    private:
        friend class EngineSlot;
        Use (EngineSlot* s, TapeEchoDsp* d) noexcept : slot (s), dsp (d) {}

        EngineSlot* slot;
        TapeEchoDsp* dsp;
    };

    // Runs life-cycle work: while it lives the slot is busy and unused.
    class Exclusive
    {
    public:
        explicit Exclusive (EngineSlot& slot);
        ~Exclusive();

        Exclusive (const Exclusive&) = delete;
        Exclusive& operator= (const Exclusive&) = delete;

        std::unique_ptr<TapeEchoDsp>& dsp() noexcept { return slot.dsp; }

        // Leaves the slot busy (no engine may be used) after this section ends.
        void keepBusy() noexcept { staysBusy = true; }

    private:
        EngineSlot& slot;
        std::unique_lock<std::mutex> lifecycle;
        bool staysBusy = false;
    };

    EngineSlot() = default;
    ~EngineSlot();

    Use use() noexcept;

    bool isBusy() const noexcept { return busy.load (std::memory_order_seq_cst); }
    bool hasEngine() const noexcept { return engineExists.load (std::memory_order_acquire); }

    // Clears the busy flag without touching the engine (a prepare at the same base rate).
    void markIdle() noexcept;

private:
    std::unique_ptr<TapeEchoDsp> dsp;
    std::atomic<bool> busy { true };
    std::atomic<bool> engineExists { false };
    std::atomic<int> users { 0 };
    std::mutex lifecycleMutex; // taken only by non-audio threads
};
