// A short fixed render per case, compared sample by sample with a stored
// reference. Regenerate deliberately with ZK417_REGENERATE_GOLDEN=1, then
// look at the result (tools/render/plot_golden.py) before committing it.

#include "ParameterIndex.h"
#include "TapeEchoEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace P = ParameterIndex;

namespace
{
    // Each frame yields two floats, left then right, so each reference file holds 8192 * 2 * 4 =
    // 65536 bytes.
    constexpr int frames = 8192;
    // A fixed seed makes every render repeat exactly, which the sample-by-sample comparison needs.
    constexpr std::uint64_t seed = 417;

    // name serves both as the reference file stem and as the test name suffix; setUp configures
    // the fresh engine before rendering.
    struct GoldenCase
    {
        const char* name;
        float rate;
        void (*setUp) (TapeEchoEngine&);
    };

    // Fast tape so that heads 1..3 and the reverb all answer within the render.
    void allHeads (TapeEchoEngine& engine)
    {
        engine.setParameter (P::repeatRate, 127);
        // Mode 10 is "Heads 1, 2, 3 & Reverb" in the mode names.
        engine.setParameter (P::modeSelect, 10);
        engine.setParameter (P::reverbVolume, 90);
    }

    void worn (TapeEchoEngine& engine)
    {
        allHeads (engine);

        // Worn takes allHeads and pushes these controls to 127, then sets the qualities and one
        // azimuth below to 0.
        for (int index : { P::circuitWear, P::motorFlutter, P::tapeJunction, P::hissLevel, P::humLevel,
                           P::chorusIntensity, P::sosLevel, P::stereoWidth, P::intensity })
            engine.setParameter (index, 127);

        for (int index : { P::tapeQuality, P::eraseHeadQuality, P::head1Azimuth, P::head2Quality })
            engine.setParameter (index, 0);

        engine.setParameter (P::chorusSwitch, 1);
        engine.setParameter (P::sosSwitch, 1);
        engine.setParameter (P::humFrequency, 1);
    }

    void synced (TapeEchoEngine& engine)
    {
        engine.setParameter (P::modeSelect, 3);
        engine.setParameter (P::repeatRate, 120); // "1/16 T"
        // With sync on and a tempo of 150, repeatRate selects a division rather than a free speed.
        engine.setParameter (P::syncSwitch, 1);
        engine.setTempo (150.0f);
        engine.setParameter (P::bass, 127);
        engine.setParameter (P::treble, 0);
    }

    // Each setup is rendered at two rates, so rate-dependent lengths and coefficients are both
    // covered.
    const GoldenCase cases[] = {
        { "all_heads_44100", 44100.0f, allHeads }, { "all_heads_48000", 48000.0f, allHeads },
        { "worn_44100", 44100.0f, worn },          { "worn_48000", 48000.0f, worn },
        { "synced_44100", 44100.0f, synced },      { "synced_48000", 48000.0f, synced },
    };

    std::vector<float> render (const GoldenCase& c)
    {
        TapeEchoEngine engine (c.rate, seed);
        c.setUp (engine);
        std::vector<float> out;
        // The output is interleaved stereo: out[2n] is left and out[2n + 1] is right.
        out.reserve ((size_t) frames * 2);

        for (int n = 0; n < frames; ++n)
        {
            // A decaying two-tone burst, different on each side, then silence.
            const float envelope = n < 1200 ? std::exp (-(float) n / 300.0f) : 0.0f;
            float left = envelope * std::sin ((float) n * 0.0627f);
            float right = envelope * 0.7f * std::sin ((float) n * 0.1473f);
            // processSample overwrites left and right in place with the output frame.
            engine.processSample (left, right);
            out.push_back (left);
            out.push_back (right);
        }

        return out;
    }

    std::string pathFor (const GoldenCase& c)
    {
        // For example, worn_48000 maps to the golden directory plus /worn_48000.f32, raw native
        // floats with no header.
        return std::string (ZK417_GOLDEN_DIR) + "/" + c.name + ".f32";
    }

    bool regenerating()
    {
        const char* flag = std::getenv ("ZK417_REGENERATE_GOLDEN");
        // Only the exact text 1 regenerates; when the variable is unset or holds other text, the
        // render is compared instead.
        return flag != nullptr && std::string (flag) == "1";
    }
}

class GoldenOutput : public ::testing::TestWithParam<GoldenCase> {};

TEST_P (GoldenOutput, MatchesStoredReference)
{
    const auto& c = GetParam();
    const auto out = render (c);

    if (regenerating())
    {
        // trunc discards any older reference entirely.
        std::ofstream file (pathFor (c), std::ios::binary | std::ios::trunc);
        file.write (reinterpret_cast<const char*> (out.data()), (std::streamsize) (out.size() * sizeof (float)));
        ASSERT_TRUE (file.good()) << pathFor (c);
        // Skipping instead of passing keeps a regeneration run from counting as a check.
        GTEST_SKIP() << "regenerated " << pathFor (c);
    }

    std::ifstream file (pathFor (c), std::ios::binary);
    ASSERT_TRUE (file.good()) << "missing reference " << pathFor (c) << " (ZK417_REGENERATE_GOLDEN=1 makes it)";

    // The reference is sized from the render, so a longer file is read only in part and a shorter
    // one fails the gcount check.
    std::vector<float> reference (out.size());
    file.read (reinterpret_cast<char*> (reference.data()), (std::streamsize) (reference.size() * sizeof (float)));
    ASSERT_EQ (file.gcount(), (std::streamsize) (reference.size() * sizeof (float))) << "reference too short";

    // A hair of tolerance for a different maths library; a change to the
    // sound moves samples by far more.
    float heard = 0.0f;

    for (size_t i = 0; i < out.size(); ++i)
    {
        // The peak is tracked so that a silent render cannot pass by matching an all-zero
        // reference.
        heard = std::max (heard, std::abs (out[i]));
        // ASSERT stops at the first mismatch, and i / 2 turns the interleaved index back into a
        // frame number.
        ASSERT_NEAR (out[i], reference[i], 1.0e-5f) << c.name << ": frame " << i / 2 << (i % 2 == 0 ? " left" : " right");
    }

    EXPECT_GT (heard, 0.01f);
}

// Test names end in the case name, for example
// Cases/GoldenOutput.MatchesStoredReference/worn_44100.
INSTANTIATE_TEST_SUITE_P (Cases, GoldenOutput, ::testing::ValuesIn (cases),
                          [] (const ::testing::TestParamInfo<GoldenCase>& golden) { return std::string (golden.param.name); });
