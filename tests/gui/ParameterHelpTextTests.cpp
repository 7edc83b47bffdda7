/*
 * Tests the parameter help text and its lookup. The first test fixes the raw text's exact length
 * and layout: a leading empty line, 40 bar-introduced entries, blank lines only after seven
 * group-ending ids, and a closing ".\n\n". The second test gives the exact sentence for each id
 * and checks that each row of parameterDescriptors has its own entry. The third checks that lookup
 * needs an exact match, or falls back to a fixed sentence.
 */
#include "ParameterHelpText.h"
#include "ParameterTable.h"

#include <gtest/gtest.h>

#include <cstring>

TEST (ParameterHelpText, IsTheWholeTextWithItsLineLayout)
{
    // The exact character count catches any change to the text, whitespace included.
    EXPECT_EQ (std::strlen (parameterHelpText), 3625u);

    const auto lines = juce::StringArray::fromLines (parameterHelpText);
    EXPECT_EQ (lines[0], "");
    EXPECT_TRUE (juce::String (parameterHelpText).endsWith (".\n\n"));

    // Exactly 40 entries, every one with three bar-introduced fields.
    int entries = 0;

    for (const auto& line : lines)
    {
        if (line.isEmpty())
            continue;

        ++entries;
        EXPECT_TRUE (line.startsWith ("|")) << line;
        // Splitting "|a|b|c" on bars gives an empty token before the first bar and then the three
        // fields, so four tokens.
        EXPECT_EQ (juce::StringArray::fromTokens (line, "|", "").size(), 4) << line;
    }

    EXPECT_EQ (entries, 40);

    // Blank lines follow these entries only.
    const juce::StringArray endsOfGroups { "mains", "sync_div", "hum_freq", "motor_lag", "tape_jun", "h3_azim", "st_wide" };

    // Starts at 1 to skip the leading blank line and stops one short so that lines[i + 1] exists.
    for (int i = 1; i + 1 < lines.size(); ++i)
    {
        if (lines[i].isEmpty())
            continue;

        // Token 1 is the first field after the leading empty token, which is the parameter id.
        const auto id = juce::StringArray::fromTokens (lines[i], "|", "")[1];
        // An entry is followed by a blank line exactly when its id closes a group.
        EXPECT_EQ (lines[i + 1].isEmpty(), endsOfGroups.contains (id)) << id;
    }
}

TEST (ParameterHelpText, EveryParameterIdAndSyncDivisionHaveTheirDescription)
{
    const std::pair<const char*, const char*> descriptions[] = {
        { "input_l", "Input level of the left channel." },
        { "input_r", "Input level of the right channel." },
        { "dry_lev", "Level of the dry signal." },
        { "dry_sw", "Switch the dry signal on or off." },
        { "mode_sel", "Select one of the 12 available modes." },
        { "rpt_rate", "Adjusts the delay time (delay between repetitions)." },
        { "intensity", "Adjusts the delay feedback (amount of repetitions)." },
        { "echo_vol", "Adjusts the volume of the Echo signal." },
        { "eq_bass", "Bass equalization of the Echo signal." },
        { "eq_treb", "Treble equalization of the Echo signal." },
        { "rev_vol", "Adjusts the volume of the Reverb signal." },
        { "mains", "Turns the effect on or off." },
        { "sync_sw", "Enables the synchronization with song tempo." },
        { "sync_div", "Select the dempo division to use." },
        { "hiss_lev", "Level of the background hiss." },
        { "hum_lev", "Level of the background hum." },
        { "hum_freq", "Frequency of the current hum, can be either 50 or 60 Hz." },
        { "circ_wear", "Adjusts the overall wear of the electronic circuitry. A weared out circuit produces more distortion." },
        { "motor_flut", "Adjusts the amount of fluttering caused by the tape transport elements." },
        { "motor_lag", "Adjusts the amount of inertia of the motor during the delay time changes." },
        { "tape_len", "Adjust the total tape length." },
        { "tape_qual", "Adjusts the tape quality. Low quality results in loud dropouts and frequency losses." },
        { "tape_jun", "Adjusts the quality of the tape junction, a higher value makes the junction more evident." },
        { "eh_qual", "Adjusts the quality of the Erase Head. A low quality head will not be able to properly erase the tape." },
        { "eh_azim", "Adjusts the azimuth of the Erase Head. A wrong adjustment will alter the content of the tape that will not be erased." },
        { "wh_qual", "Adjusts the quality of the Write Head. A low quality head will write low quality audio to tape." },
        { "wh_azim", "Adjusts the azimuth of the Write Head. A wrong adjustment will alter the frequency spectrum of the recorded audio." },
        { "h1_qual", "Adjusts the quality of Head n. 1. A low quality head will not read the recorded sound correctly." },
        { "h1_azim", "Adjusts the azimuth of Head n. 1. A wrong adjustment will alter the frequency spectrum of the tape playback." },
        { "h2_qual", "Adjusts the quality of Head n. 2. A low quality head will not read the recorded sound correctly." },
        { "h2_azim", "Adjusts the azimuth of Head n. 2. A wrong adjustment will alter the frequency spectrum of the tape playback." },
        { "h3_qual", "Adjusts the quality of Head n. 3. A low quality head will not read the recorded sound correctly." },
        { "h3_azim", "Adjusts the azimuth of Head n. 3. A wrong adjustment will alter the frequency spectrum of the tape playback." },
        { "501_chor", "Turns on the BBD Chorus on the input signal." },
        { "501_chin", "Adjusts the amount of Chorus effect." },
        { "501_sos", "Turns on the 501 Sound-on-Sound effect (the 4th read head)." },
        { "501_ssl", "Adjusts the level of the 4th read head." },
        { "501_H4q", "Adjusts the quality of Head n. 4. A low quality head will not read the recorded sound correctly." },
        { "501_H4a", "Adjusts the azimuth of Head n. 4. A wrong adjustment will alter the frequency spectrum of the tape playback." },
        { "st_wide", "Adjusts the amount of stereo wide effect. This effect is normally mono, but you can double the effect output to obtain a stereo sound." },
    };

    // Each id must return its whole sentence exactly.
    for (const auto& [id, description] : descriptions)
        EXPECT_EQ (getParameterHelpText (id), description) << id;

    // Every parameter of the table has a line of its own.
    for (const auto& row : parameterDescriptors)
        EXPECT_NE (getParameterHelpText (row.id), "No help for this parameter...") << row.id;
}

TEST (ParameterHelpText, UnknownIdsGetTheFallbackAndTheEmptyIdMatchesTheEmptyFirstLine)
{
    // Changed case, a cut-off id, a trailing space, another name and a bare bar all miss, because
    // lookup matches the whole id exactly.
    for (auto* id : { "Rpt_rate", "RPT_RATE", "rpt_rat", "rpt_rate ", "Input Left", "sync_toggle", "|" })
        EXPECT_EQ (getParameterHelpText (id), "No help for this parameter...") << id;

    // The empty id matches the blank first line and returns an empty string instead of the
    // fallback.
    EXPECT_EQ (getParameterHelpText (""), "");
}
