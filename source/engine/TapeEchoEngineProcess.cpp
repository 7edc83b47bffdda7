#include "TapeEchoEngine.h"
#include "HumShape.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr float twoPi = 6.2831855f;
}

// The hum's shape depends on its phase alone, and the phase steps on the same
// way until a setting changes: the shapes of the next frames' phases are
// worked out together, which hides the latency of each. A frame whose phase
// is not the one foreseen (a new hum frequency) starts a new block.
void TapeEchoEngine::shapeHumAhead() noexcept
{
    float phase = humPhase;

    for (auto& foreseen : humPhases)
    {
        foreseen = phase;
        phase = phase + humFrequency * inverseRate * twoPi;

        if (phase >= twoPi)
            phase = phase - twoPi;
    }

    HumShape::evaluate (humPhases, humShapes, humBlockLength);
    humIndex = 0;
}

void TapeEchoEngine::processSample (float& left, float& right)
{
    // The common case costs one relaxed load.
    if (settingsChanged.load (std::memory_order_relaxed))
        applySettingsChanges();

    const float inL = left;
    const float inR = right;
    const std::int32_t length = tapeLength;
    const float lengthAsFloat = (float) length;
    const bool sync = syncOn;
    // Input.
    const float gainL = inputLeftSmoother.next (inputLeft);
    const float gainR = inputRightSmoother.next (inputRight);
    const float in = gainL * inL + gainR * inR;

    // Splice and dropout.
    junctionPosition = junctionPosition + tapeSpeed;

    if (junctionPosition > lengthAsFloat)
        junctionPosition = 0.0f;

    const bool inSplice = junctionPosition < junctionWidth;
    const auto dropoutIndex = std::min ((std::int32_t) junctionPosition, maxTapeLength - 1);
    const float dropout = dropouts.at (dropoutIndex) * dropoutDepth;
    const float bump = junctionFollower.next (inSplice ? junctionAmplitude : 0.0f);
    const float spliceDepth = junctionDepth;

    // Mains hum.
    humPhase = humPhase + humFrequency * inverseRate * twoPi;

    if (humPhase >= twoPi)
        humPhase = humPhase - twoPi;

    if (humIndex == humBlockLength || humPhases[humIndex] != humPhase)
        shapeHumAhead();

    const float hum = humShapes[humIndex++] * humLevel;

    // Hiss: a chaotic map whose state stays within 19..20.
    const double square = noiseState * noiseState;
    const double fraction = square - (double) (std::int32_t) square;
    noiseState = fraction + 19.0;
    const float noise = (float) ((fraction - 0.5) * 2.0);

    // A dropout only darkens the hiss and hum.
    float coloured = noiseFilter.process (noise * hissLevel + hum, (0.54f - dropout) * rateRatio, 0.24f);

    if (inSplice)
        coloured = (float) ((double) coloured - std::tanh ((double) (coloured * spliceDepth * 350.0f)));

    // Speed.
    const float flutter = flutterLfo->next() * flutterAmount;
    float speed;

    if (sync)
    {
        speed = syncedSpeed;
    }
    else
    {
        motorTarget = flutter + speedFactor;
        const float g = motorTarget > motorSpeed ? motorRiseCoefficient : motorFallCoefficient;
        motorSpeed = (motorSpeed - motorTarget) * g + motorTarget;
        speed = motorSpeed + bump;
    }

    // Head delays.
    for (int k = 0; k < numHeads; ++k)
    {
        headDelay[k] = headDelayScale[k] * speed + (float) eraseToWriteGap;

        if (sync && headDelay[k] >= lengthAsFloat)
            headDelay[k] = lengthAsFloat;
    }

    // Transport and erase head.
    if (++writePosition >= length)
        writePosition = 0;

    float& erased = tape[(size_t) writePosition];
    erased = eraseLine.processFeedforward (erased) * eraseResidue;

    std::int32_t writeIndex = writePosition - eraseToWriteGap;

    if (writeIndex < 0)
        writeIndex += length;

    // Write signal.
    const float inputLows = inputLowpass.processFixed (in * 0.5f);
    const float feedback = intensitySmoother.next (intensity);
    float t = ((coloured + in) - inputLows) + feedback * lastEcho;

    if (inSplice)
        t = (float) ((double) t + std::fabs ((double) (t * 0.2f)) * (double) spliceDepth * 60.0);

    // Write head: adds to what the erase head left.
    t = writeHeadFilter.process (t, writeHeadQuality);
    float& written = tape[(size_t) writeIndex];
    written = writeLine.processFeedforward (t) + written;

    // Read heads.
    float out[numHeads];

    for (int k = 0; k < numHeads; ++k)
    {
        float r = (float) writePosition - headDelay[k];

        if (r < 0.0f)
            r = r + lengthAsFloat;

        const auto i = (std::int32_t) r;
        const float s0 = tape[(size_t) i];
        const float s = (tape[(size_t) i + 1] - s0) * (r - (float) i) + s0;
        out[k] = headFilters[k].process (s, headQuality[k]);
    }

    for (int k = 0; k < numHeads; ++k)
        out[k] = headLines[k].processFeedforward (out[k]);

    // Mode mix; head 4 (sound on sound) in every mode when switched on.
    const float echo = (out[3] * sosLevel) * sosOn
                     + ((out[1] * headGain[1] + out[0] * headGain[0]) + out[2] * headGain[2]);

    // Saturation: an automatic gain control with circuit-wear asymmetry.
    const float magnitude = std::fabs (echo);
    const float envelope = saturationFollower.next (magnitude);
    const float shaped = (float) ((double) echo + (double) magnitude * (double) circuitWear);
    float g = 1.0f / (envelope * 0.7f + 0.001f);

    if (tapeQualityThreshold > g)
        g = g * tapeQualityGain;

    if (g > 1.1f)
        g = 1.1f;

    if (g < 0.0f)
        g = 0.0f;

    const float saturated = g * shaped;

    // Low cut and playback lowpass: a faster tape plays back brighter.
    const float echoLows = lowCut.processFixed (saturated * 0.85f);
    const float cut = saturated - echoLows;
    lastEcho = tapeLowpass.process (cut, (1.0f - std::min (1.0f, speed) * 0.7f) * rateRatio, 0.25f);

    // The mains switch cuts in at once and fades out over about 100 ms.
    const float mainsTarget = mains;

    if (mainsTarget >= mainsFade.state)
        mainsFade.state = mainsTarget;
    else
        mainsFade.state = mainsFade.state * mainsFade.fallCoefficient;

    const float mainsGain = mainsFade.state;

    // Echo level and tone.
    const float echoLevel = echoVolumeSmoother.next (echoVolume);
    const float reverbIn = hum * 0.65f + in;
    const float e = echoLevel * lastEcho * mainsGain;
    const float low = toneCrossover->process (e);
    const float bassGain = bassSmoother.next (bass);
    const float trebleGain = trebleSmoother.next (treble);

    // Reverb and levels.
    const float rev = reverb->process (reverbIn);
    const float reverbLevel = reverbLevelSmoother.next (reverbOn * reverbVolume);
    const float dry = drySmoother.next (drySwitch * dryLevel);

    // Chorus.
    const float chorusIn = chorusLowpass.processFixed (in);
    const float modulation = chorusLfo->next() * chorusDepth;
    const float chorus = chorusDelay.process (chorusIn, modulation);

    const float wet = chorus * (mainsGain * chorusOn)
                    + ((e - low) * trebleGain + bassGain * low)
                    + (reverbLevel * rev) * mainsGain;

    // Widener: the right channel's wet part comes from up to 50 ms earlier.
    if (++widthPosition >= widthLength)
        widthPosition = 0;

    widthBuffer[(size_t) widthPosition] = wet;
    const float width = widthFollower.next (stereoWidth);

    left = dry * inL + wet;

    const float widthAsFloat = (float) widthLength;
    const float d = widthAsFloat - width * widthAsFloat;
    const auto whole = (std::int32_t) d;
    std::int32_t j0 = widthPosition + whole;

    if (j0 >= widthLength)
        j0 -= widthLength;

    std::int32_t j1 = j0 + 1;

    if (j1 >= widthLength)
        j1 -= widthLength;

    const float w0 = widthBuffer[(size_t) j0];
    right = (widthBuffer[(size_t) j1] - w0) * (d - (float) whole) + w0 + dry * inR;

    // Meter: raw reverb and echo before the echo volume, also when not heard.
    const float meterIn = std::fabs ((rev + lastEcho + in) * mainsGain);
    level.store (levelFollower.next (meterIn), std::memory_order_relaxed);
}
