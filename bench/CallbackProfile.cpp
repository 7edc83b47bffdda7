// Runs the audio callback for one device second for callgrind:
//   valgrind --tool=callgrind --toggle-collect='runBlocks*' zk417_callback_profile [rate]
// The collected instruction count is the cost of one second of audio at that
// rate; bench/callback_instructions.py compares the rates.

#include "CallbackInput.h"
#include "PluginProcessor.h"
#include "../tests/support/ScratchHome.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
    constexpr int blockSize = CallbackInput::blockSize;

    void processBlocks (Zk417_ex9AudioProcessor& processor, const CallbackInput& input, int firstBlock, int numBlocks)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int block = firstBlock; block < firstBlock + numBlocks; ++block)
        {
            input.copyBlock (block, buffer);
            processor.processBlock (buffer, midi);
        }
    }
}

// The collected part, under its own name for callgrind's toggle.
void runBlocks (Zk417_ex9AudioProcessor& processor, const CallbackInput& input, int firstBlock, int numBlocks);

__attribute__ ((noinline)) void runBlocks (Zk417_ex9AudioProcessor& processor, const CallbackInput& input, int firstBlock, int numBlocks)
{
    processBlocks (processor, input, firstBlock, numBlocks);
}

int main (int argc, char** argv)
{
    ScratchHome home;
    juce::ScopedJuceInitialiser_GUI juce;

    const double rate = argc > 1 ? std::atof (argv[1]) : 48000.0;
    const int numBlocks = (int) std::lround (rate / blockSize);

    Zk417_ex9AudioProcessor processor;
    processor.prepareToPlay (rate, blockSize);
    const CallbackInput input;

    // One second first, so that the engine's heads read recorded tape.
    processBlocks (processor, input, 0, numBlocks);
    runBlocks (processor, input, numBlocks, numBlocks);

    std::printf ("%d frames at %.0f Hz\n", numBlocks * blockSize, rate);
    return 0;
}
