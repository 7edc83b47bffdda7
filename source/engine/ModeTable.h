#pragma once

// The twelve positions of the mode selector: which of heads 1..3 are heard
// and at what gain; the reverb is heard from mode 4 on.
constexpr int numModes = 12;
constexpr int firstReverbMode = 4;

constexpr float modeHeadGains[numModes][3] = {
    { 1.0f, 0.0f, 0.0f }, { 0.0f, 1.0f, 0.0f }, { 0.0f, 0.0f, 1.0f }, { 0.0f, 0.5f, 0.5f },
    { 1.0f, 0.0f, 0.0f }, { 0.0f, 1.0f, 0.0f }, { 0.0f, 0.0f, 1.0f }, { 0.5f, 0.5f, 0.0f },
    { 0.0f, 0.5f, 0.5f }, { 0.5f, 0.0f, 0.5f }, { 0.35f, 0.35f, 0.35f }, { 0.0f, 0.0f, 0.0f },
};

constexpr const char* modeNames[numModes] = {
    "Head 1", "Head 2", "Head 3", "Heads 2 & 3",
    "Head 1 & Reverb", "Head 2 & Reverb", "Head 3 & Reverb", "Heads 1, 2 & Reverb",
    "Heads 2, 3 & Reverb", "Heads 1, 3 & Reverb", "Heads 1, 2, 3 & Reverb", "Reverb Only",
};
