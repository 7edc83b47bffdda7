/*
 * Checks the texts getParameterText writes for normalized values: switches, units, percentages,
 * mode names, and the repeat rate as head delays or, with sync on, as tempo and division. textOf
 * fills a 40-byte buffer with '#' and a terminator first, so a text the engine leaves unwritten
 * comes back as 39 '#' characters, equal to untouched. The repeat-rate text depends on the mode,
 * sync and tempo stored in the engine, so those cases set them through setParameter and setTempo
 * before reading.
 */
#include "ParameterIndex.h"
#include "TapeEchoEngine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace P = ParameterIndex;

namespace
{
    std::string textOf (const TapeEchoEngine& engine, int index, float value)
    {
        char text[40];
        std::memset (text, '#', sizeof (text));
        text[39] = 0;
        engine.getParameterText (index, value, text);
        return text;
    }

    // What a buffer reads as when getParameterText writes nothing into it.
    const std::string untouched (39, '#');
}

TEST (ParameterText, EveryRow)
{
    struct Case { int index; float value; const char* expected; };
    // chorusSwitch and sosSwitch show percentages, not ON/OFF. Indices -1 and numParameters fall
    // back to a plain percentage, and 1/127 and 64/127 show 0% and 50%, so whole percent is
    // displayed.
    const Case cases[] = {
        { P::drySwitch, 1.0f, "ON" }, { P::drySwitch, 0.0f, "OFF" },
        { P::mains, 1.0f, "ON" }, { P::mains, 0.0f, "OFF" },
        { P::syncSwitch, 1.0f, "ON" }, { P::syncSwitch, 0.0f, "OFF" },
        { P::humFrequency, 1.0f, "60 Hz" }, { P::humFrequency, 0.0f, "50 Hz" },
        { P::motorLag, 0.0f, "10.0 sec" }, { P::motorLag, 1.0f, "30.0 sec" },
        { P::tapeLength, 0.0f, "1.0 meters" }, { P::tapeLength, 1.0f, "4.0 meters" },
        { P::stereoWidth, 0.0f, "0.0 ms" }, { P::stereoWidth, 1.0f, "50.0 ms" },
        { P::inputLeft, 1.0f / 127.0f, "0%" }, { P::inputLeft, 64.0f / 127.0f, "50%" }, { P::inputLeft, 1.0f, "100%" },
        { P::chorusSwitch, 1.0f, "100%" }, { P::chorusSwitch, 0.0f, "0%" },
        { P::sosSwitch, 1.0f, "100%" }, { P::head4Quality, 0.5f, "50%" },
        { -1, 0.25f, "25%" }, { numParameters, 0.75f, "75%" },
    };

    TapeEchoEngine engine (44100.0f, 1);

    for (const auto& c : cases)
        EXPECT_EQ (textOf (engine, c.index, c.value), c.expected) << "index " << c.index << " value " << c.value;

    // All six azimuth parameters map 0..1 onto -5..5 degrees with one decimal.
    for (int index : { P::eraseHeadAzimuth, P::writeHeadAzimuth, P::head1Azimuth, P::head2Azimuth, P::head3Azimuth, P::head4Azimuth })
    {
        EXPECT_EQ (textOf (engine, index, 0.0f), "-5.0 degrees");
        EXPECT_EQ (textOf (engine, index, 1.0f), "5.0 degrees");
    }
}

TEST (ParameterText, ModeNames)
{
    const char* names[] = {
        "Head 1", "Head 2", "Head 3", "Heads 2 & 3", "Head 1 & Reverb", "Head 2 & Reverb", "Head 3 & Reverb",
        "Heads 1, 2 & Reverb", "Heads 2, 3 & Reverb", "Heads 1, 3 & Reverb", "Heads 1, 2, 3 & Reverb", "Reverb Only",
    };

    TapeEchoEngine engine (44100.0f, 1);

    // k / 11 maps mode k onto 0..1, so every mode name is reached from a normalized value.
    for (int k = 0; k <= 11; ++k)
        EXPECT_EQ (textOf (engine, P::modeSelect, (float) k / 11.0f), names[k]) << k;

    // Values outside 0..1 name no mode and leave the buffer as it was.
    EXPECT_EQ (textOf (engine, P::modeSelect, 1.1f), untouched);
    EXPECT_EQ (textOf (engine, P::modeSelect, -0.2f), untouched);
}

TEST (ParameterText, RepeatRateShowsHeadDelaysOfTheEngineMode)
{
    struct Case { int mode; float value; const char* expected; };
    // The normalized value of raw 64.
    const float mid = 64.0f / 127.0f;
    // Delays fall as the value rises, and H2 and H3 are nearly two and three times H1 (165, 325,
    // 487 ms). Only heads the mode uses are listed, except that mode 11, Reverb Only, lists all
    // three; a delay under 100 ms is padded to three characters.
    const Case cases[] = {
        { 10, 0.0f, "H1 = 165 ms - H2 = 325 ms - H3 = 487 ms" },
        { 10, 1.0f, "H1 =  60 ms - H2 = 117 ms - H3 = 176 ms" },
        { 10, mid, "H1 = 112 ms - H2 = 220 ms - H3 = 330 ms" },
        { 11, 0.0f, "H1 = 165 ms - H2 = 325 ms - H3 = 487 ms" },
        { 0, 0.0f, "H1 = 165 ms" }, { 4, 1.0f, "H1 =  60 ms" },
        { 1, 0.0f, "H2 = 325 ms" }, { 5, mid, "H2 = 220 ms" },
        { 2, 0.0f, "H3 = 487 ms" }, { 6, mid, "H3 = 330 ms" },
        { 3, mid, "H2 = 220 ms - H3 = 330 ms" }, { 8, 0.0f, "H2 = 325 ms - H3 = 487 ms" },
        { 7, mid, "H1 = 112 ms - H2 = 220 ms" }, { 9, mid, "H1 = 112 ms - H3 = 330 ms" },
    };

    TapeEchoEngine engine (44100.0f, 1);

    for (const auto& c : cases)
    {
        // The mode comes from the engine's stored setting, not from the value being formatted.
        engine.setParameter (P::modeSelect, c.mode);
        EXPECT_EQ (textOf (engine, P::repeatRate, c.value), c.expected) << "mode " << c.mode;
    }

    // The slowest three-head text is the longest text of all.
    engine.setParameter (P::modeSelect, 10);
    // 39 characters plus the terminator fill the 40-byte buffer exactly.
    EXPECT_EQ (textOf (engine, P::repeatRate, 0.0f).size(), 39u);

    // An engine mode beyond the table writes nothing.
    engine.setParameter (P::modeSelect, 12);
    EXPECT_EQ (textOf (engine, P::repeatRate, 0.5f), untouched);
}

TEST (ParameterText, RepeatRateWithSyncShowsTempoAndDivision)
{
    TapeEchoEngine engine (48000.0f, 1);
    engine.setParameter (P::syncSwitch, 1);
    engine.setTempo (120.0f);

    // The tempo is shown with two decimals; 0 gives the longest division, 1 Bar, and 1 the
    // shortest, 1/32.
    EXPECT_EQ (textOf (engine, P::repeatRate, 64.0f / 127.0f), "Tempo: 120.00 - Division: 1/8 D");
    EXPECT_EQ (textOf (engine, P::repeatRate, 0.0f), "Tempo: 120.00 - Division: 1 Bar");
    EXPECT_EQ (textOf (engine, P::repeatRate, 1.0f), "Tempo: 120.00 - Division: 1/32");

    engine.setTempo (97.5f);
    // A new tempo changes only the tempo part; 3/15 selects Half Bar.
    EXPECT_EQ (textOf (engine, P::repeatRate, 3.0f / 15.0f), "Tempo: 97.50 - Division: Half Bar");

    // Outside 0..1 there is no division to name.
    EXPECT_EQ (textOf (engine, P::repeatRate, 1.5f), untouched);
}
