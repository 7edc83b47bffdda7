#include "TapeEchoEngine.h"
#include "ParameterTable.h"

#include "CoefficientForTime.h"
#include "ModeTable.h"
#include "TempoDivisions.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Distance of read heads 1..4 from the write head, seconds at speed 1.
    constexpr float headSeconds[TapeEchoEngine::numHeads] = { 0.165f, 0.325f, 0.487f, 1.835f };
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
      appliedTapeLength (maxTapeLength)
{
    for (int k = 0; k < numHeads; ++k)
        headDelayScale[k] = sampleRate * headSeconds[k];

    // The last element guards the interpolating tape read: that read can land
    // one past the longest loop when its position rounds up to the length.
    tape.assign ((size_t) maxTapeLength + 2, 0.0f);

    // Each sample starts a dropout run with probability 1/32768; a start
    // inside a run lengthens it.
    dropoutTable.resize ((size_t) maxTapeLength);
    const auto run = (std::int32_t) (rate * 0.045f);
    std::int32_t counter = run;

    for (auto& entry : dropoutTable)
    {
        if ((random.next() & 0x7FFF) == 0)
            counter = 0;

        if (counter < run)
        {
            entry = 1;
            ++counter;
        }
        else
        {
            entry = 0;
        }
    }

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

    for (int index = 0; index < EngineParameter::count; ++index)
        setParameter (index, parameterDescriptors[index].defaultValue);

    applyTapeLengthChange();
}

TapeEchoEngine::~TapeEchoEngine() = default;

//==============================================================================
void TapeEchoEngine::setParameter (int index, int value)
{
    if ((unsigned int) value > (unsigned int) EngineParameter::maxValue || index < 0 || index >= EngineParameter::count)
        return;

    rawValues[index].store (value);
    applyWhileUnchanged (index);
}

int TapeEchoEngine::getParameter (int index) const noexcept
{
    return index >= 0 && index < EngineParameter::count ? rawValues[index].load() : -1;
}

// Setters may run on several threads at once, and some rows read values that
// other rows write (the splice uses the repeat rate, the synced speed the
// tempo). An application only counts when no other one completed while it
// ran; otherwise it is redone from the latest values, so the derived values
// always end up matching the last values stored. No thread ever waits.
//
// A discarded attempt may still have written outdated values, and only its
// redo overwrites them. So every derived value is written only inside an
// application, and a row writes the same values whatever it reads. Two exceptions
// are safe or out of reach: the synced tempo is only noted, and only read,
// while sync is on; modes above 11 keep the head gains, but only a direct
// caller of the engine sends those.
void TapeEchoEngine::applyWhileUnchanged (int index)
{
    for (;;)
    {
        auto generation = settingsGeneration.load();
        applyParameter (index, rawValues[index].load());

        if (settingsGeneration.compare_exchange_strong (generation, generation + 1))
            return;
    }
}

void TapeEchoEngine::applyParameter (int index, int v)
{
    namespace P = EngineParameter;

    const float a = (float) v / 127.0f;
    const float b = 2.0f * a - 1.0f;
    const float q = (a - 0.5f) * 0.5f;
    const auto onOff = [v] { return v != 0 ? 1.0f : 0.0f; };

    switch (index)
    {
        case P::inputLeft:         inputLeft.store (a); break;
        case P::inputRight:        inputRight.store (a); break;
        case P::dryLevel:          dryLevel.store (a); break;
        case P::drySwitch:         drySwitch.store (onOff()); break;

        case P::modeSelect:
            mode.store (v);
            reverbOn.store (v >= firstReverbMode ? 1.0f : 0.0f);

            if (v < numModes)
                for (int head = 0; head < 3; ++head)
                    headGain[head].store (modeHeadGains[v][head]);
            break;

        case P::repeatRate:
        {
            const float newSpeedFactor = 1.0f - 0.6386037f * a;
            const float newTapeSpeed = 1.77f * a + 1.0f;
            speedFactor.store (newSpeedFactor);
            tapeSpeed.store (newTapeSpeed);
            flutterLfo->setFrequency (6.0f * a + 1.1f);
            junctionWidth.store (sampleRate * 0.2f * newSpeedFactor);
            junctionAmplitude.store (junctionDepth.load() * newTapeSpeed * 0.7f);
            const auto& division = tempoDivisions[(int) (15.0f * a)];
            const float currentTempo = tempo.load();
            syncedSpeed.store (240.0f / (division.divisionsPerBar * currentTempo) * 2.053388f);

            // setTempo() skips the tempo named here, so it must be the one just used.
            if (syncOn.load())
                lastSyncedTempo.store (currentTempo);
            break;
        }

        case P::intensity:         intensity.store (a + 0.003f); break;
        case P::echoVolume:        echoVolume.store (a); break;
        case P::bass:              bass.store (0.5f * a + 0.5f); break;
        case P::treble:            treble.store (0.5f * a + 0.4f); break;
        case P::reverbVolume:      reverbVolume.store (a); break;
        case P::mains:             mains.store (onOff()); break;

        case P::syncSwitch:
            syncOn.store (v > 0);

            // Switching on follows the current tempo at once: it may have changed
            // while sync was off. Switching off redoes the row as well (the audio
            // path then ignores the synced speed), so that a redo after an attempt
            // that read "on" overwrites what that attempt wrote.
            applyParameter (P::repeatRate, rawValues[P::repeatRate].load());
            break;

        case P::hissLevel:         hissLevel.store (0.03f * (a * a)); break;
        case P::humLevel:          humLevel.store (0.02f * (a * a)); break;
        case P::humFrequency:      humFrequency.store (v != 0 ? 60.0f : 50.0f); break;
        case P::circuitWear:       circuitWear.store (0.25f * (a * a * a)); break;
        case P::motorFlutter:      flutterAmount.store (0.05f * (a * a)); break;

        case P::motorLag:
            motorRiseCoefficient.store (coefficientForTime (10000.0f + 20000.0f * a, motorRate));
            motorFallCoefficient.store (coefficientForTime (1000.0f + 4000.0f * a, motorRate));
            break;

        case P::tapeLength:
            // The audio thread moves the write position when it sees a new length.
            tapeLength.store (std::min ((std::int32_t) ((15.0f * a + 9.0f) * sampleRate + 1.0f), maxTapeLength));
            break;

        case P::tapeQuality:
            tapeQualityGain.store (0.2f * a + 0.7f);
            dropoutDepth.store (0.4f * (1.0f - a));
            tapeQualityThreshold.store (0.01f * (1.0f - a) + 0.001f);
            break;

        case P::tapeJunction:
            junctionDepth.store (0.01f * a);
            junctionWidth.store (sampleRate * 0.2f * speedFactor.load());
            junctionAmplitude.store (0.01f * a * tapeSpeed.load() * 0.7f);
            break;

        case P::eraseHeadQuality:  eraseResidue.store ((float) (0.5 * std::pow ((double) (1.0f - a), 8.0))); break;
        case P::eraseHeadAzimuth:  eraseLine.setGain (b); break;
        case P::writeHeadQuality:  writeHeadQuality.store (q); break;
        case P::writeHeadAzimuth:  writeLine.setGain (b); break;
        case P::head1Quality:      headQuality[0].store (q); break;
        case P::head1Azimuth:      headLines[0].setGain (b); break;
        case P::head2Quality:      headQuality[1].store (q); break;
        case P::head2Azimuth:      headLines[1].setGain (b); break;
        case P::head3Quality:      headQuality[2].store (q); break;
        case P::head3Azimuth:      headLines[2].setGain (b); break;
        case P::chorusSwitch:      chorusOn.store (onOff()); break;

        case P::chorusIntensity:
            chorusDepth.store (0.3f * a + 0.35f);
            chorusLfo->setFrequency (3.2f * a + 0.35f);
            break;

        case P::sosSwitch:         sosOn.store (onOff()); break;
        case P::sosLevel:          sosLevel.store (0.9f * a); break;
        case P::head4Quality:      headQuality[3].store (q); break;
        case P::head4Azimuth:      headLines[3].setGain (b); break;
        case P::stereoWidth:       stereoWidth.store (0.99f * a); break;
        default:                   break;
    }
}

void TapeEchoEngine::setTempo (float bpm)
{
    // Written so that a NaN tempo also ends at a limit: it would reach the
    // tape read position through the synced speed.
    float t = bpm >= 20.0f ? bpm : 20.0f;

    if (t > 300.0f)
        t = 300.0f;

    tempo.store (t);

    if (syncOn.load() && t != lastSyncedTempo.load())
        applyWhileUnchanged (EngineParameter::repeatRate);
}

// Runs on the audio thread (and once at the end of construction): a new tape
// length puts the erase head on the new last sample and silences it.
void TapeEchoEngine::applyTapeLengthChange() noexcept
{
    const auto length = tapeLength.load (std::memory_order_relaxed);

    if (length == appliedTapeLength)
        return;

    writePosition = length - 1;
    tape[(size_t) length - 1] = 0.0f;
    appliedTapeLength = length;
}

void TapeEchoEngine::clear()
{
    std::fill (tape.begin(), tape.end(), 0.0f);
    reverb->clear();
    chorusDelay.clear();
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
