#pragma once

#include "ParameterIndex.h"

// Where the film-strip controls sit on the 1024 x 447 face, in the order the
// editor creates (and stacks) them. Each control is one frame of its strip in
// size; strips hold their frames top to bottom.
struct EditorControl
{
    const char* control;
    const char* strip;     // embedded image file name
    int parameter;         // index of the parameter it sets, -1 for none
    int frames;
    int frameWidth;
    int frameHeight;
    int x;
    int y;
};

constexpr int editorWidth = 1024;
constexpr int editorHeight = 447;
constexpr int numEditorControls = 24;

inline constexpr EditorControl editorControls[numEditorControls] =
{
    { "prev button",     "prev.png",        -1,                            2,  46,  50, 609,  54 },
    { "next button",     "next.png",        -1,                            2,  46,  50, 655,  54 },
    { "write button",    "write.png",       -1,                            2,  46,  50, 320,  54 },
    { "file button",     "file.png",        -1,                            2,  46,  50, 366,  54 },
    { "edit button",     "edit.png",        -1,                            2,  61,  50, 753,  54 },
    { "settings button", "settings.png",    -1,                            2,  58,  50, 814,  54 },
    { "help button",     "help.png",        -1,                            2,  61,  50, 872,  54 },
    { "meter lamp",      "meter.png",       -1,                            2, 121,  61, 158, 112 },
    { "VU needle",       "needle.png",      -1,                           97, 121,  61, 158, 112 },
    { "meter overlay",   "meterol.png",     -1,                            2, 121,  61, 158, 112 },
    { "peak-level LED",  "ledmeterol_.png", -1,                            1,  93,  96,  79,  97 },
    { "input_l",         "knob_small.png",  ParameterIndex::inputLeft,    97,  75,  75,  88, 224 },
    { "input_r",         "knob_small.png",  ParameterIndex::inputRight,   97,  75,  75, 183, 224 },
    { "dry_lev",         "knob_small.png",  ParameterIndex::dryLevel,     97,  75,  75, 279, 224 },
    { "rpt_rate",        "knob_small.png",  ParameterIndex::repeatRate,   97,  75,  75, 529, 224 },
    { "intensity",       "knob_small.png",  ParameterIndex::intensity,    97,  75,  75, 624, 224 },
    { "echo_vol",        "knob_small.png",  ParameterIndex::echoVolume,   97,  75,  75, 736, 224 },
    { "eq_bass",         "knob_small.png",  ParameterIndex::bass,         97,  75,  75, 529, 135 },
    { "eq_treb",         "knob_small.png",  ParameterIndex::treble,       97,  75,  75, 624, 135 },
    { "rev_vol",         "knob_small.png",  ParameterIndex::reverbVolume, 97,  75,  75, 736, 135 },
    { "mode_sel",        "knob_large.png",  ParameterIndex::modeSelect,   12,  90,  90, 390, 163 },
    { "dry_sw",          "dry.png",         ParameterIndex::drySwitch,     2,  63,  64, 405, 304 },
    { "mains",           "power.png",       ParameterIndex::mains,         2, 132, 120, 804, 205 },
    { "sync_sw",         "tempo.png",       ParameterIndex::syncSwitch,    2,  63,  64, 631, 304 },
};

// The program name display, which is a label, not a strip.
struct EditorArea
{
    int x;
    int y;
    int width;
    int height;
};

inline constexpr EditorArea programLabelArea { 420, 58, 180, 28 };

// The two areas of the face that open the about screen when pressed.
inline constexpr EditorArea aboutHotSpots[2] = { { 110, 50, 195, 55 }, { 835, 325, 80, 25 } };
