/*
 * Reads a WAV file whole into memory, walks its RIFF chunks to find the format and the sample
 * data, and converts every sample to an interleaved float in WavAudio. Writing does the reverse
 * with a fixed 44-byte header and 32-bit float samples only. Reading keeps the last fmt and data
 * chunks it meets and clamps a truncated data chunk to the bytes present. Writing goes to a
 * .partial file, which is renamed over the target only when every write succeeded.
 */
#include "WavFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace
{
    // Little-endian, as RIFF stores its fields.
    std::uint32_t read32 (const unsigned char* p) { return (std::uint32_t) p[0] | (std::uint32_t) p[1] << 8 | (std::uint32_t) p[2] << 16 | (std::uint32_t) p[3] << 24; }
    std::uint16_t read16 (const unsigned char* p) { return (std::uint16_t) (p[0] | p[1] << 8); }

    void put32 (std::ofstream& out, std::uint32_t v)
    {
        const unsigned char b[4] = { (unsigned char) v, (unsigned char) (v >> 8), (unsigned char) (v >> 16), (unsigned char) (v >> 24) };
        out.write (reinterpret_cast<const char*> (b), 4);
    }

    void put16 (std::ofstream& out, std::uint16_t v)
    {
        const unsigned char b[2] = { (unsigned char) v, (unsigned char) (v >> 8) };
        out.write (reinterpret_cast<const char*> (b), 2);
    }

    constexpr std::uint16_t formatPcm = 1, formatFloat = 3, formatExtensible = 0xFFFE;
}

bool readWav (const std::string& path, WavAudio& audio, std::string& error)
{
    std::ifstream in (path, std::ios::binary);

    if (! in)
    {
        error = "cannot open " + path;
        return false;
    }

    const std::vector<unsigned char> data ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());

    if (data.size() < 12 || std::memcmp (data.data(), "RIFF", 4) != 0 || std::memcmp (data.data() + 8, "WAVE", 4) != 0)
    {
        error = path + " is not a RIFF/WAVE file";
        return false;
    }

    std::uint16_t format = 0, channels = 0, bits = 0;
    std::uint32_t rate = 0;
    const unsigned char* payload = nullptr;
    std::size_t payloadSize = 0;

    // Each chunk is a 4-byte id, a 32-bit size and a body padded to an even length; the loop stops
    // once fewer than 8 bytes remain for a header.
    for (std::size_t pos = 12; pos + 8 <= data.size();)
    {
        const std::size_t size = read32 (&data[pos + 4]);
        const std::size_t body = pos + 8;
        // A size running past the end of the file is clamped to what is left.
        const std::size_t available = std::min (size, data.size() - body);

        if (std::memcmp (&data[pos], "fmt ", 4) == 0 && available >= 16)
        {
            format = read16 (&data[body]);
            channels = read16 (&data[body + 2]);
            rate = read32 (&data[body + 4]);
            // Bits per sample sit 14 bytes into the fmt body, after format, channels, rate, byte
            // rate and block align.
            bits = read16 (&data[body + 14]);

            // For extensible files the real format code is the first two bytes of the sub-format,
            // 24 bytes into the body.
            if (format == formatExtensible && available >= 26)
                format = read16 (&data[body + 24]);
        }
        else if (std::memcmp (&data[pos], "data", 4) == 0)
        {
            payload = &data[body];
            payloadSize = available;
        }

        pos = body + size + (size & 1);
    }

    const bool supported = (format == formatPcm && (bits == 16 || bits == 24 || bits == 32))
                        || (format == formatFloat && bits == 32);

    if (payload == nullptr || channels == 0 || rate == 0 || ! supported)
    {
        error = path + ": only PCM 16/24/32-bit or 32-bit float WAV files are read";
        return false;
    }

    const std::size_t bytesPerSample = bits / 8;
    // Rounds down to whole frames, e.g. 1001 bytes of 16-bit stereo give 500 samples, which is 250
    // frames.
    const std::size_t count = payloadSize / bytesPerSample / channels * channels;
    audio.sampleRate = (int) rate;
    audio.channels = channels;
    audio.samples.resize (count);

    for (std::size_t i = 0; i < count; ++i)
    {
        const unsigned char* p = payload + i * bytesPerSample;

        if (format == formatFloat)
        {
            const std::uint32_t bitsValue = read32 (p);
            std::memcpy (&audio.samples[i], &bitsValue, 4);
        }
        else if (bits == 16)
        {
            // Dividing by 32768 maps -32768..32767 onto -1 up to just under 1.
            audio.samples[i] = (float) (std::int16_t) read16 (p) / 32768.0f;
        }
        else if (bits == 24)
        {
            // Puts the three bytes at the top of a 32-bit word and shifts right by 8 to extend the
            // sign, then scales by 2^23.
            const auto value = (std::int32_t) ((std::uint32_t) p[0] << 8 | (std::uint32_t) p[1] << 16 | (std::uint32_t) p[2] << 24) >> 8;
            audio.samples[i] = (float) value / 8388608.0f;
        }
        else
        {
            audio.samples[i] = (float) ((double) (std::int32_t) read32 (p) / 2147483648.0);
        }
    }

    return true;
}

bool writeWav (const std::string& path, const WavAudio& audio, std::string& error)
{
    // Written beside the target and moved over it, so a failed render leaves an old file whole.
    const auto temporary = path + ".partial";
    std::ofstream out (temporary, std::ios::binary | std::ios::trunc);
    const auto dataBytes = (std::uint32_t) (audio.samples.size() * 4);

    out.write ("RIFF", 4);
    // The RIFF size counts everything after its own field: 4 bytes of WAVE, 24 of the fmt chunk
    // and 8 of the data header, 36 in all, plus the samples.
    put32 (out, 36 + dataBytes);
    out.write ("WAVEfmt ", 8);
    put32 (out, 16);
    put16 (out, formatFloat);
    put16 (out, (std::uint16_t) audio.channels);
    put32 (out, (std::uint32_t) audio.sampleRate);
    // Byte rate and block align for 4-byte samples, e.g. 48000 Hz stereo gives 384000 and 8.
    put32 (out, (std::uint32_t) (audio.sampleRate * audio.channels * 4));
    put16 (out, (std::uint16_t) (audio.channels * 4));
    put16 (out, 32);
    out.write ("data", 4);
    put32 (out, dataBytes);
    // The samples are written as the floats lie in memory.
    out.write (reinterpret_cast<const char*> (audio.samples.data()), (std::streamsize) dataBytes);

    out.close();

    // The stream state covers a failed open as well as a failed write or close; the partial file
    // is then removed and the target left as it was.
    if (! out || std::rename (temporary.c_str(), path.c_str()) != 0)
    {
        std::remove (temporary.c_str());
        error = "cannot write " + path;
        return false;
    }

    return true;
}
