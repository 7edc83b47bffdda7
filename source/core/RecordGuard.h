#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>
#include <thread>

// Keeps the program records (bank, current program, clipboard) apart between
// threads without ever making the audio thread wait.
//
// Non-audio threads take Lock: they queue on a mutex among themselves, then
// claim the records, waiting at most for the audio thread's short copy.
// The audio callback only tries (TryLock) and, when another thread holds the
// records, leaves its work for a later block.
class RecordGuard
{
public:
    // For every thread but the audio thread: may wait.
    class Lock
    {
    public:
        explicit Lock (RecordGuard& guardToUse)
            : guard (guardToUse), queue (guardToUse.writers)
        {
            while (guard.claimed.exchange (true, std::memory_order_acquire))
                std::this_thread::yield();
        }

        ~Lock() { guard.claimed.store (false, std::memory_order_release); }

        Lock (const Lock&) = delete;
        Lock& operator= (const Lock&) = delete;

    private:
        RecordGuard& guard;
        std::lock_guard<std::mutex> queue;
    };

    // For the audio thread: never waits; test the result before touching anything.
    class TryLock
    {
    public:
        explicit TryLock (RecordGuard& guardToUse) noexcept
            : guard (guardToUse),
              owns (! guardToUse.claimed.exchange (true, std::memory_order_acquire))
        {
        }

        ~TryLock()
        {
            if (owns)
                guard.claimed.store (false, std::memory_order_release);
        }

        TryLock (const TryLock&) = delete;
        TryLock& operator= (const TryLock&) = delete;

        explicit operator bool() const noexcept { return owns; }

    private:
        RecordGuard& guard;
        const bool owns;
    };

    // Marks the calling thread as the one running the audio callback while it
    // lives, so that program loads made from the callback only try the guard.
    class AudioThreadScope
    {
    public:
        explicit AudioThreadScope (RecordGuard& guardToUse) noexcept
            : guard (guardToUse)
        {
            guard.audioThread.store (juce::Thread::getCurrentThreadId());
        }

        ~AudioThreadScope() { guard.audioThread.store (nullptr); }

        AudioThreadScope (const AudioThreadScope&) = delete;
        AudioThreadScope& operator= (const AudioThreadScope&) = delete;

    private:
        RecordGuard& guard;
    };

    bool isAudioThread() const noexcept
    {
        return audioThread.load() == juce::Thread::getCurrentThreadId();
    }

private:
    std::mutex writers;
    std::atomic<bool> claimed { false };
    std::atomic<juce::Thread::ThreadID> audioThread { nullptr };
};
