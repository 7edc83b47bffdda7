/*
 * Applies a program record to the parameters: every parameter first returns to its default, then
 * each slot whose id names a parameter sets it. The other bank operations here return false or do
 * nothing.
 */
#include "PluginProcessor.h"
#include "ParameterValue.h"

#include <cstring>

namespace
{
    // A slot's id as text up to its zero byte, never reading past the field.
    juce::String slotId (const ProgramSlot& slot)
    {
        // Bounded by the 16-byte field, so an id that fills it without a zero byte is still read
        // whole.
        size_t length = 0;
        while (length < sizeof (slot.id) && slot.id[length] != 0)
            ++length;

        return juce::String::fromUTF8 (slot.id, (int) length);
    }
}

void Zk417_ex9AudioProcessor::loadProgram (const ProgramRecord& record)
{
    // Skipped when the record is currentProgram itself, since memcpy onto the same bytes is
    // undefined.
    if (&record != &currentProgram)
        std::memcpy (&currentProgram, &record, sizeof (ProgramRecord));

    auto apply = [this] (int index, float normalised)
    {
        auto* parameter = parameters[(size_t) index];
        parameter->setValue (normalised);
        parameter->sendValueChangedMessageToListeners (normalised);
    };

    for (int i = 0; i < numParameters; ++i)
        apply (i, ParameterValue::toNormalised (parameterDescriptors[i].defaultValue, parameters[(size_t) i]->getMaxValue()));

    for (const auto& slot : currentProgram.slots)
    {
        // Slots with unknown or empty ids are ignored, and when two slots name one parameter the
        // later one wins.
        const int index = findParameterIndex (slotId (slot));

        if (index >= 0)
            apply (index, ParameterValue::toNormalised (slot.value, parameters[(size_t) index]->getMaxValue()));
    }
}

ProgramRecord& Zk417_ex9AudioProcessor::makeInitProgram (int, ProgramRecord& out)
{
    // Every byte is zero, magic and version included.
    std::memset (&out, 0, sizeof (out));
    return out;
}

bool Zk417_ex9AudioProcessor::initBank()                          { return false; }
void Zk417_ex9AudioProcessor::storeProgram (int, const juce::String&) {}
bool Zk417_ex9AudioProcessor::importProgram (const juce::String&) { return false; }
bool Zk417_ex9AudioProcessor::exportProgram (const juce::String&) { return false; }
void Zk417_ex9AudioProcessor::installFactoryBank (bool)           {}
bool Zk417_ex9AudioProcessor::loadBankFile (const juce::String&)  { return false; }
bool Zk417_ex9AudioProcessor::saveBankFile (const juce::String&)  { return false; }
