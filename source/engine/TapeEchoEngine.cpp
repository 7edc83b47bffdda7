#include "TapeEchoEngine.h"

#include "CoefficientForTime.h"
#include "ModeTable.h"
#include "TempoDivisions.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Distance of read heads 1..4 from the write head, seconds at speed 1.
    constexpr float headSeconds[TapeEchoEngine::numHeads] = { 0.165f, 0.325f, 0.487f, 1.835f };

    // What setParameter accepts, the same for every parameter.
    constexpr int maxParameterValue = 127;
}

TapeEchoEngine::TapeEchoEngine (float rate)
    : TapeEchoEngine (rate, RandomGenerator::seedFromClock())
{
}

TapeEchoEngine::TapeEchoEngine (float rate, std::uint64_t randomSeed)
    : sampleRate (rate),
      rateRatio (44100.0f / rate),
      inverseRate (1.0f / rate),
      maxTapeLength ((std::int32_t) (rate * 24.0f)),
      eraseToWriteGap ((std::int32_t) (rate * 0.155f)),
      motorRate (rate),
      widthLength ((std::int32_t) (rate * 0.05f)),
      random (randomSeed),
      tapeLength (maxTapeLength),
      dropouts (maxTapeLength, (std::int32_t) (rate * 0.045f), random)
{
    for (int k = 0; k < numHeads; ++k)
        headDelayScale[k] = sampleRate * headSeconds[k];

    // The last element guards the interpolating tape read: that read can land
    // one past the longest loop when its position rounds up to the length.
    tape.assign ((size_t) maxTapeLength + 2, 0.0f);

    junctionFollower.setTimes (200.0f, 10000.0f, rate);
    levelFollower.setTimes (50.0f, 3000.0f, rate);
    levelFollower.state = 1.0f;
    saturationFollower.setTimes (20.0f, 2000.0f, rate);
    widthFollower.setTimes (250.0f, 250.0f, rate);
    mainsFade.fallCoefficient = coefficientForTime (100.0f, rate);

    flutterLfo = std::make_unique<LfoOscillator> (rate, random);
    flutterLfo->selectWaveform (LfoOscillator::firstNoiseWaveform, flutterLfo->squareTable);

    chorusLfo = std::make_unique<LfoOscillator> (rate, random);
    chorusLfo->selectWaveform (0, chorusLfo->triangleTable);

    chorusDelay.prepare ((std::int32_t) (rate * 0.005f));

    widthBuffer.assign ((size_t) widthLength, 0.0f);

    const auto azimuthLength = std::max<std::int32_t> (1, (std::int32_t) (rate * 0.001f));

    for (auto* line : { &eraseLine, &writeLine, &headLines[0], &headLines[1], &headLines[2], &headLines[3] })
        line->setSize (azimuthLength);

    inputLowpass.setFixed (0.034f * rateRatio, 0.0f);
    lowCut.setFixed (0.0485f * rateRatio, 0.175f);
    toneCrossover = std::make_unique<ToneCrossover> (rate);
    chorusLowpass.setFixed (0.6f * rateRatio, 0.2f);
    reverb = std::make_unique<ReverbUnit> (rate);

    for (int index = 0; index < numParameters; ++index)
        setParameter (index, parameterDescriptors[index].defaultValue);

    applySettingsChanges();
}

TapeEchoEngine::~TapeEchoEngine() = default;

//==============================================================================
void TapeEchoEngine::setParameter (int index, int value)
{
    if ((unsigned int) value > (unsigned int) maxParameterValue || index < 0 || index >= numParameters)
        return;

    rawValues[index].store (value, std::memory_order_relaxed);

    if (index == ParameterIndex::modeSelect && value < numModes)
        headGainMode.store (value, std::memory_order_relaxed);

    raiseChangeFlag();
}

int TapeEchoEngine::getParameter (int index) const noexcept
{
    return index >= 0 && index < numParameters ? rawValues[index].load (std::memory_order_relaxed) : -1;
}

void TapeEchoEngine::setTempo (float bpm)
{
    // Written so that a NaN tempo also ends at a limit: it would reach the
    // tape read position through the synced speed.
    float t = bpm >= 20.0f ? bpm : 20.0f;

    if (t > 300.0f)
        t = 300.0f;

    if (t == tempo.load (std::memory_order_relaxed))
        return;

    tempo.store (t, std::memory_order_relaxed);
    raiseChangeFlag();
}

// Always an exchange, never a plain store: the audio thread's acquiring
// exchange then synchronises with every setter that raised the flag since it
// last cleared it, not only with the last one, so it sees all their values.
void TapeEchoEngine::raiseChangeFlag() noexcept
{
    settingsChanged.exchange (true, std::memory_order_release);
}

// Runs on the audio thread before a frame when the flag is up (and once at
// the end of construction). The flag is cleared before the raw values are
// read: a setter that stores meanwhile raises it again for the next frame.
void TapeEchoEngine::applySettingsChanges() noexcept
{
    namespace P = ParameterIndex;

    settingsChanged.exchange (false, std::memory_order_acquire);

    const auto raw = [this] (int index) { return rawValues[index].load (std::memory_order_relaxed); };
    const auto unit = [&raw] (int index) { return (float) raw (index) / 127.0f; };
    const auto onOff = [&raw] (int index) { return raw (index) != 0 ? 1.0f : 0.0f; };
    const auto quality = [&unit] (int index) { return (unit (index) - 0.5f) * 0.5f; };
    const auto azimuth = [&unit] (int index) { return 2.0f * unit (index) - 1.0f; };

    inputLeft = unit (P::inputLeft);
    inputRight = unit (P::inputRight);
    dryLevel = unit (P::dryLevel);
    drySwitch = onOff (P::drySwitch);

    // Modes beyond the table (only a direct caller sends them) keep the head
    // gains of the last mode inside it.
    const int mode = raw (P::modeSelect);
    const int gainsMode = mode < numModes ? mode : headGainMode.load (std::memory_order_relaxed);
    reverbOn = mode >= firstReverbMode ? 1.0f : 0.0f;

    for (int head = 0; head < 3; ++head)
        headGain[head] = modeHeadGains[gainsMode][head];

    const float repeatRate = unit (P::repeatRate);
    speedFactor = 1.0f - 0.6386037f * repeatRate;
    tapeSpeed = 1.77f * repeatRate + 1.0f;
    flutterLfo->setFrequency (6.0f * repeatRate + 1.1f);
    syncOn = raw (P::syncSwitch) > 0;

    // Used only while sync is on.
    const auto& division = tempoDivisions[(int) (15.0f * repeatRate)];
    syncedSpeed = 240.0f / (division.divisionsPerBar * tempo.load (std::memory_order_relaxed)) * 2.053388f;

    const float junction = unit (P::tapeJunction);
    junctionDepth = 0.01f * junction;
    junctionWidth = sampleRate * 0.2f * speedFactor;
    junctionAmplitude = 0.01f * junction * tapeSpeed * 0.7f;

    intensity = unit (P::intensity) + 0.003f;
    echoVolume = unit (P::echoVolume);
    bass = 0.5f * unit (P::bass) + 0.5f;
    treble = 0.5f * unit (P::treble) + 0.4f;
    reverbVolume = unit (P::reverbVolume);
    mains = onOff (P::mains);

    const float hiss = unit (P::hissLevel), hum = unit (P::humLevel), wear = unit (P::circuitWear);
    hissLevel = 0.03f * (hiss * hiss);
    humLevel = 0.02f * (hum * hum);
    humFrequency = raw (P::humFrequency) != 0 ? 60.0f : 50.0f;
    circuitWear = 0.25f * (wear * wear * wear);

    const float flutter = unit (P::motorFlutter), lag = unit (P::motorLag);
    flutterAmount = 0.05f * (flutter * flutter);
    motorRiseCoefficient = coefficientForTime (10000.0f + 20000.0f * lag, motorRate);
    motorFallCoefficient = coefficientForTime (1000.0f + 4000.0f * lag, motorRate);

    const float tapeQuality = unit (P::tapeQuality);
    tapeQualityGain = 0.2f * tapeQuality + 0.7f;
    dropoutDepth = 0.4f * (1.0f - tapeQuality);
    tapeQualityThreshold = 0.01f * (1.0f - tapeQuality) + 0.001f;

    eraseResidue = (float) (0.5 * std::pow ((double) (1.0f - unit (P::eraseHeadQuality)), 8.0));
    eraseLine.setGain (azimuth (P::eraseHeadAzimuth));
    writeHeadQuality = quality (P::writeHeadQuality);
    writeLine.setGain (azimuth (P::writeHeadAzimuth));

    constexpr int headQualities[numHeads] = { P::head1Quality, P::head2Quality, P::head3Quality, P::head4Quality };
    constexpr int headAzimuths[numHeads] = { P::head1Azimuth, P::head2Azimuth, P::head3Azimuth, P::head4Azimuth };

    for (int head = 0; head < numHeads; ++head)
    {
        headQuality[head] = quality (headQualities[head]);
        headLines[head].setGain (azimuth (headAzimuths[head]));
    }

    chorusOn = onOff (P::chorusSwitch);
    const float chorus = unit (P::chorusIntensity);
    chorusDepth = 0.3f * chorus + 0.35f;
    chorusLfo->setFrequency (3.2f * chorus + 0.35f);

    sosOn = onOff (P::sosSwitch);
    sosLevel = 0.9f * unit (P::sosLevel);
    stereoWidth = 0.99f * unit (P::stereoWidth);

    // A new tape length puts the erase head on the new last sample and silences it.
    const auto length = std::min ((std::int32_t) ((15.0f * unit (P::tapeLength) + 9.0f) * sampleRate + 1.0f), maxTapeLength);

    if (length != tapeLength)
    {
        writePosition = length - 1;
        tape[(size_t) length - 1] = 0.0f;
        tapeLength = length;
    }
}

// Everything the sound passes through starts empty again, so that whatever
// it held (even a value that is no number) is gone after a stop and start.
// The transport, the motor, the oscillators and the smoothed settings carry
// no sound and go on.
void TapeEchoEngine::clear()
{
    std::fill (tape.begin(), tape.end(), 0.0f);
    lastEcho = 0.0f;

    for (auto* line : { &eraseLine, &writeLine, &headLines[0], &headLines[1], &headLines[2], &headLines[3] })
        line->clear();

    writeHeadFilter.reset();

    for (auto& filter : headFilters)
        filter.reset();

    for (auto* filter : { &noiseFilter, &inputLowpass, &lowCut, &tapeLowpass, &chorusLowpass })
        filter->reset();

    toneCrossover->reset();
    saturationFollower.state = 0.0f;
    levelFollower.state = 0.0f;
    level.store (0.0f, std::memory_order_relaxed);
    reverb->clear();
    chorusDelay.clear();
    std::fill (widthBuffer.begin(), widthBuffer.end(), 0.0f);
}

float TapeEchoEngine::getLevel()
{
    float current = level.load (std::memory_order_relaxed);
    float limited = current;

    if (limited < 0.0f)
        limited = 0.0f;

    if (limited > 0.99f)
        limited = 0.99f;

    // Write the limited value back unless the audio thread has moved on.
    if (limited != current)
        level.compare_exchange_strong (current, limited, std::memory_order_relaxed);

    return limited;
}
