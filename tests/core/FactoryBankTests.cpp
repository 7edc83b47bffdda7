/*
 * Checks the embedded factory bank against the text table of presets at ZK417_FACTORY_TABLE.
 * Rebuilding the image from that table must give the same bytes. Every record must follow the
 * layout: its names, its category, each slot's id and range, and zero padding. The presets may
 * differ from the defaults only where the table lists a value, and malformed tables must fail with
 * a message naming the problem. factoryRecord reads the image as an array of ProgramRecord.
 */
#include "FactoryBankBuilder.h"
#include "ParameterIndex.h"
#include "../support/ProgramTestSupport.h"

#include <cmath>

using namespace ProgramTestSupport;

namespace P = ParameterIndex;

namespace
{
    std::string readTable()
    {
        return juce::File (ZK417_FACTORY_TABLE).loadFileAsString().toStdString();
    }

    const ProgramRecord& factoryRecord (int n)
    {
        // n must be below numPrograms; the image is not bounds-checked here.
        return static_cast<const ProgramRecord*> (FactoryBank::getData())[n];
    }
}

TEST (FactoryBank, EmbeddedImageIsTheOneMadeFromThePresetTable)
{
    std::vector<uint8_t> built;
    std::string error;
    ASSERT_TRUE (FactoryBankBuilder::buildImageFromTable (readTable(), built, error)) << error;

    // Both the embedded image and the rebuilt one must be exactly one ProgramBank in size before
    // they are compared.
    ASSERT_EQ (FactoryBank::getSize(), sizeof (ProgramBank));
    ASSERT_EQ (built.size(), sizeof (ProgramBank));
    EXPECT_EQ (std::memcmp (built.data(), FactoryBank::getData(), built.size()), 0)
        << "the committed image is stale: build zk417_regenerate_factory_bank";
}

TEST (FactoryBank, RecordsFollowTheLayout)
{
    std::vector<FactoryBankBuilder::Preset> presets;
    std::string error;
    ASSERT_TRUE (FactoryBankBuilder::parseTable (readTable(), presets, error)) << error;
    ASSERT_EQ (presets.size(), 16u);

    for (int n = 0; n < numPrograms; ++n)
    {
        const auto& record = factoryRecord (n);
        // The table holds 16 presets, so records 0 to 15 are presets and the rest are init
        // programs.
        const bool isPreset = n < 16;

        EXPECT_EQ (std::memcmp (&record, "4LPW\0\0\1\0", 8), 0) << n << ": magic and version 0x00010000";
        // name and name2 must hold the same bytes over the full width of name.
        EXPECT_EQ (std::memcmp (record.name, record.name2, sizeof (record.name)), 0) << n;
        EXPECT_STREQ (record.category, isPreset ? "Fx|Delay|Reverb|Stereo" : "Fx|Delay|Mono|Reverb") << n;
        EXPECT_EQ (nameOf (record), isPreset ? juce::String (presets[(size_t) n].name)
                                             : "Init Program " + juce::String (n));

        for (int i = 0; i < numParameters; ++i)
        {
            const auto& slot = record.slots[i];
            const auto& row = parameterDescriptors[i];
            EXPECT_STREQ (slot.id, row.id) << n;
            EXPECT_GE (slot.value, 0);
            EXPECT_LE (slot.value, row.max);

            if (isPreset)
            {
                // A preset's stored value is its maximum times its normalised value, truncated.
                // For example, a maximum of 127 and a normalised value of 0.5 give 63.5, stored as
                // 63.
                EXPECT_EQ ((int) std::trunc ((float) row.max * slot.normalised), slot.value) << n << " " << row.id;
            }
            else
            {
                EXPECT_EQ (slot.value, row.defaultValue) << n;
                // Init records store the default divided by 127, whatever the parameter's own
                // maximum is.
                EXPECT_FLOAT_EQ (slot.normalised, (float) row.defaultValue / 127.0f) << n;
            }
        }

        const auto* tail = reinterpret_cast<const char*> (&record.slots[numParameters]);
        const auto tailSize = sizeof (ProgramRecord) - offsetof (ProgramRecord, slots) - sizeof (ProgramSlot) * numParameters;
        // Every byte after the last used slot, up to the end of the record, must be zero.
        EXPECT_EQ (std::count (tail, tail + tailSize, 0), (std::ptrdiff_t) tailSize) << n;

        const auto nameLength = strnlen (record.name, sizeof (record.name));
        // The name must end within its field, and the bytes after the terminator must all be zero.
        EXPECT_LT (nameLength, sizeof (record.name));
        EXPECT_EQ (std::count (record.name + nameLength, record.name + sizeof (record.name), 0),
                   (std::ptrdiff_t) (sizeof (record.name) - nameLength)) << n;
    }
}

TEST (FactoryBank, PresetsDifferFromTheDefaultsExactlyWhereTheTableSays)
{
    std::vector<FactoryBankBuilder::Preset> presets;
    std::string error;
    ASSERT_TRUE (FactoryBankBuilder::parseTable (readTable(), presets, error)) << error;

    for (const auto& preset : presets)
    {
        // The expected values start from the defaults, and only the ids the table lists for the
        // preset are overwritten.
        auto expected = defaultValues();

        for (const auto& [id, value] : preset.values)
            expected[(size_t) Zk417_ex9AudioProcessor::findParameterIndex (id)] = value;

        for (int i = 0; i < numParameters; ++i)
            EXPECT_EQ (factoryRecord (preset.number).slots[i].value, expected[(size_t) i])
                << preset.name << " " << parameterDescriptors[i].id;
    }

    // A few values read straight from the image.
    EXPECT_EQ (nameOf (factoryRecord (8)), "Self-oscillation (LOUD!)");
    // These checks read values straight from the image, independent of the table parser.
    EXPECT_EQ (factoryRecord (8).slots[P::intensity].value, 127);
    EXPECT_EQ (factoryRecord (5).slots[P::humFrequency].value, 1);
    EXPECT_EQ (factoryRecord (6).slots[P::head4Azimuth].value, 76);
    EXPECT_EQ (factoryRecord (0).slots[P::reverbVolume].value, 16);
}

TEST (FactoryBank, TableMistakesAreReported)
{
    // Each malformed table is paired with a word that must appear in the error it produces.
    const struct { const char* table; const char* complaint; } cases[] = {
        { "0 \"A\" intensity=200", "outside" },
        { "0 \"A\" intensity=2 intensity=3", "twice" },
        { "0 \"A\" Intensity=2", "unknown" },
        { "1 \"A\"", "in order" },
        { "0 \"A\" intensity", "unexpected" },
        { "intensity=2", "before the first preset" },
        { "0 \"unclosed", "quote" },
        { "0 \"\"", "1 to 127" },
    };

    for (const auto& c : cases)
    {
        std::vector<uint8_t> image;
        std::string error;
        EXPECT_FALSE (FactoryBankBuilder::buildImageFromTable (c.table, image, error)) << c.table;
        // The complaint only has to appear somewhere in the message, so the wording around it may
        // change.
        EXPECT_NE (error.find (c.complaint), std::string::npos) << c.table << " -> " << error;
    }
}
