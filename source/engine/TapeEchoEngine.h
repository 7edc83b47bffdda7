#pragma once

#include "DelayLine.h"
#include "DropoutRuns.h"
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
// Threads: setParameter() may run on any thread, several at once; it only
// stores the raw value and raises a change flag. processSample() and
// setTempo() run on the audio thread, which derives everything that depends
// on the raw values and the tempo at the start of the first frame after a
// change. getParameterText() and getLevel() may run on any thread; they read
// only the raw values, the tempo and the level. clear() runs only while no
// other thread uses the engine. Nothing allocates or locks after construction.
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

    void raiseChangeFlag() noexcept;
    void applySettingsChanges() noexcept;
    void shapeHumAhead() noexcept;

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
    std::int32_t tapeLength;
    std::int32_t writePosition = 0;
    float junctionPosition = 0.0f;
    float headDelay[numHeads] = {};
    float humPhase = 0.0f;
    static constexpr int humBlockLength = 16;
    float humPhases[humBlockLength] = {};
    float humShapes[humBlockLength] = {};
    int humIndex = humBlockLength;
    std::vector<float> tape;
    DropoutRuns dropouts;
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

    // Derived from the raw values and the tempo by applySettingsChanges(), on
    // the audio thread; so are the azimuth lines' gains and the LFO frequencies.
    float tapeSpeed = 0.0f;
    float junctionAmplitude = 0.0f;
    float junctionWidth = 0.0f;
    float tapeQualityThreshold = 0.0f;
    float tapeQualityGain = 0.0f;
    float motorRiseCoefficient = 0.0f;
    float motorFallCoefficient = 0.0f;
    float headGain[3] = {};
    float sosLevel = 0.0f;
    float speedFactor = 0.0f;
    float intensity = 0.0f;
    float inputLeft = 0.0f, inputRight = 0.0f;
    float dryLevel = 0.0f;
    float drySwitch = 0.0f;
    float echoVolume = 0.0f;
    float reverbVolume = 0.0f;
    float reverbOn = 0.0f;
    float bass = 0.0f, treble = 0.0f;
    float hissLevel = 0.0f, humLevel = 0.0f;
    float humFrequency = 0.0f;
    float circuitWear = 0.0f;
    float flutterAmount = 0.0f;
    float dropoutDepth = 0.0f;
    float junctionDepth = 0.0f;
    float eraseResidue = 0.0f;
    float writeHeadQuality = 0.0f;
    float headQuality[numHeads] = {};
    float chorusOn = 0.0f;
    float chorusDepth = 0.0f;
    float sosOn = 0.0f;
    float stereoWidth = 0.0f;
    float syncedSpeed = 0.0f;
    float mains = 0.0f;
    bool syncOn = false;

    //==============================================================================
    // Shared between threads.
    AtomicInt rawValues[EngineParameter::count] = {};
    AtomicInt headGainMode { 0 }; // the last mode inside the table: modes beyond it keep its head gains
    AtomicFloat tempo { 120.0f }; // written by setTempo(), read by the text
    std::atomic<bool> settingsChanged { false };
    AtomicFloat level { 0.0f };
};
