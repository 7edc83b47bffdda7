#pragma once

#include "PluginProcessor.h"

#include <array>
#include <cstdint>
#include <vector>

// Helpers for tests that look at what a processor sends out.
namespace ProcessorTestSupport
{
    // The MIDI messages waiting in the processor's outgoing queue, oldest
    // first; the queue is empty afterwards.
    inline std::vector<std::array<uint8_t, 3>> drainEchoes (Zk417_ex9AudioProcessor& processor)
    {
        std::vector<std::array<uint8_t, 3>> messages;
        processor.midiOutQueue.drain ([&messages] (const uint8_t (&bytes)[3])
        {
            messages.push_back ({ bytes[0], bytes[1], bytes[2] });
        });
        return messages;
    }

    using Normalised = std::array<float, numParameters>;

    inline Normalised normalisedValues (const Zk417_ex9AudioProcessor& processor)
    {
        Normalised values {};
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = processor.parameters[i]->getValue();
        return values;
    }

    // What a host is told, in order: each parameter report, and each report
    // that the program changed, with the program number and every value the
    // processor held at that moment.
    struct HostReports : juce::AudioProcessorListener
    {
        static constexpr int programReport = -1;
        struct Report { int index; float value; int program; Normalised held; };

        explicit HostReports (Zk417_ex9AudioProcessor& p) : processor (p)
        {
            reports.reserve (256); // reports on the audio thread should not allocate
            processor.addListener (this);
        }

        ~HostReports() override { processor.removeListener (this); }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            reports.push_back ({ index, value, processor.getCurrentProgram(), normalisedValues (processor) });
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.programChanged)
                reports.push_back ({ programReport, 0.0f, processor.getCurrentProgram(), normalisedValues (processor) });
        }

        Zk417_ex9AudioProcessor& processor;
        std::vector<Report> reports;
    };
}
