/*
 * Checks the embedded PNG resources against a table of expected sizes, frame counts and alpha,
 * both through JUCE decoding and by reading the colour-type byte of the PNG header directly. The
 * tests also check that BinaryData finds each resource by its file name and that every
 * editorControls entry is exactly one frame of its strip and fits inside the editor. Further
 * checks cover the transparent frame corners, the empty first frame of the glass overlay, and that
 * consecutive needle frames differ.
 */
#include "BinaryData.h"
#include "EditorControls.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{
    // frameHeight times frames is the full image height; alpha says whether the PNG itself must
    // carry an alpha channel.
    struct EmbeddedImage
    {
        const char* name;
        const char* data;
        int size;
        int width;
        int frameHeight;
        int frames;
        bool alpha;
    };

    // This table is the reference the other tests use: embedded() looks names up here, and
    // editorControls entries are checked against it.
    const EmbeddedImage embeddedImages[] = {
        { "background.png",     BinaryData::background_png,     BinaryData::background_pngSize,     1024, 447,  1, false },
        { "write.png",          BinaryData::write_png,          BinaryData::write_pngSize,            46,  50,  2, false },
        { "file.png",           BinaryData::file_png,           BinaryData::file_pngSize,             46,  50,  2, false },
        { "prev.png",           BinaryData::prev_png,           BinaryData::prev_pngSize,             46,  50,  2, false },
        { "next.png",           BinaryData::next_png,           BinaryData::next_pngSize,             46,  50,  2, false },
        { "edit.png",           BinaryData::edit_png,           BinaryData::edit_pngSize,             61,  50,  2, false },
        { "help.png",           BinaryData::help_png,           BinaryData::help_pngSize,             61,  50,  2, false },
        { "settings.png",       BinaryData::settings_png,       BinaryData::settings_pngSize,         58,  50,  2, false },
        { "knob_small.png",     BinaryData::knob_small_png,     BinaryData::knob_small_pngSize,       75,  75, 97, true },
        { "knob_large.png",     BinaryData::knob_large_png,     BinaryData::knob_large_pngSize,       90,  90, 12, true },
        { "dry.png",            BinaryData::dry_png,            BinaryData::dry_pngSize,              63,  64,  2, false },
        { "tempo.png",          BinaryData::tempo_png,          BinaryData::tempo_pngSize,            63,  64,  2, false },
        { "power.png",          BinaryData::power_png,          BinaryData::power_pngSize,           132, 120,  2, false },
        { "meter.png",          BinaryData::meter_png,          BinaryData::meter_pngSize,           121,  61,  2, false },
        { "needle.png",         BinaryData::needle_png,         BinaryData::needle_pngSize,          121,  61, 97, true },
        { "meterol.png",        BinaryData::meterol_png,        BinaryData::meterol_pngSize,         121,  61,  2, true },
        { "ledmeterol_.png",    BinaryData::ledmeterol__png,    BinaryData::ledmeterol__pngSize,      93,  96,  1, true },
        { "ZK417ex9_About.png", BinaryData::ZK417ex9_About_png, BinaryData::ZK417ex9_About_pngSize, 1024, 447,  1, false },
    };

    // Colour type in the PNG header: 2 is RGB, 6 is RGB with alpha.
    int pngColourType (const char* data, int size)
    {
        // The standard 8-byte PNG file signature.
        const juce::uint8 signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };

        // The first 26 bytes must cover the 8-byte signature, a 4-byte chunk length, "IHDR" at
        // offset 12, then width, height and bit depth, so that the colour type sits at offset 25.
        if (size < 26 || std::memcmp (data, signature, sizeof (signature)) != 0 || std::memcmp (data + 12, "IHDR", 4) != 0)
            return -1;

        // The cast through uint8 keeps a byte above 127 from turning negative where char is
        // signed.
        return (juce::uint8) data[25];
    }

    juce::Image decode (const EmbeddedImage& image)
    {
        return juce::ImageCache::getFromMemory (image.data, image.size);
    }

    // Throws on an unknown name, which gtest reports as a failure instead of the test carrying on
    // with a bad reference.
    const EmbeddedImage& embedded (const char* name)
    {
        for (const auto& image : embeddedImages)
            if (juce::String (image.name) == name)
                return image;

        throw std::runtime_error (name);
    }
}

TEST (EmbeddedImages, SizeFramesAndAlphaAreAsTheEditorNeedsThem)
{
    for (const auto& expected : embeddedImages)
    {
        const auto image = decode (expected);
        ASSERT_TRUE (image.isValid()) << expected.name;

        EXPECT_EQ (image.getWidth(), expected.width) << expected.name;
        EXPECT_EQ (image.getHeight(), expected.frames * expected.frameHeight) << expected.name;
        EXPECT_EQ (image.getHeight() / expected.frameHeight, expected.frames) << expected.name;
        EXPECT_EQ (image.hasAlphaChannel(), expected.alpha) << expected.name;
        // Independent of JUCE decoding: confirms that the file stores alpha itself rather than the
        // decoder adding it.
        EXPECT_EQ (pngColourType (expected.data, expected.size), expected.alpha ? 6 : 2) << expected.name;
    }
}

TEST (EmbeddedImages, ResourceNamesAreTheFileNames)
{
    for (const auto& expected : embeddedImages)
    {
        int size = 0;
        const auto resource = juce::String (expected.name).replaceCharacter ('.', '_');
        // Compares pointers: the named lookup must return the very same data array as the
        // generated symbol.
        EXPECT_EQ (BinaryData::getNamedResource (resource.toRawUTF8(), size), expected.data) << expected.name;
        EXPECT_EQ (size, expected.size) << expected.name;
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (resource.toRawUTF8()), expected.name);
    }
}

TEST (EmbeddedImages, EveryControlIsOneFrameOfItsStrip)
{
    for (const auto& control : editorControls)
    {
        const auto& strip = embedded (control.strip);
        EXPECT_EQ (control.frameWidth, strip.width) << control.control;
        EXPECT_EQ (control.frameHeight, strip.frameHeight) << control.control;
        EXPECT_EQ (control.frames, strip.frames) << control.control;
        // Each control must also fit inside the editor's bounds.
        EXPECT_LE (control.x + control.frameWidth, editorWidth) << control.control;
        EXPECT_LE (control.y + control.frameHeight, editorHeight) << control.control;
    }
}

TEST (EmbeddedImages, TransparentStripsLeaveTheirCornersClearAndEmptyFramesEmpty)
{
    // Knobs and needles stand on the panel: their frame corners show it.
    for (auto* name : { "knob_small.png", "knob_large.png", "needle.png", "ledmeterol_.png" })
    {
        const auto& strip = embedded (name);
        const auto image = decode (strip);

        // Checks only the top-left pixel of each frame.
        for (int frame = 0; frame < strip.frames; ++frame)
            EXPECT_EQ (image.getPixelAt (0, frame * strip.frameHeight).getAlpha(), 0) << name << " frame " << frame;
    }

    // The glass overlay's first frame is never meant to show anything.
    const auto glass = decode (embedded ("meterol.png"));

    // Covers frame 0 only, at the 121 x 61 frame size from the table.
    for (int y = 0; y < 61; ++y)
        for (int x = 0; x < 121; ++x)
            ASSERT_EQ (glass.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
}

TEST (EmbeddedImages, EveryNeedleFrameIsDifferent)
{
    const auto& strip = embedded ("needle.png");
    const auto needle = decode (strip);
    juce::Image previous;

    for (int frame = 0; frame < strip.frames; ++frame)
    {
        // Takes a copy of this frame's pixels, so previous keeps them after current is replaced.
        const auto current = needle.getClippedImage ({ 0, frame * strip.frameHeight, strip.width, strip.frameHeight }).createCopy();

        if (previous.isValid())
        {
            bool differs = false;

            // Stops at the first differing pixel; the first frame has nothing to compare with, so
            // it is skipped.
            for (int y = 0; y < strip.frameHeight && ! differs; ++y)
                for (int x = 0; x < strip.width && ! differs; ++x)
                    differs = current.getPixelAt (x, y) != previous.getPixelAt (x, y);

            EXPECT_TRUE (differs) << "frame " << frame;
        }

        previous = current;
    }
}
