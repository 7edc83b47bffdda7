#include "TapeEchoEngine.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr float twoPi = 6.2831855f;

    template <typename T>
    inline T get (const std::atomic<T>& value) noexcept { return value.load (std::memory_order_relaxed); }
}

void TapeEchoEngine::processSample (float& left, float& right)
{
    applyTapeLengthChange();

    const float inL = left;
    const float inR = right;
    const std::int32_t length = appliedTapeLength;
    const float lengthAsFloat = (float) length;
    const bool sync = get (syncOn);
    // Input.
    const float gainL = inputLeftSmoother.next (get (inputLeft));
    const float gainR = inputRightSmoother.next (get (inputRight));
    const float in = gainL * inL + gainR * inR;

    // Splice and dropout.
    junctionPosition = junctionPosition + get (tapeSpeed);

    if (junctionPosition > lengthAsFloat)
        junctionPosition = 0.0f;

    const bool inSplice = junctionPosition < get (junctionWidth);
    const auto dropoutIndex = std::min ((std::int32_t) junctionPosition, maxTapeLength - 1);
    const float dropout = (float) dropoutTable[(size_t) dropoutIndex] * get (dropoutDepth);
    const float bump = junctionFollower.next (inSplice ? get (junctionAmplitude) : 0.0f);
    const float spliceDepth = get (junctionDepth);

    // Mains hum.
    humPhase = humPhase + get (humFrequency) * inverseRate * twoPi;

    if (humPhase >= twoPi)
        humPhase = humPhase - twoPi;

    const double humShape = std::tanh (std::sin ((double) (2.0f * humPhase)))
                          + std::tanh ((double) (std::sin (humPhase) * 12.0f));
    const float hum = (float) humShape * get (humLevel);

    // Hiss: a chaotic map whose state stays within 19..20.
    const double square = noiseState * noiseState;
    const double fraction = square - (double) (std::int32_t) square;
    noiseState = fraction + 19.0;
    const float noise = (float) ((fraction - 0.5) * 2.0);

    // A dropout only darkens the hiss and hum.
    float coloured = noiseFilter.process (noise * get (hissLevel) + hum, (0.54f - dropout) * rateRatio, 0.24f);

    if (inSplice)
        coloured = (float) ((double) coloured - std::tanh ((double) (coloured * spliceDepth * 350.0f)));

    // Speed.
    const float flutter = flutterLfo->next() * get (flutterAmount);
    float speed;

    if (sync)
    {
        speed = get (syncedSpeed);
    }
    else
    {
        motorTarget = flutter + get (speedFactor);
        const float g = motorTarget > motorSpeed ? get (motorRiseCoefficient) : get (motorFallCoefficient);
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
    erased = eraseLine.processFeedforward (erased) * get (eraseResidue);

    std::int32_t writeIndex = writePosition - eraseToWriteGap;

    if (writeIndex < 0)
        writeIndex += length;

    // Write signal.
    const float inputLows = inputLowpass.processFixed (in * 0.5f);
    const float feedback = intensitySmoother.next (get (intensity));
    float t = ((coloured + in) - inputLows) + feedback * lastEcho;

    if (inSplice)
        t = (float) ((double) t + std::fabs ((double) (t * 0.2f)) * (double) spliceDepth * 60.0);

    // Write head: adds to what the erase head left.
    t = writeHeadFilter.process (t, get (writeHeadQuality));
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
        out[k] = headFilters[k].process (s, get (headQuality[k]));
    }

    for (int k = 0; k < numHeads; ++k)
        out[k] = headLines[k].processFeedforward (out[k]);

    // Mode mix; head 4 (sound on sound) in every mode when switched on.
    const float echo = (out[3] * get (sosLevel)) * get (sosOn)
                     + ((out[1] * get (headGain[1]) + out[0] * get (headGain[0])) + out[2] * get (headGain[2]));

    // Saturation: an automatic gain control with circuit-wear asymmetry.
    const float magnitude = std::fabs (echo);
    const float envelope = saturationFollower.next (magnitude);
    const float shaped = (float) ((double) echo + (double) magnitude * (double) get (circuitWear));
    float g = 1.0f / (envelope * 0.7f + 0.001f);

    if (get (tapeQualityThreshold) > g)
        g = g * get (tapeQualityGain);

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
    const float mainsTarget = get (mains);

    if (mainsTarget >= mainsFade.state)
        mainsFade.state = mainsTarget;
    else
        mainsFade.state = mainsFade.state * mainsFade.fallCoefficient;

    const float mainsGain = mainsFade.state;

    // Echo level and tone.
    const float echoLevel = echoVolumeSmoother.next (get (echoVolume));
    const float reverbIn = hum * 0.65f + in;
    const float e = echoLevel * lastEcho * mainsGain;
    const float low = toneCrossover->process (e);
    const float bassGain = bassSmoother.next (get (bass));
    const float trebleGain = trebleSmoother.next (get (treble));

    // Reverb and levels.
    const float rev = reverb->process (reverbIn);
    const float reverbLevel = reverbLevelSmoother.next (get (reverbOn) * get (reverbVolume));
    const float dry = drySmoother.next (get (drySwitch) * get (dryLevel));

    // Chorus.
    const float chorusIn = chorusLowpass.processFixed (in);
    const float modulation = chorusLfo->next() * get (chorusDepth);
    const float chorus = chorusDelay.process (chorusIn, modulation);

    const float wet = chorus * (mainsGain * get (chorusOn))
                    + ((e - low) * trebleGain + bassGain * low)
                    + (reverbLevel * rev) * mainsGain;

    // Widener: the right channel's wet part comes from up to 50 ms earlier.
    if (++widthPosition >= widthLength)
        widthPosition = 0;

    widthBuffer[(size_t) widthPosition] = wet;
    const float width = widthFollower.next (get (stereoWidth));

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
