#pragma once

#include "Canvas.h"

#include <string>

// A 5 x 7 arcade font of our own, for the title picture: capitals, digits
// and a little punctuation. Glyphs advance 6 cells; each cell is scale x
// scale pixels.
namespace PixelFont
{
    constexpr int glyphWidth = 5;
    constexpr int glyphHeight = 7;

    int getTextWidth (const std::string& text, int scale);

    // Sets the text's pixels in the mask, top-left corner at (x, y).
    void addText (Mask& mask, const std::string& text, int x, int y, int scale);
}
