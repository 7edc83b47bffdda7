#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

// Finding the editor's face in what the display shows.
namespace FaceOnDisplay
{
    // Pixels as DisplayUser gives them (0xRRGGBB, row by row) as an image;
    // an invalid image when they do not fill width x height.
    inline juce::Image toImage (const std::vector<std::uint32_t>& pixels, int width, int height)
    {
        if (width <= 0 || height <= 0 || pixels.size() != (size_t) (width * height))
            return {};

        juce::Image image (juce::Image::RGB, width, height, false);

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixelAt (x, y, juce::Colour ((juce::uint32) (0xff000000u | pixels[(size_t) (y * width + x)])));

        return image;
    }

    // Equal within two steps a channel (the display may round colours).
    inline bool sameColour (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2
            && std::abs (a.getBlue() - b.getBlue()) <= 2;
    }

    // Places of the face where no control lies: the background shows there.
    inline const juce::Point<int> bareBackground[] = { { 20, 420 }, { 1000, 20 }, { 60, 300 }, { 700, 420 }, { 980, 200 } };

    // Where on the screen the face's top-left corner lies, if it is shown.
    inline std::optional<juce::Point<int>> findFace (const juce::Image& screen, const juce::Image& background)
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
}
