#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Makes the factory bank image from the readable preset table
// (resources/bank/FactoryPresets.txt). Shared by the generator tool and the
// test that checks the committed image.
namespace FactoryBankBuilder
{
    struct Preset
    {
        int number = 0;
        std::string name;
        std::vector<std::pair<std::string, int>> values; // id, value: those that differ from the defaults
    };

    // Reads the table. On failure returns false and says why in error.
    bool parseTable (const std::string& text, std::vector<Preset>& presets, std::string& error);

    // The whole bank: the presets in order, then init programs up to 127.
    bool buildImage (const std::vector<Preset>& presets, std::vector<uint8_t>& image, std::string& error);

    bool buildImageFromTable (const std::string& text, std::vector<uint8_t>& image, std::string& error);
}
