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

    // Parameter ids by index, for development tools that name parameters.
    constexpr const char* ids[count] = {
        "input_l", "input_r", "dry_lev", "dry_sw", "mode_sel", "rpt_rate", "intensity", "echo_vol",
        "eq_bass", "eq_treb", "rev_vol", "mains", "sync_sw", "hiss_lev", "hum_lev", "hum_freq",
        "circ_wear", "motor_flut", "motor_lag", "tape_len", "tape_qual", "tape_jun",
        "eh_qual", "eh_azim", "wh_qual", "wh_azim",
        "h1_qual", "h1_azim", "h2_qual", "h2_azim", "h3_qual", "h3_azim",
        "501_chor", "501_chin", "501_sos", "501_ssl", "501_H4q", "501_H4a", "st_wide"
    };

    // Values a new engine starts from, by index.
    constexpr int defaults[count] = {
        64, 64, 127, 1, 6, 64, 64, 64,
        64, 64, 16, 1, 0, 24, 24, 0,
        64, 64, 64, 64, 64, 64,
        64, 64, 64, 64,
        64, 64, 64, 64, 64, 64,
        0, 64, 0, 64, 64, 64, 0
    };

    constexpr int maxValue = 127;
}
