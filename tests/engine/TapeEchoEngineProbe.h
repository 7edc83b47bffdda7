#pragma once

#include "TapeEchoEngine.h"

#include <vector>

// Test access to the engine's working values.
class TapeEchoEngineProbe
{
public:
    explicit TapeEchoEngineProbe (TapeEchoEngine& e) : engine (e) {}

    int rawValue (int index) const            { return engine.rawValues[index].load(); }
    float headGain (int head) const           { return engine.headGain[head].load(); }
    float reverbOn() const                    { return engine.reverbOn.load(); }
    int mode() const                          { return engine.mode.load(); }
    float speedFactor() const                 { return engine.speedFactor.load(); }
    float tapeSpeed() const                   { return engine.tapeSpeed.load(); }
    float syncedSpeed() const                 { return engine.syncedSpeed.load(); }
    float tempo() const                       { return engine.tempo.load(); }
    float lastSyncedTempo() const             { return engine.lastSyncedTempo.load(); }
    bool syncOn() const                       { return engine.syncOn.load(); }
    float junctionWidth() const               { return engine.junctionWidth.load(); }
    float junctionAmplitude() const           { return engine.junctionAmplitude.load(); }
    float junctionDepth() const               { return engine.junctionDepth.load(); }
    std::int32_t flutterIncrement() const     { return engine.flutterLfo->getPhaseIncrement(); }
    std::int32_t tapeLength() const           { return engine.tapeLength.load(); }
    std::int32_t maxTapeLength() const        { return engine.maxTapeLength; }
    std::int32_t eraseToWriteGap() const      { return engine.eraseToWriteGap; }
    std::int32_t widthLength() const          { return engine.widthLength; }
    float headDelay (int head) const          { return engine.headDelay[head]; }
    float mainsFade() const                   { return engine.mainsFade.state; }
    float mainsFadeCoefficient() const        { return engine.mainsFade.fallCoefficient; }
    float lastEcho() const                    { return engine.lastEcho; }
    float rawLevel() const                    { return engine.level.load(); }

    std::int32_t& writePosition()             { return engine.writePosition; }
    std::vector<float>& tape()                { return engine.tape; }
    const std::vector<std::uint8_t>& dropoutTable()  { return engine.dropoutTable; }
    std::vector<float>& widthBuffer()         { return engine.widthBuffer; }
    ReverbUnit& reverb()                      { return *engine.reverb; }
    ModulatedDelay& chorusDelay()             { return engine.chorusDelay; }
    DelayLine& headLine (int head)            { return engine.headLines[head]; }
    HeadFilter& headFilter (int head)         { return engine.headFilters[head]; }
    ResonantLowpass& tapeLowpass()            { return engine.tapeLowpass; }

    void forceSyncedSpeed (float speed)       { engine.syncOn.store (true); engine.syncedSpeed.store (speed); }
    void setLevel (float newLevel)            { engine.level.store (newLevel); }
    void applyTapeLengthChange()              { engine.applyTapeLengthChange(); }

    // Every value that the setters write, in a fixed order.
    std::vector<double> settings() const
    {
        const auto& e = engine;
        std::vector<double> v;

        for (const auto& raw : e.rawValues)
            v.push_back (raw.load());

        for (const auto* a : { &e.tapeSpeed, &e.junctionAmplitude, &e.junctionWidth, &e.tapeQualityThreshold,
                               &e.tapeQualityGain, &e.tempo, &e.lastSyncedTempo, &e.motorRiseCoefficient,
                               &e.motorFallCoefficient, &e.headGain[0], &e.headGain[1], &e.headGain[2],
                               &e.sosLevel, &e.speedFactor, &e.intensity, &e.inputLeft, &e.inputRight,
                               &e.dryLevel, &e.drySwitch, &e.echoVolume, &e.reverbVolume, &e.reverbOn,
                               &e.bass, &e.treble, &e.hissLevel, &e.humLevel, &e.humFrequency, &e.circuitWear,
                               &e.flutterAmount, &e.dropoutDepth, &e.junctionDepth, &e.eraseResidue,
                               &e.writeHeadQuality, &e.headQuality[0], &e.headQuality[1], &e.headQuality[2],
                               &e.headQuality[3], &e.chorusOn, &e.chorusDepth, &e.sosOn, &e.stereoWidth,
                               &e.syncedSpeed, &e.mains })
            v.push_back (a->load());

        for (const auto* line : { &e.eraseLine, &e.writeLine, &e.headLines[0], &e.headLines[1], &e.headLines[2], &e.headLines[3] })
            v.push_back (line->getGain());

        v.push_back (e.tapeLength.load());
        v.push_back (e.mode.load());
        v.push_back (e.syncOn.load() ? 1.0 : 0.0);
        v.push_back (e.flutterLfo->getPhaseIncrement());
        v.push_back (e.chorusLfo->getPhaseIncrement());
        return v;
    }

private:
    TapeEchoEngine& engine;
};
