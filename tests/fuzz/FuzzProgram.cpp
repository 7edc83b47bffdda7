// Arbitrary bytes as a program file: as they come, and shaped into a record
// of the right size and magic so that the slots themselves are exercised.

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

    processor.importProgram (FuzzProcessor::writeFile ("raw.ZK417Program", data, size).getFullPathName());

    std::vector<uint8_t> record (sizeof (ProgramRecord), 0);
    std::memcpy (record.data(), data, std::min (size, record.size()));
    std::memcpy (record.data(), &programMagic, sizeof (programMagic));
    processor.importProgram (FuzzProcessor::writeFile ("shaped.ZK417Program", record.data(), record.size()).getFullPathName());

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return 0;
}
