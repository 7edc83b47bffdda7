#pragma once

#include "PluginProcessor.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

// Runs the audio callback on its own thread until destroyed: a sine in, the
// incoming MIDI of each block from fillMidi (none when it is empty), and a
// count of blocks and of output samples that are not finite. Blocks go
// through the bypassed callback while bypassed is set.
struct AudioThread
{
    using MidiFiller = std::function<void (juce::MidiBuffer&)>;

    explicit AudioThread (Zk417_ex9AudioProcessor& p, MidiFiller fillMidi = {})
        : processor (p)
    {
        thread = std::thread ([this, fill = std::move (fillMidi)]
        {
            juce::AudioBuffer<float> buffer (2, 64);
            juce::MidiBuffer midi;
            float phase = 0.0f;

            while (running)
            {
                for (int i = 0; i < buffer.getNumSamples(); ++i, phase += 0.05f)
                    for (int c = 0; c < 2; ++c)
                        buffer.setSample (c, i, 0.3f * std::sin (phase));

                midi.clear();

                if (fill)
                    fill (midi);

                if (bypassed)
                    processor.processBlockBypassed (buffer, midi);
                else
                    processor.processBlock (buffer, midi);

                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (! std::isfinite (buffer.getSample (0, i)))
                        badSamples++;

                ++blocks;
            }
        });
    }

    ~AudioThread()
    {
        running = false;
        thread.join();
    }

    AudioThread (const AudioThread&) = delete;
    AudioThread& operator= (const AudioThread&) = delete;

    Zk417_ex9AudioProcessor& processor;
    std::atomic<bool> running { true };
    std::atomic<bool> bypassed { false }; // the host's bypass, switched from any thread
    std::atomic<int> blocks { 0 };
    std::atomic<int> badSamples { 0 };
    std::thread thread;
};

// Copies of the processor, each prepared for 44.1 kHz with an audio thread of
// its own. setUp readies copy number c and gives the MIDI its thread feeds it.
struct RunningCopies
{
    using SetUp = std::function<AudioThread::MidiFiller (Zk417_ex9AudioProcessor&, int)>;

    RunningCopies (int count, const SetUp& setUp)
    {
        for (int c = 0; c < count; ++c)
        {
            processors.push_back (std::make_unique<Zk417_ex9AudioProcessor>());
            auto& processor = *processors.back();
            processor.prepareToPlay (44100.0, 64);
            audioThreads.push_back (std::make_unique<AudioThread> (processor, setUp (processor, c)));
        }
    }

    Zk417_ex9AudioProcessor& operator[] (int c) { return *processors[(size_t) c]; }

    void stopAudio() { audioThreads.clear(); }

    std::vector<std::unique_ptr<Zk417_ex9AudioProcessor>> processors;
    std::vector<std::unique_ptr<AudioThread>> audioThreads;
};
