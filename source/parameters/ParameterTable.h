#pragma once

#include <cstdint>
#include <string_view>

// One row of the fixed parameter table; the row number is the parameter's
// index everywhere (processor, engine, programs, MIDI map, state, editor).
struct ParameterDescriptor
{
    char group[16];
    char id[16];
    char name[128];
    int32_t max;
    int32_t defaultValue;
    int32_t defaultCc;
    int32_t mainPanel;
};

constexpr int numParameters = 39;

// Compile-time data, so that the named indices (ParameterIndex.h) are found
// in it while compiling.
inline constexpr ParameterDescriptor parameterDescriptors[numParameters] =
{
    { "main_dly",  "input_l",    "Input Left",            127,  64, -1, 1 },
    { "main_dly",  "input_r",    "Input Right",           127,  64, -1, 1 },
    { "main_dly",  "dry_lev",    "Dry Signal",            127, 127, -1, 1 },
    { "main_dly",  "dry_sw",     "Dry Toggle",              1,   1, -1, 1 },
    { "main_dly",  "mode_sel",   "Mode Select",            11,   6, -1, 1 },
    { "main_dly",  "rpt_rate",   "Repeat Rate",           127,  64, -1, 1 },
    { "main_dly",  "intensity",  "Intensity",             127,  64, -1, 1 },
    { "main_dly",  "echo_vol",   "Echo Volume",           127,  64, -1, 1 },
    { "main_dly",  "eq_bass",    "Bass",                  127,  64, -1, 1 },
    { "main_dly",  "eq_treb",    "Treble",                127,  64, -1, 1 },
    { "main_dly",  "rev_vol",    "Reverb Volume",         127,  16, -1, 1 },
    { "main_dly",  "mains",      "MAINS",                   1,   1, -1, 1 },
    { "main_dly",  "sync_sw",    "Sync Toggle",             1,   0, -1, 1 },
    { "edit_circ", "hiss_lev",   "Hiss Level",            127,  24, -1, 0 },
    { "edit_circ", "hum_lev",    "Hum Level",             127,  24, -1, 0 },
    { "edit_circ", "hum_freq",   "Power 50/60 Hz",          1,   0, -1, 0 },
    { "edit_circ", "circ_wear",  "Circuit Wear",          127,  64, -1, 0 },
    { "edit_circ", "motor_flut", "Motor Flutter",         127,  64, -1, 0 },
    { "edit_circ", "motor_lag",  "Motor Lag",             127,  64, -1, 0 },
    { "edit_tape", "tape_len",   "Tape Length",           127,  64, -1, 0 },
    { "edit_tape", "tape_qual",  "Tape Quality",          127,  64, -1, 0 },
    { "edit_tape", "tape_jun",   "Tape Junction",         127,  64, -1, 0 },
    { "edit_head", "eh_qual",    "Erase Head Quality",    127,  64, -1, 0 },
    { "edit_head", "eh_azim",    "Erase Head Azimuth",    127,  64, -1, 0 },
    { "edit_head", "wh_qual",    "Write Head Quality",    127,  64, -1, 0 },
    { "edit_head", "wh_azim",    "Write Head Azimuth",    127,  64, -1, 0 },
    { "edit_head", "h1_qual",    "Head 1 Quality",        127,  64, -1, 0 },
    { "edit_head", "h1_azim",    "Head 1 Azimuth",        127,  64, -1, 0 },
    { "edit_head", "h2_qual",    "Head 2 Quality",        127,  64, -1, 0 },
    { "edit_head", "h2_azim",    "Head 2 Azimuth",        127,  64, -1, 0 },
    { "edit_head", "h3_qual",    "Head 3 Quality",        127,  64, -1, 0 },
    { "edit_head", "h3_azim",    "Head 3 Azimuth",        127,  64, -1, 0 },
    { "edit_plus", "501_chor",   "501 Chorus",              1,   0, -1, 0 },
    { "edit_plus", "501_chin",   "501 Chorus Intensity",  127,  64, -1, 0 },
    { "edit_plus", "501_sos",    "501 S on S (Head 4)",     1,   0, -1, 0 },
    { "edit_plus", "501_ssl",    "501 S on S Level",      127,  64, -1, 0 },
    { "edit_plus", "501_H4q",    "501 Head 4 Quality",    127,  64, -1, 0 },
    { "edit_plus", "501_H4a",    "501 Head 4 Azimuth",    127,  64, -1, 0 },
    { "edit_more", "st_wide",    "Stereo Width",          127,   0, -1, 0 },
};

// The row whose id is exactly id (compared byte for byte); -1 when none.
// Allocates nothing: the audio thread uses it when it loads a program.
constexpr int findParameterRow (std::string_view id) noexcept
{
    // No id is empty, and most program slots are.
    if (id.empty())
        return -1;

    for (int row = 0; row < numParameters; ++row)
        if (id == parameterDescriptors[row].id)
            return row;

    return -1;
}

// Each row's id finds that row: no id is empty or used twice.
static_assert ([]
{
    for (int row = 0; row < numParameters; ++row)
        if (findParameterRow (parameterDescriptors[row].id) != row)
            return false;

    return true;
}(), "every parameter needs an id of its own");
