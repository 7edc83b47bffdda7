#pragma once

#include "DelayLine.h"
#include "EngineParameters.h"
#include "EnvelopeFollower.h"
#include "HeadFilter.h"
#include "LfoOscillator.h"
#include "ModulatedDelay.h"
#include "ParameterSmoother.h"
#include "RandomGenerator.h"
#include "ResonantLowpass.h"
#include "ReverbUnit.h"
#include "ToneCrossover.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// The tape echo: a loop of tape with erase, write and four read heads, the
// machine's wear and faults, tone controls, reverb, chorus and widener.
//
// Threads: setParameter() may run on any thread, processSample() and
// setTempo() on the audio thread, getParameterText() and getLevel() on the
// message thread. Every value a setter writes is an atomic that the audio
// path loads once per frame; audio-path state is never written by setters.
// Nothing allocates or locks after construction.
class TapeEchoEngine
{
public:
    static constexpr int numHeads = 4;

    // Seeds the random source (dropouts, flutter) from the clock.
    explicit TapeEchoEngine (float sampleRate);

    // A fixed seed makes the output reproducible (tests, offline renders).
    TapeEchoEngine (float sampleRate, std::uint64_t randomSeed);

    ~TapeEchoEngine();

    TapeEchoEngine (const TapeEchoEngine&) = delete;
    TapeEchoEngine& operator= (const TapeEchoEngine&) = delete;

    // value 0..127 (0..11 for the mode, 0/1 for switches); anything else is ignored.
    void setParameter (int index, int value);

    // The value last accepted by setParameter, -1 for an index out of range.
    int getParameter (int index) const noexcept;

    void setTempo (float bpm);
    void clear();
    float getLevel();
    void processSample (float& left, float& right);

    // Writes at most 40 characters including the terminating zero.
    void getParameterText (int index, float value, char* text) const;

    float getSampleRate() const noexcept { return sampleRate; }

private:
    friend class TapeEchoEngineProbe;

    using AtomicFloat = std::atomic<float>;
    using AtomicInt = std::atomic<std::int32_t>;

    void applyParameter (int index, int value);
    void applyWhileUnchanged (int index);
    void applyTapeLengthChange() noexcept;

    //==============================================================================
    // Fixed for the engine's life.
    const float sampleRate;
    const float rateRatio;
    const float inverseRate;
    const std::int32_t maxTapeLength;
    const std::int32_t eraseToWriteGap;
    const float motorRate;
    const std::int32_t widthLength;
    float headDelayScale[numHeads]; // sampleRate times each head's distance in seconds

    RandomGenerator random;

    // Audio-thread state.
    float lastEcho = 0.0f;
    std::int32_t appliedTapeLength;
    std::int32_t writePosition = 0;
    float junctionPosition = 0.0f;
    float headDelay[numHeads] = {};
    float humPhase = 0.0f;
    std::vector<float> tape;
    std::vector<std::uint8_t> dropoutTable; // 0 or 1; bytes keep it small in the cache
    float motorSpeed = 1.0f;
    float motorTarget = 1.0f;
    double noiseState = 1900.0 / 99.0;

    ParameterSmoother echoVolumeSmoother, reverbLevelSmoother, intensitySmoother, inputLeftSmoother,
                      inputRightSmoother, drySmoother, bassSmoother, trebleSmoother;

    DelayLine eraseLine, writeLine, headLines[numHeads];
    HeadFilter writeHeadFilter, headFilters[numHeads];

    EnvelopeFollower levelFollower, junctionFollower, saturationFollower, widthFollower, mainsFade;

    ResonantLowpass noiseFilter, inputLowpass, lowCut, tapeLowpass, chorusLowpass;
    std::unique_ptr<ToneCrossover> toneCrossover;
    std::unique_ptr<LfoOscillator> flutterLfo;
    std::unique_ptr<LfoOscillator> chorusLfo;
    ModulatedDelay chorusDelay;
    std::int32_t widthPosition = 0;
    std::vector<float> widthBuffer;
    std::unique_ptr<ReverbUnit> reverb;

    //==============================================================================
    // Shared between threads: written by the setters, read by the audio path
    // and the text and level functions.
    AtomicFloat level { 0.0f };
    AtomicInt tapeLength { 0 };
    AtomicFloat tapeSpeed { 0.0f };
    AtomicFloat junctionAmplitude { 0.0f };
    AtomicFloat junctionWidth { 0.0f };
    AtomicFloat tapeQualityThreshold { 0.0f };
    AtomicFloat tapeQualityGain { 0.0f };
    AtomicFloat tempo { 120.0f };
    AtomicFloat lastSyncedTempo { 0.0f };
    AtomicFloat motorRiseCoefficient { 0.0f };
    AtomicFloat motorFallCoefficient { 0.0f };
    AtomicInt rawValues[EngineParameter::count] = {};
    AtomicFloat headGain[3] = {};
    AtomicFloat sosLevel { 0.0f };
    AtomicFloat speedFactor { 0.0f };
    AtomicFloat intensity { 0.0f };
    AtomicFloat inputLeft { 0.0f }, inputRight { 0.0f };
    AtomicFloat dryLevel { 0.0f };
    AtomicFloat drySwitch { 0.0f };
    AtomicFloat echoVolume { 0.0f };
    AtomicFloat reverbVolume { 0.0f };
    AtomicFloat reverbOn { 0.0f };
    AtomicFloat bass { 0.0f }, treble { 0.0f };
    AtomicFloat hissLevel { 0.0f }, humLevel { 0.0f };
    AtomicFloat humFrequency { 0.0f };
    AtomicFloat circuitWear { 0.0f };
    AtomicFloat flutterAmount { 0.0f };
    AtomicFloat dropoutDepth { 0.0f };
    AtomicFloat junctionDepth { 0.0f };
    AtomicFloat eraseResidue { 0.0f };
    AtomicFloat writeHeadQuality { 0.0f };
    AtomicFloat headQuality[numHeads] = {};
    AtomicFloat chorusOn { 0.0f };
    AtomicFloat chorusDepth { 0.0f };
    AtomicFloat sosOn { 0.0f };
    AtomicFloat stereoWidth { 0.0f };
    AtomicFloat syncedSpeed { 0.0f };
    AtomicFloat mains { 0.0f };
    AtomicInt mode { 0 };
    std::atomic<bool> syncOn { false };

    // Counts completed parameter applications; see applyWhileUnchanged().
    std::atomic<std::uint32_t> settingsGeneration { 0 };
};
