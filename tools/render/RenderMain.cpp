// Offline render through the tape-echo engine, for listening and for making
// reference files. Drives the engine directly (no processor, so no program
// bank and no output gain or soft clip); the engine starts from its defaults.

#include "EngineParameters.h"
#include "TapeEchoEngine.h"
#include "WavFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
    void printUsage()
    {
        std::puts ("usage: zk417_render INPUT.wav OUTPUT.wav [options]\n"
                   "  --set NAME=VALUE  parameter by id (rpt_rate=100) or index (5=100), 0..127; repeatable\n"
                   "  --tempo BPM       host tempo (default 120)\n"
                   "  --seed N          random seed for dropouts and flutter (default 1)\n"
                   "  --tail SECONDS    silence rendered after the input (default 5)\n"
                   "  --list            list the parameter ids with their defaults\n"
                   "The input must be 44100 or 48000 Hz (the engine's own rates); other rates are refused.\n"
                   "A mono input feeds both engine inputs. The output is 32-bit float stereo.");
    }

    int findIndex (const std::string& name)
    {
        for (int i = 0; i < EngineParameter::count; ++i)
            if (name == EngineParameter::ids[i])
                return i;

        char* end = nullptr;
        const long index = std::strtol (name.c_str(), &end, 10);
        return ! name.empty() && *end == 0 && index >= 0 && index < EngineParameter::count ? (int) index : -1;
    }

    bool parseNumber (const char* text, double& value)
    {
        char* end = nullptr;
        value = std::strtod (text, &end);
        return end != text && *end == 0;
    }
}

int main (int argc, char** argv)
{
    std::vector<std::string> files;
    std::vector<std::pair<int, int>> overrides;
    double tempo = 120.0, seed = 1.0, tail = 5.0;

    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        double number = 0.0;

        if (arg == "--list")
        {
            for (int p = 0; p < EngineParameter::count; ++p)
                std::printf ("%2d  %-10s default %d\n", p, EngineParameter::ids[p], EngineParameter::defaults[p]);

            return 0;
        }

        if (arg == "--help" || arg == "-h")
        {
            printUsage();
            return 0;
        }

        if (arg == "--set" && hasValue)
        {
            const std::string setting = argv[++i];
            const auto equals = setting.find ('=');
            const int index = equals == std::string::npos ? -1 : findIndex (setting.substr (0, equals));

            if (index < 0 || ! parseNumber (setting.c_str() + equals + 1, number) || number < 0 || number > 127)
            {
                std::fprintf (stderr, "bad --set %s (see --list; values 0..127)\n", setting.c_str());
                return 2;
            }

            overrides.emplace_back (index, (int) number);
        }
        else if ((arg == "--tempo" || arg == "--seed" || arg == "--tail") && hasValue)
        {
            if (! parseNumber (argv[++i], number) || number < 0)
            {
                std::fprintf (stderr, "bad value for %s\n", arg.c_str());
                return 2;
            }

            (arg == "--tempo" ? tempo : arg == "--seed" ? seed : tail) = number;
        }
        else if (arg.rfind ("--", 0) == 0)
        {
            printUsage();
            return 2;
        }
        else
        {
            files.push_back (arg);
        }
    }

    if (files.size() != 2)
    {
        printUsage();
        return 2;
    }

    WavAudio input;
    std::string error;

    if (! readWav (files[0], input, error))
    {
        std::fprintf (stderr, "%s\n", error.c_str());
        return 1;
    }

    if (input.sampleRate != 44100 && input.sampleRate != 48000)
    {
        std::fprintf (stderr, "%s: %d Hz; the engine runs at 44100 or 48000 Hz only\n", files[0].c_str(), input.sampleRate);
        return 1;
    }

    TapeEchoEngine engine ((float) input.sampleRate, (std::uint64_t) seed);
    engine.setTempo ((float) tempo);

    for (const auto& [index, value] : overrides)
        engine.setParameter (index, value);

    const auto inputFrames = input.samples.size() / (size_t) input.channels;
    const auto totalFrames = inputFrames + (size_t) (tail * input.sampleRate);

    WavAudio output;
    output.sampleRate = input.sampleRate;
    output.channels = 2;
    output.samples.resize (totalFrames * 2);

    for (size_t n = 0; n < totalFrames; ++n)
    {
        float left = 0.0f, right = 0.0f;

        if (n < inputFrames)
        {
            left = input.samples[n * (size_t) input.channels];
            right = input.channels > 1 ? input.samples[n * (size_t) input.channels + 1] : left;
        }

        engine.processSample (left, right);
        output.samples[n * 2] = left;
        output.samples[n * 2 + 1] = right;
    }

    if (! writeWav (files[1], output, error))
    {
        std::fprintf (stderr, "%s\n", error.c_str());
        return 1;
    }

    std::printf ("%s: %zu frames at %d Hz\n", files[1].c_str(), totalFrames, output.sampleRate);
    return 0;
}
