#pragma once

#include "FactoryBank.h"
#include "PluginProcessor.h"
#include "ScratchSettings.h"
#include "ProgramRecordsProbe.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <initializer_list>

// Small helpers shared by the program, bank and state tests.
namespace ProgramTestSupport
{
    using Values = std::array<int, numParameters>;

    inline Values defaultValues()
    {
        Values values {};
        for (int i = 0; i < numParameters; ++i)
            values[(size_t) i] = parameterDescriptors[i].defaultValue;
        return values;
    }

    inline Values liveValues (Zk417_ex9AudioProcessor& processor)
    {
        Values values {};
        for (int i = 0; i < numParameters; ++i)
            values[(size_t) i] = processor.parameters[(size_t) i]->getIntegerValue();
        return values;
    }

    inline void setLiveValue (Zk417_ex9AudioProcessor& processor, int index, int value)
    {
        processor.parameters[(size_t) index]->setValue ((float) value / (float) parameterDescriptors[index].max);
    }

    inline juce::String nameOf (const ProgramRecord& record)
    {
        return juce::String::fromUTF8 (record.name, (int) strnlen (record.name, sizeof (record.name)));
    }

    struct Slot
    {
        int position;
        const char* id;
        int value;
    };

    // A record that holds the magic and exactly the given slots.
    inline ProgramRecord makeRecord (std::initializer_list<Slot> slots, int32_t version = 0x00010001)
    {
        ProgramRecord record;
        std::memset (&record, 0, sizeof (record));
        record.magic = programMagic;
        record.version = version;
        std::strcpy (record.name, "Made in a test");

        for (const auto& slot : slots)
        {
            // Up to all 16 bytes, without a terminating zero when the id fills them.
            std::memcpy (record.slots[slot.position].id, slot.id, strnlen (slot.id, sizeof (ProgramSlot::id)));
            record.slots[slot.position].value = slot.value;
        }

        return record;
    }

    // A record holding every parameter in table order with the given values.
    inline ProgramRecord makeFullRecord (const Values& values)
    {
        auto record = makeRecord ({});

        for (int i = 0; i < numParameters; ++i)
        {
            std::strcpy (record.slots[i].id, parameterDescriptors[i].id);
            record.slots[i].value = values[(size_t) i];
        }

        return record;
    }

    inline juce::MemoryBlock bytesOf (const void* data, size_t size)
    {
        return juce::MemoryBlock (data, size);
    }

    inline juce::MemoryBlock bankImage (const ProgramBank& bank)
    {
        return bytesOf (&bank, sizeof (bank));
    }

    inline juce::MemoryBlock factoryImage()
    {
        return bytesOf (FactoryBank::getData(), FactoryBank::getSize());
    }

    // The factory bank as a copy holds and writes it once the user chose it
    // (reloaded or imported it): its records carry the version of a record
    // written here, so that other copies take them up.
    inline juce::MemoryBlock chosenFactoryImage()
    {
        ProgramBank bank;
        FactoryBank::copyTo (bank);
        FactoryBank::markAsChosen (bank);
        return bankImage (bank);
    }

    inline juce::MemoryBlock fileBytes (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return block;
    }

    inline juce::File defaultBankFile (const Zk417_ex9AudioProcessor& processor)
    {
        return juce::File (processor.defaultBankPath);
    }

    // Tests in one process share the default bank file: this makes the next
    // processor start from the factory bank.
    inline void startFromFactoryBank()
    {
        ScratchSettings::file ("ZK417_DefaultBank.ZK417Bank").deleteFile();
    }

    // A fresh folder for a test's own files, inside the scratch home.
    struct ScratchFolder
    {
        ScratchFolder()
        {
            folder = juce::File::createTempFile ("");
            folder.createDirectory();
        }

        ~ScratchFolder() { folder.deleteRecursively(); }

        juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

        juce::File folder;
    };
}
