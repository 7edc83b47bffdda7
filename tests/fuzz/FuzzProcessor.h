#pragma once

#include "PluginProcessor.h"

#include <cstddef>
#include <cstdint>

// libFuzzer's entry points, which each fuzzer defines.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

// One processor for the whole fuzzing run, built once in a private home
// folder with JUCE initialised: inputs are many, construction is slow.
namespace FuzzProcessor
{
    Zk417_ex9AudioProcessor& get();

    // A file in the private folder holding exactly the given bytes.
    juce::File writeFile (const juce::String& name, const void* data, size_t size);
}
