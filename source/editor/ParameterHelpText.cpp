/*
 * Looks up tooltip descriptions in one constant text table. Each line holds pipe-separated fields,
 * and getParameterHelpText scans the lines in order until one has the wanted id.
 */
#include "ParameterHelpText.h"

// Every line starts with '|', so splitting on '|' gives an empty field 0, the id in field 1, the
// long name in field 2 and the description in field 3. The blank lines only separate groups and
// match no id. A description must not contain '|', or everything after it would be cut off.
const char* const parameterHelpText =
    "\n"
    "|input_l|Input Left|Input level of the left channel.\n"
    "|input_r|Input Right|Input level of the right channel.\n"
    "|dry_lev|Dry Level|Level of the dry signal.\n"
    "|dry_sw|Dry Toggle|Switch the dry signal on or off.\n"
    "|mode_sel|Mode Selector|Select one of the 12 available modes.\n"
    "|rpt_rate|Repeat Rate|Adjusts the delay time (delay between repetitions).\n"
    "|intensity|Intensity|Adjusts the delay feedback (amount of repetitions).\n"
    "|echo_vol|Echo Volume|Adjusts the volume of the Echo signal.\n"
    "|eq_bass|Bass|Bass equalization of the Echo signal.\n"
    "|eq_treb|Treble|Treble equalization of the Echo signal.\n"
    "|rev_vol|Reverb Volume|Adjusts the volume of the Reverb signal.\n"
    "|mains|MAINS|Turns the effect on or off.\n"
    "\n"
    "|sync_sw|Sync Switch|Enables the synchronization with song tempo.\n"
    "|sync_div|Tempo Division|Select the dempo division to use.\n"
    "\n"
    "|hiss_lev|Hiss Level|Level of the background hiss.\n"
    "|hum_lev|Hum Level|Level of the background hum.\n"
    "|hum_freq|Power Frequency|Frequency of the current hum, can be either 50 or 60 Hz.\n"
    "\n"
    "|circ_wear|Circuit Wear|Adjusts the overall wear of the electronic circuitry. A weared out circuit produces more distortion.\n"
    "|motor_flut|Motor Flutter|Adjusts the amount of fluttering caused by the tape transport elements.\n"
    "|motor_lag|Morot Inertia|Adjusts the amount of inertia of the motor during the delay time changes.\n"
    "\n"
    "|tape_len|Tape Length|Adjust the total tape length.\n"
    "|tape_qual|Tape Quality|Adjusts the tape quality. Low quality results in loud dropouts and frequency losses.\n"
    "|tape_jun|Tape Junction Quality|Adjusts the quality of the tape junction, a higher value makes the junction more evident.\n"
    "\n"
    "|eh_qual|Erase Head Quality|Adjusts the quality of the Erase Head. A low quality head will not be able to properly erase the tape.\n"
    "|eh_azim|Erase Head Azimuth|Adjusts the azimuth of the Erase Head. A wrong adjustment will alter the content of the tape that will not be erased.\n"
    "|wh_qual|Write Head Quality|Adjusts the quality of the Write Head. A low quality head will write low quality audio to tape.\n"
    "|wh_azim|Write Head Azimuth|Adjusts the azimuth of the Write Head. A wrong adjustment will alter the frequency spectrum of the recorded audio.\n"
    "|h1_qual|Head 1 Quality|Adjusts the quality of Head n. 1. A low quality head will not read the recorded sound correctly.\n"
    "|h1_azim|Head 1 Azimuth|Adjusts the azimuth of Head n. 1. A wrong adjustment will alter the frequency spectrum of the tape playback.\n"
    "|h2_qual|Head 2 Quality|Adjusts the quality of Head n. 2. A low quality head will not read the recorded sound correctly.\n"
    "|h2_azim|Head 2 Azimuth|Adjusts the azimuth of Head n. 2. A wrong adjustment will alter the frequency spectrum of the tape playback.\n"
    "|h3_qual|Head 3 Quality|Adjusts the quality of Head n. 3. A low quality head will not read the recorded sound correctly.\n"
    "|h3_azim|Head 3 Azimuth|Adjusts the azimuth of Head n. 3. A wrong adjustment will alter the frequency spectrum of the tape playback.\n"
    "\n"
    "|501_chor|501 Chorus Switch|Turns on the BBD Chorus on the input signal.\n"
    "|501_chin|501 Chorus Intensity|Adjusts the amount of Chorus effect.\n"
    "|501_sos|501 S on S Switch|Turns on the 501 Sound-on-Sound effect (the 4th read head).\n"
    "|501_ssl|501 S on S Level|Adjusts the level of the 4th read head.\n"
    "|501_H4q|501 Head 4 Quality|Adjusts the quality of Head n. 4. A low quality head will not read the recorded sound correctly.\n"
    "|501_H4a|501 Head 4 Azimuth|Adjusts the azimuth of Head n. 4. A wrong adjustment will alter the frequency spectrum of the tape playback.\n"
    "|st_wide|Stereo Wide|Adjusts the amount of stereo wide effect. This effect is normally mono, but you can double the effect output to obtain a stereo sound.\n"
    "\n";

// The first line whose id matches wins, so a duplicated id would only ever show its first
// description.
juce::String getParameterHelpText (const juce::String& id)
{
    // Parsed on each call: it only runs while controls are being built.
    for (const auto& line : juce::StringArray::fromLines (parameterHelpText))
    {
        // The empty quote-character string means quotes in a description never group text, and
        // only '|' splits it. For example, "|mains|MAINS|Turns the effect on or off." becomes "",
        // "mains", "MAINS" and "Turns the effect on or off.".
        const auto fields = juce::StringArray::fromTokens (line, "|", "");
        // A blank line gives fewer than two fields, so its lineId is empty and the size check
        // keeps fields[1] from being read out of range.
        const auto lineId = fields.size() >= 2 ? fields[1] : juce::String();

        // The comparison is exact and case-sensitive, so "Mains" would not find the "mains" line.
        if (lineId == id)
            return fields.size() >= 4 ? fields[3] : juce::String();
    }

    // Reached only when no line has the id; the header names this text as the fallback tooltip.
    return "No help for this parameter...";
}
