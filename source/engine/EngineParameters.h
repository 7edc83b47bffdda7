/*
 * Names the engine's parameter slots in order: the enumerator values are the indices, so
 * reordering them changes which parameter each index reaches, and count, placed last, gives the
 * number of slots.
 */
#pragma once

// Parameter indices as the engine receives them (the processor's table order).
namespace EngineParameter
{
    enum Index : int
    {
        inputLeft, inputRight, dryLevel, drySwitch, modeSelect, repeatRate, intensity, echoVolume,
        bass, treble, reverbVolume, mains, syncSwitch, hissLevel, humLevel, humFrequency,
        circuitWear, motorFlutter, motorLag, tapeLength, tapeQuality, tapeJunction,
        eraseHeadQuality, eraseHeadAzimuth, writeHeadQuality, writeHeadAzimuth,
        head1Quality, head1Azimuth, head2Quality, head2Azimuth, head3Quality, head3Azimuth,
        chorusSwitch, chorusIntensity, sosSwitch, sosLevel, head4Quality, head4Azimuth, stereoWidth,
        count
    };

    constexpr int maxValue = 127;
}
