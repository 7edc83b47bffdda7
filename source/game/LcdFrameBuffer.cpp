/*
 * Draws the simulated panel on one software image. Each primitive opens a fresh Graphics context
 * on the image through drawOnFrameBuffer, and returns at once when the image is absent. The text
 * primitives share the size and ARGB colour that lcdSetTextSize and lcdSetTextColor store
 * beforehand. RGB565 colours are widened to opaque ARGB, while lcdEraseSprite packs mask pixels
 * the other way to test them.
 */
#include "LcdFrameBuffer.h"

std::unique_ptr<juce::Image> LcdFrameBuffer::lcdFrameBuffer;
int LcdFrameBuffer::lcdTextSize = 0;
juce::uint32 LcdFrameBuffer::lcdTextColour = 0;

namespace
{
    // Each primitive draws through a graphics context of its own, so every
    // call has landed in the frame buffer when it returns.
    template <typename DrawFunction>
    void drawOnFrameBuffer (DrawFunction&& draw)
    {
        if (LcdFrameBuffer::lcdFrameBuffer == nullptr)
            return;

        juce::Graphics g (*LcdFrameBuffer::lcdFrameBuffer);
        draw (g);
    }

    constexpr int eraseSpriteWidth = 12;
    constexpr int eraseSpriteHeight = 10;
}

void LcdFrameBuffer::lcdCreateFrameBuffer()
{
    // Replacing the unique_ptr frees any earlier buffer. The true argument clears the new image,
    // so it starts black.
    lcdFrameBuffer = std::make_unique<juce::Image> (juce::Image::RGB, lcdWidth, lcdHeight, true,
                                                    juce::SoftwareImageType());
}

void LcdFrameBuffer::lcdDeleteFrameBuffer()
{
    lcdFrameBuffer.reset();
}

juce::uint32 LcdFrameBuffer::rgb565ToArgb (uint16_t colour) noexcept
{
    const juce::uint32 r5 = (colour >> 11) & 0x1f;
    const juce::uint32 g6 = (colour >> 5) & 0x3f;
    const juce::uint32 b5 = colour & 0x1f;

    // Each field is shifted to the top of its byte, leaving the low bits zero. For example, RGB565
    // white 0xFFFF gives r5 31, g6 63 and b5 31, which become 0xFFF8FCF8.
    return 0xff000000u | (r5 << 19) | (g6 << 10) | (b5 << 3);
}

uint16_t LcdFrameBuffer::rgbToRgb565 (uint8_t r, uint8_t g, uint8_t b) noexcept
{
    // The low 3 bits of red and blue and the low 2 bits of green are dropped. So (255, 255, 255)
    // packs to 0xFFFF, and so does any pixel with red and blue at least 248 and green at least
    // 252.
    return (uint16_t) (((r >> 3) << 11) | ((g & 0xfc) << 3) | (b >> 3));
}

void LcdFrameBuffer::lcdSetTextSize (int size)
{
    lcdTextSize = size;
}

void LcdFrameBuffer::lcdSetTextColor (uint16_t colour)
{
    lcdTextColour = rgb565ToArgb (colour);
}

void LcdFrameBuffer::lcdDrawText (const char* text, uint16_t x, uint16_t y)
{
    drawOnFrameBuffer ([&] (juce::Graphics& g)
    {
        // The font limits its height to 0.1 .. 10000 itself.
        const juce::Font font (juce::Font::getDefaultMonospacedFontName(), "Regular", (float) lcdTextSize);
        g.setFont (font);
        g.setColour (juce::Colour (lcdTextColour));
        // drawSingleLineText positions the text by its baseline, so adding the font height less 2
        // puts y near the top of the text.
        g.drawSingleLineText (juce::String::fromUTF8 (text), x, (int) ((float) y + font.getHeight() - 2.0f));
    });
}

void LcdFrameBuffer::lcdDrawBitmap (const uint8_t* data, int x, int y, int w, int h)
{
    drawOnFrameBuffer ([&] (juce::Graphics& g)
    {
        for (int row = 0; row < h; ++row)
        {
            for (int column = 0; column < w; ++column)
            {
                // data must hold w * h * 3 bytes, in rows with no padding between them.
                const auto* pixel = data + (row * w + column) * 3;
                g.setColour (juce::Colour (0xff000000u | ((juce::uint32) pixel[0] << 16)
                                                       | ((juce::uint32) pixel[1] << 8)
                                                       | (juce::uint32) pixel[2]));
                g.fillRect (x + column, y + row, 1, 1);
            }
        }
    });
}

void LcdFrameBuffer::lcdFillRect (int x, int y, int w, int h, uint16_t colour)
{
    drawOnFrameBuffer ([&] (juce::Graphics& g)
    {
        g.setColour (juce::Colour (rgb565ToArgb (colour)));
        g.fillRect (x, y, w, h);
    });
}

void LcdFrameBuffer::lcdDrawPixel (int x, int y)
{
    drawOnFrameBuffer ([&] (juce::Graphics& g)
    {
        // The colour is always opaque black, whatever the current text colour is.
        g.setColour (juce::Colour (0xff000000u));
        g.fillRect (x, y, 1, 1);
    });
}

void LcdFrameBuffer::lcdEraseSprite (const uint8_t* data, int x, int y)
{
    for (int row = 0; row < eraseSpriteHeight; ++row)
    {
        for (int column = 0; column < eraseSpriteWidth; ++column)
        {
            const auto* pixel = data + (row * eraseSpriteWidth + column) * 3;

            // Rows above the top edge are skipped. Each punched pixel opens its own Graphics
            // context through lcdDrawPixel.
            if (rgbToRgb565 (pixel[0], pixel[1], pixel[2]) == 0xFFFF && y + row >= 0)
                lcdDrawPixel (x + column, y + row);
        }
    }
}

std::time_t LcdFrameBuffer::lcdTime()
{
    return std::time (nullptr);
}
