#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The program record and bank images. These are the exact bytes of program
// files, bank files and the factory bank: packed, little-endian.
#pragma pack(push, 1)

struct ProgramSlot
{
    char id[16];
    int32_t value;
    float normalised;
};

struct ProgramRecord
{
    int32_t magic;
    int32_t version;
    char name[128];
    char name2[128];
    char category[32];
    ProgramSlot slots[256];
    uint8_t reserved[256];
};

#pragma pack(pop)

constexpr int numPrograms = 128;

constexpr bool isProgramNumber (int number) noexcept
{
    return number >= 0 && number < numPrograms;
}

struct ProgramBank
{
    ProgramRecord programs[numPrograms];

    ProgramRecord& operator[] (int index) noexcept             { return programs[index]; }
    const ProgramRecord& operator[] (int index) const noexcept { return programs[index]; }
};

static_assert (sizeof (ProgramSlot) == 24, "program slot layout");
static_assert (sizeof (ProgramRecord) == 6696, "program record layout");
static_assert (sizeof (ProgramBank) == 857088, "program bank layout");

// 'WPL4' as a four-character constant, stored little-endian: a record begins "4LPW".
constexpr int32_t programMagic = ('W' << 24) | ('P' << 16) | ('L' << 8) | '4';

// The version of every record written here; the factory bank's records hold 0x00010000.
constexpr int32_t writtenRecordVersion = 0x00010001;

namespace ProgramText
{
    // The length of the first length bytes of UTF-8 text that hold whole
    // characters: a last character whose lead byte announces more bytes than are
    // there is left out.
    inline size_t wholeUtf8Characters (const char* text, size_t length) noexcept
    {
        for (size_t back = 1; back <= 3 && back <= length; ++back)
        {
            const auto byte = (unsigned char) text[length - back];

            if ((byte & 0xc0) == 0x80)
                continue;

            const size_t sequence = byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc0 ? 2 : 1;
            return sequence > back ? length - back : length;
        }

        return length;
    }

    // Copies text into a fixed field: at most size - 1 bytes, never part of a
    // UTF-8 character, the rest zero.
    template <size_t size>
    void setTextField (char (&field)[size], const char* text) noexcept
    {
        auto length = strnlen (text, size - 1);
        std::memcpy (field, text, length);
        length = wholeUtf8Characters (field, length);
        std::memset (field + length, 0, size - length);
    }
}
