#pragma once

#include "PluginProcessor.h"

// Test access to the processor's program records. Read or write them while
// no other thread uses the processor, or hold them first.
class ProgramRecordsProbe
{
public:
    explicit ProgramRecordsProbe (Zk417_ex9AudioProcessor& processor)
        : bank (processor.bank),
          currentProgram (processor.currentProgram),
          clipboardProgram (processor.clipboardProgram),
          clipboardValid (processor.clipboardValid),
          guard (processor.recordGuard)
    {
    }

    // Holds the records as another thread would, so that the audio thread
    // finds them taken.
    RecordGuard::Lock hold() const { return RecordGuard::Lock (guard); }

    ProgramBank& bank;
    ProgramRecord& currentProgram;
    ProgramRecord& clipboardProgram;
    bool& clipboardValid;

private:
    RecordGuard& guard;
};
