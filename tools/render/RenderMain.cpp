// Offline render through the whole processor (factory bank program, parameter
// overrides, host tempo, output gain and soft clip, resampling above the base
// rate), for listening and for making reference files. Runs in a scratch
// settings folder, so it always starts from the factory bank and never touches
// the user's files.

#include "PluginProcessor.h"
#include "../../tests/support/FixedTempoPlayHead.h"
#include "../../tests/support/ScratchHome.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdio>

namespace
{
    void printUsage()
    {
        std::puts ("usage: zk417_render INPUT.wav OUTPUT.wav [options]\n"
                   "  --program N       factory program 0..127 (default 0)\n"
                   "  --set ID=VALUE    parameter by id, integer value 0..max; repeatable\n"
                   "  --tempo BPM       host tempo (default 120)\n"
                   "  --seed N          random seed for dropouts and flutter (default 1)\n"
                   "  --tail SECONDS    silence rendered after the input (default 5)\n"
                   "  --list            list the parameter ids with their ranges and defaults\n"
                   "Renders at the input file's sample rate. A mono input feeds both inputs.\n"
                   "The output is 32-bit float stereo WAV.");
    }

    // The parsed command line; overrides hold (parameter index, raw integer value) pairs in the
    // order given, so a repeated id ends with its last value.
    struct Options
    {
        juce::String inputPath, outputPath;
        int program = 0;
        juce::Array<std::pair<int, int>> overrides;
        double tempo = 120.0, tail = 5.0;
        juce::int64 seed = 1;
    };

    // Returns false for a flag it does not know, a known flag with no value after it, a bad value
    // or a file count other than two; main then prints the usage. main handles --list and --help
    // before this is reached.
    bool parse (const juce::StringArray& args, Options& options)
    {
        juce::StringArray files;

        for (int i = 0; i < args.size(); ++i)
        {
            const auto& arg = args[i];
            const bool hasValue = i + 1 < args.size();

            if (arg == "--set" && hasValue)
            {
                const auto setting = args[++i];
                const int index = Zk417_ex9AudioProcessor::findParameterIndex (setting.upToFirstOccurrenceOf ("=", false, false));
                const auto valueText = setting.fromFirstOccurrenceOf ("=", false, false);

                // isEmpty is tested because an empty string contains only digits; the id must be
                // known and the value no higher than its descriptor's max, and a minus sign fails
                // the digit test.
                if (index < 0 || ! valueText.containsOnly ("0123456789") || valueText.isEmpty()
                     || valueText.getIntValue() > parameterDescriptors[index].max)
                {
                    std::fprintf (stderr, "bad --set %s (see --list)\n", setting.toRawUTF8());
                    return false;
                }

                options.overrides.add ({ index, valueText.getIntValue() });
            }
            else if ((arg == "--program" || arg == "--tempo" || arg == "--seed" || arg == "--tail") && hasValue)
            {
                const auto value = args[++i];

                // Only digits and dots pass, so negative tempos, seeds or tails are rejected;
                // --program is then clamped, e.g. 200 becomes 127.
                if (! value.containsOnly ("0123456789.") || value.isEmpty())
                {
                    std::fprintf (stderr, "bad value for %s\n", arg.toRawUTF8());
                    return false;
                }

                if (arg == "--program")     options.program = juce::jlimit (0, 127, value.getIntValue());
                else if (arg == "--tempo")  options.tempo = value.getDoubleValue();
                else if (arg == "--seed")   options.seed = value.getLargeIntValue();
                else                        options.tail = value.getDoubleValue();
            }
            else if (arg.startsWith ("--"))
            {
                // Reached for an unknown flag, or for a known one given last without a value.
                return false;
            }
            else
            {
                files.add (arg);
            }
        }

        if (files.size() != 2)
            return false;

        options.inputPath = files[0];
        options.outputPath = files[1];
        return true;
    }

    // Returns 1 when the input cannot be read or the output cannot be created, else 0 after every
    // frame is written.
    int render (const Options& options)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (juce::File (options.inputPath)));

        if (reader == nullptr)
        {
            std::fprintf (stderr, "%s: not an audio file this tool can read\n", options.inputPath.toRawUTF8());
            return 1;
        }

        const double rate = reader->sampleRate;
        const int blockSize = 512;
        const auto inputFrames = (juce::int64) reader->lengthInSamples;
        // Input length plus the tail in frames, e.g. a 5 s tail at 44100 Hz adds 220500 frames of
        // silence.
        const auto totalFrames = inputFrames + (juce::int64) (options.tail * rate);

        Zk417_ex9AudioProcessor processor;
        FixedTempoPlayHead playHead;
        playHead.bpm = options.tempo;
        processor.setPlayHead (&playHead);
        // Every block passed to processBlock below holds at most the blockSize given here.
        processor.prepareToPlay (rate, blockSize);
        processor.useFixedEngineSeed ((std::uint64_t) options.seed);
        processor.setCurrentProgram (options.program);

        // Applied after setCurrentProgram, so each override is the last value set for its
        // parameter; the raw value is divided by the parameter's maximum to give setValue's 0..1
        // range, e.g. 3 of 6 becomes 0.5.
        for (const auto& [index, value] : options.overrides)
        {
            auto* parameter = processor.parameters[(size_t) index];
            parameter->setValue ((float) value / (float) parameter->getMaxValue());
        }

        juce::File outputFile (options.outputPath);
        // A JUCE file output stream writes after any existing content, so the old file is deleted
        // first; without this a rerun would append to it.
        outputFile.deleteFile();
        std::unique_ptr<juce::OutputStream> stream (outputFile.createOutputStream());
        juce::WavAudioFormat wav;
        // Stereo, 32 bits per sample. If no writer is made, stream still owns the output stream
        // and deletes it.
        std::unique_ptr<juce::AudioFormatWriter> writer (stream != nullptr ? wav.createWriterFor (stream.get(), rate, 2, 32, {}, 0) : nullptr);

        if (writer == nullptr)
        {
            std::fprintf (stderr, "%s: cannot be written\n", options.outputPath.toRawUTF8());
            return 1;
        }

        stream.release(); // the writer owns it now

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        // The last block may be shorter than blockSize; the buffer is resized without reallocating
        // and cleared, so tail blocks, and any part of a block past the input's end, feed silence.
        for (juce::int64 start = 0; start < totalFrames; start += blockSize)
        {
            const int count = (int) juce::jmin ((juce::int64) blockSize, totalFrames - start);
            buffer.setSize (2, count, false, false, true);
            buffer.clear();

            if (start < inputFrames)
            {
                reader->read (&buffer, 0, (int) juce::jmin ((juce::int64) count, inputFrames - start), start, true, true);

                // A mono file fills only channel 0, so it is copied to channel 1 to feed both
                // inputs.
                if (reader->numChannels == 1)
                    buffer.copyFrom (1, 0, buffer, 0, 0, count);
            }

            midi.clear();
            processor.processBlock (buffer, midi);
            // Writes only count frames, matching the buffer's current size.
            writer->writeFromAudioSampleBuffer (buffer, 0, count);
        }

        // playHead is declared after processor, so it is destroyed first; detaching it here keeps
        // processor from holding a pointer to it.
        processor.setPlayHead (nullptr);
        std::printf ("%s: %lld frames at %.0f Hz\n", options.outputPath.toRawUTF8(), (long long) totalFrames, rate);
        return 0;
    }
}

int main (int argc, char** argv)
{
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    // --list wins over every other argument and needs neither files nor JUCE setup.
    if (args.contains ("--list"))
    {
        for (int i = 0; i < numParameters; ++i)
            std::printf ("%-10s 0..%-3d default %d\n", parameterDescriptors[i].id, parameterDescriptors[i].max, parameterDescriptors[i].defaultValue);

        return 0;
    }

    Options options;

    if (args.contains ("--help") || ! parse (args, options))
    {
        printUsage();
        // The exit status is 0 for --help and 2 for bad arguments; render returns 0 or 1.
        return args.contains ("--help") ? 0 : 2;
    }

    // home is made before the JUCE initialiser and destroyed after it, so it outlives everything
    // render does.
    ScratchHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    return render (options);
}
