// Makes the factory bank image from the preset table:
//   zk417_factory_bank <FactoryPresets.txt> <FactoryBank.ZK417Bank>

#include "FactoryBankBuilder.h"

#include <fstream>
#include <iostream>
#include <iterator>

int main (int argc, char** argv)
{
    // Exit code 2 means wrong usage; 1 means a read, parse or write failure.
    if (argc != 3)
    {
        std::cerr << "usage: " << argv[0] << " <preset table> <bank image to write>\n";
        return 2;
    }

    // Binary mode hands the text to the parser byte for byte.
    std::ifstream table (argv[1], std::ios::binary);

    if (! table)
    {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }

    const std::string text ((std::istreambuf_iterator<char> (table)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> image;
    std::string error;

    if (! FactoryBankBuilder::buildImageFromTable (text, image, error))
    {
        std::cerr << argv[1] << ": " << error << "\n";
        return 1;
    }

    std::ofstream out (argv[2], std::ios::binary | std::ios::trunc);
    out.write (reinterpret_cast<const char*> (image.data()), (std::streamsize) image.size());
    out.close();

    // Checked after close, so a failed open, write or close all end up here.
    if (! out)
    {
        std::cerr << "cannot write " << argv[2] << "\n";
        return 1;
    }

    std::cout << "wrote " << image.size() << " bytes to " << argv[2] << "\n";
    return 0;
}
