/*
 * Gives tests read and write access to a TapeEchoEngine's working state through a reference it
 * holds, so the engine must outlive the probe. The raw values, tempo, change flag and level are
 * atomics read with load, while the derived settings, head delays, filters and buffers are plain
 * members. applySettingsChanges lets a test run the derivation a frame would run, so derived
 * figures can be checked without processing audio. Accessors that return references let a test
 * plant tape samples, move the write position or inspect buffers, and dropoutFlags turns the
 * dropout run list into one flag per sample.
 */
#pragma once

#include "TapeEchoEngine.h"

#include <vector>

// Test access to the engine's working values. The derived values are the
// audio thread's: read them on the thread that processes.
class TapeEchoEngineProbe
{
public:
    explicit TapeEchoEngineProbe (TapeEchoEngine& e) : engine (e) {}

    int rawValue (int index) const            { return engine.rawValues[index].load(); }
    float tempo() const                       { return engine.tempo.load(); }
    bool changePending() const                { return engine.settingsChanged.load(); }

    // What the next frame does first when a setter has run.
    void applySettingsChanges()               { engine.applySettingsChanges(); }

    float headGain (int head) const           { return engine.headGain[head]; }
    float reverbOn() const                    { return engine.reverbOn; }
    float speedFactor() const                 { return engine.speedFactor; }
    float tapeSpeed() const                   { return engine.tapeSpeed; }
    float syncedSpeed() const                 { return engine.syncedSpeed; }
    bool syncOn() const                       { return engine.syncOn; }
    float junctionWidth() const               { return engine.junctionWidth; }
    float junctionAmplitude() const           { return engine.junctionAmplitude; }
    float junctionDepth() const               { return engine.junctionDepth; }
    // A 32-bit phase step per sample; the flutter test expects frequency times 2^32 over the rate.
    std::int32_t flutterIncrement() const     { return engine.flutterLfo->getPhaseIncrement(); }
    std::int32_t chorusIncrement() const      { return engine.chorusLfo->getPhaseIncrement(); }
    std::int32_t tapeLength() const           { return engine.tapeLength; }
    std::int32_t maxTapeLength() const        { return engine.maxTapeLength; }
    std::int32_t eraseToWriteGap() const      { return engine.eraseToWriteGap; }
    std::int32_t widthLength() const          { return engine.widthLength; }
    float headDelay (int head) const          { return engine.headDelay[head]; }
    float mainsFade() const                   { return engine.mainsFade.state; }
    float mainsFadeCoefficient() const        { return engine.mainsFade.fallCoefficient; }
    float lastEcho() const                    { return engine.lastEcho; }
    float humPhase() const                    { return engine.humPhase; }
    // Reads the entry just before humIndex; the hum test compares it after each frame with the
    // library shape for the current phase.
    float lastHumShape() const                { return engine.humShapes[engine.humIndex - 1]; }
    float rawLevel() const                    { return engine.level.load(); }

    std::int32_t& writePosition()             { return engine.writePosition; }
    std::vector<float>& tape()                { return engine.tape; }
    DropoutRuns& dropouts()                   { return engine.dropouts; }

    // One flag per tape sample, 0 or 1, spelled out from the runs.
    std::vector<std::uint8_t> dropoutFlags() const
    {
        // Sized to the full buffer rather than the current tape length, so runs anywhere in the
        // buffer are shown.
        std::vector<std::uint8_t> flags ((size_t) engine.maxTapeLength, 0);

        // Runs are taken as half-open, start included and end excluded, and indices at or past
        // maxTapeLength are dropped so the vector is never indexed out of range.
        for (const auto& run : engine.dropouts.getRuns())
            for (auto index = run.start; index < run.end && index < engine.maxTapeLength; ++index)
                flags[(size_t) index] = 1;

        return flags;
    }
    std::vector<float>& widthBuffer()         { return engine.widthBuffer; }
    ReverbUnit& reverb()                      { return *engine.reverb; }
    ModulatedDelay& chorusDelay()             { return engine.chorusDelay; }
    DelayLine& headLine (int head)            { return engine.headLines[head]; }
    HeadFilter& headFilter (int head)         { return engine.headFilters[head]; }
    ResonantLowpass& tapeLowpass()            { return engine.tapeLowpass; }

    // Writes both fields directly, skipping the raw values and the change flag, so a test can
    // place a head's read position exactly.
    void forceSyncedSpeed (float speed)       { engine.syncOn = true; engine.syncedSpeed = speed; }
    void setLevel (float newLevel)            { engine.level.store (newLevel); }

private:
    TapeEchoEngine& engine;
};
