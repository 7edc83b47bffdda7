#include "../host/DisplayUser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <optional>

namespace
{
    juce::Image toImage (const std::vector<std::uint32_t>& pixels, int width, int height)
    {
        if (width <= 0 || height <= 0 || pixels.size() != (size_t) (width * height))
            return {};

        juce::Image image (juce::Image::RGB, width, height, false);

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixelAt (x, y, juce::Colour ((juce::uint32) (0xff000000u | pixels[(size_t) (y * width + x)])));

        return image;
    }

    bool sameColour (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2
            && std::abs (a.getBlue() - b.getBlue()) <= 2;
    }

    // Places of the face where no control lies: the background shows there.
    const juce::Point<int> bareBackground[] = { { 20, 420 }, { 1000, 20 }, { 60, 300 }, { 700, 420 }, { 980, 200 }, { 5, 5 } };

    // Where on the screen the face's top-left corner lies, if it is shown.
    std::optional<juce::Point<int>> findFace (const juce::Image& screen, const juce::Image& background)
    {
        for (int y = 0; y + background.getHeight() <= screen.getHeight(); ++y)
        {
            for (int x = 0; x + background.getWidth() <= screen.getWidth(); ++x)
            {
                bool matches = true;

                for (const auto& p : bareBackground)
                {
                    if (! sameColour (screen.getPixelAt (x + p.x, y + p.y), background.getPixelAt (p.x, p.y)))
                    {
                        matches = false;
                        break;
                    }
                }

                if (matches)
                    return juce::Point<int> (x, y);
            }
        }

        return {};
    }

    void save (const juce::Image& image, const juce::String& name)
    {
        const juce::File folder (ZK417_SCREENSHOT_DIR);
        folder.createDirectory();
        const auto file = folder.getChildFile (name);
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
}

TEST (Standalone, ShowsTheEditorsFaceInItsWindow)
{
    const auto background = juce::ImageFileFormat::loadFrom (juce::File (ZK417_IMAGES_DIR).getChildFile ("background.png"));
    ASSERT_TRUE (background.isValid());

    // The program inherits this test's scratch home.
    juce::ChildProcess program;
    ASSERT_TRUE (program.start (ZK417_STANDALONE, 0));

    juce::Image screen;
    std::optional<juce::Point<int>> face;
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;

    while (! face && juce::Time::getMillisecondCounter() < deadline && program.isRunning())
    {
        juce::Thread::sleep (200);
        int width = 0, height = 0;
        const auto pixels = DisplayUser::grabScreen (width, height);
        screen = toImage (pixels, width, height);

        if (screen.isValid())
            face = findFace (screen, background);
    }

    const bool stillRunning = program.isRunning();
    program.kill();

    ASSERT_TRUE (screen.isValid()) << "the display could not be read";
    save (screen, "standalone-screen.png");
    EXPECT_TRUE (stillRunning) << "the program ended by itself";
    ASSERT_TRUE (face.has_value()) << "the face did not appear on the screen";

    const auto shown = screen.getClippedImage ({ face->x, face->y, background.getWidth(), background.getHeight() });
    save (shown, "standalone-editor.png");

    // The controls are drawn over the background (the lit meter, the knobs).
    const juce::Point<int> controls[] = { { 200, 125 }, { 125, 262 }, { 435, 208 } };

    for (const auto& p : controls)
        EXPECT_FALSE (sameColour (shown.getPixelAt (p.x, p.y), background.getPixelAt (p.x, p.y))) << p.toString();
}
