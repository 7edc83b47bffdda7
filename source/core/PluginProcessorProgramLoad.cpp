#include "PluginProcessor.h"
#include "ParameterValue.h"

#include <array>
#include <cstring>
#include <functional>
#include <string_view>

namespace
{
    constexpr int numSlots = (int) (sizeof (ProgramRecord::slots) / sizeof (ProgramSlot));
    using Slots = ProgramSlot[numSlots];

    // The parameter that a slot names: its id up to the zero byte, compared
    // byte for byte with the table ids. Allocates nothing: runs on the audio thread.
    int parameterIndexOf (const ProgramSlot& slot) noexcept
    {
        return findParameterRow (std::string_view (slot.id, strnlen (slot.id, sizeof (slot.id))));
    }

    // The normalised value each parameter ends at: its table default, or the
    // last slot that names it with a usable value.
    //
    // A record from a file or a state blob may hold any int. Values outside
    // 0..127 never reach the engine, so they are passed over here and reach
    // neither the parameter nor the host; values between the parameter's max
    // and 127 (a switch holding 5) are held at the max. Either way the
    // parameter and the host see only 0..1.
    std::array<float, numParameters> valuesToLoad (const Slots& slots) noexcept
    {
        std::array<int, numParameters> integers;

        for (int i = 0; i < numParameters; ++i)
            integers[(size_t) i] = parameterDescriptors[i].defaultValue;

        for (const auto& slot : slots)
        {
            const int index = parameterIndexOf (slot);

            if (index >= 0 && slot.value >= 0 && slot.value <= 127)
                integers[(size_t) index] = slot.value;
        }

        std::array<float, numParameters> values;

        for (int i = 0; i < numParameters; ++i)
        {
            const int max = parameterDescriptors[i].max;
            values[(size_t) i] = ParameterValue::toNormalised (juce::jmin (integers[(size_t) i], max), max);
        }

        return values;
    }

    // Every parameter takes its final value first (the engine and the
    // controller echo get each once); only then are listeners, and through
    // them the host, told of each parameter whose value changed, once and in
    // table order. A host that reads any value back on a report sees the
    // program's, and no interim value ever reaches it to be sent back.
    void applySlots (Zk417_ex9AudioProcessor& processor, const Slots& slots)
    {
        const auto values = valuesToLoad (slots);
        std::array<bool, numParameters> changed;

        for (size_t i = 0; i < values.size(); ++i)
        {
            auto* parameter = processor.parameters[i];
            changed[i] = parameter->getValue() != values[i];
            parameter->setValue (values[i]);
        }

        for (size_t i = 0; i < values.size(); ++i)
            if (changed[i])
                processor.parameters[i]->sendValueChangedMessageToListeners (values[i]);
    }

    // Tells the host the program (its number and name) changed. Only that:
    // the full set of change flags would make the VST3 wrapper re-read every
    // parameter's info, which a MIDI program change must not do on the audio
    // thread.
    const auto programChanged = juce::AudioProcessorListener::ChangeDetails().withProgramChanged (true);
}

//==============================================================================
void Zk417_ex9AudioProcessor::makeProgramCurrent (int index)
{
    if (! isProgramNumber (index))
        return;

    // What other copies stored is taken up first (except on the audio thread).
    refreshBank();
    selectProgram (index);
}

// Program 0 becomes current and is applied even when it was current already.
void Zk417_ex9AudioProcessor::applyFirstProgram()
{
    selectProgram (0);
}

// The host hears of the new program (number and name) after its values are
// set and reported: a VST3 host reads every value back when told.
void Zk417_ex9AudioProcessor::selectProgram (int number)
{
    currentProgramNumber = number;

    if (isOutsideStateRestoreWindow())
        applyProgram (bank[number], true);
    else
        updateHostDisplay (programChanged);
}

bool Zk417_ex9AudioProcessor::isOutsideStateRestoreWindow() const
{
    return juce::Time::currentTimeMillis() - lastStateRestoreMs.load() >= stateRestoreWindowMs;
}

void Zk417_ex9AudioProcessor::loadProgram (const ProgramRecord& record)
{
    applyProgram (record, false);
}

// The records are copied under the guard and applied after it is released,
// so no listener or host call ever runs while another thread waits for them.
// A program change still pending from the audio thread is superseded by
// this load, but the host still hears that the program changed.
void Zk417_ex9AudioProcessor::applyProgram (const ProgramRecord& record, bool reportProgramChange)
{
    Slots slots;
    bool supersedesPendingChange = false;

    auto take = [&]
    {
        supersedesPendingChange = pendingProgram.exchange (-1) >= 0;

        if (&record != &currentProgram)
            std::memcpy (&currentProgram, &record, sizeof (ProgramRecord));

        std::memcpy (&slots, &currentProgram.slots, sizeof (slots));
    };

    if (recordGuard.isAudioThread())
    {
        const RecordGuard::TryLock records (recordGuard);

        if (! records)
        {
            // Another thread holds the records: the next block tries again,
            // and tells the host then. The audio thread loads only bank
            // programs (MIDI program changes).
            const auto* first = &bank[0];
            const std::less<const ProgramRecord*> before;

            if (! before (&record, first) && before (&record, first + numPrograms))
                pendingProgram = (int) (&record - first);

            return;
        }

        take();
    }
    else
    {
        const RecordGuard::Lock records (recordGuard);
        take();
    }

    applySlots (*this, slots);

    if (reportProgramChange || supersedesPendingChange)
        updateHostDisplay (programChanged);
}

RecordGuard::AudioThreadScope Zk417_ex9AudioProcessor::enterAudioCallback()
{
    const int pending = pendingProgram.load();

    if (pending >= 0)
    {
        // A later program change or a state restore since then supersedes
        // it; the host still hears that the program changed.
        if (pending != currentProgramNumber.load() || ! isOutsideStateRestoreWindow())
        {
            pendingProgram = -1;
            updateHostDisplay (programChanged);
        }
        else
        {
            Slots slots;
            bool taken = false;

            {
                const RecordGuard::TryLock records (recordGuard);

                if (records)
                {
                    pendingProgram = -1;
                    std::memcpy (&currentProgram, &bank[pending], sizeof (ProgramRecord));
                    std::memcpy (&slots, &currentProgram.slots, sizeof (slots));
                    taken = true;
                }
            }

            if (taken)
            {
                applySlots (*this, slots);
                updateHostDisplay (programChanged);
            }
        }
    }

    return RecordGuard::AudioThreadScope (recordGuard);
}

void Zk417_ex9AudioProcessor::reloadCurrentProgram()
{
    loadProgram (currentProgram);
}
