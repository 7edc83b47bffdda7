#pragma once

#include <string>
#include <vector>

// Minimal WAV reading and writing for offline renders: PCM 16/24/32-bit and
// 32-bit float in, 32-bit float out.
struct WavAudio
{
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> samples; // interleaved
};

// Returns false and sets error when the file cannot be used.
bool readWav (const std::string& path, WavAudio& audio, std::string& error);
bool writeWav (const std::string& path, const WavAudio& audio, std::string& error);
