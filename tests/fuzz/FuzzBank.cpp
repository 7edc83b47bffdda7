// Arbitrary bytes as a bank file: as they come, and at the start of a file of
// the right size and magic so that the loaded records are exercised.

#include "FuzzProcessor.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzProcessor::get();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = FuzzProcessor::get();

    processor.loadBankFile (FuzzProcessor::writeFile ("raw.ZK417Bank", data, size).getFullPathName());

    std::vector<uint8_t> image (sizeof (ProgramBank), 0);
    std::memcpy (image.data(), data, std::min (size, image.size()));
    std::memcpy (image.data(), &programMagic, sizeof (programMagic));
    processor.loadBankFile (FuzzProcessor::writeFile ("shaped.ZK417Bank", image.data(), image.size()).getFullPathName());

    for (int n = 0; n < processor.getNumPrograms(); ++n)
        processor.getProgramName (n);

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    processor.setCurrentProgram (1);
    processor.setCurrentProgram (0);
    return 0;
}
