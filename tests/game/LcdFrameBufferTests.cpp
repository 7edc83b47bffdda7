/*
 * Tests for the LcdFrameBuffer drawing primitives. They check the colour conversions between
 * RGB565 and 24-bit colour, clipping of rectangles, bitmaps and pixels at the edges of the 320 x
 * 240 panel, sprite erasing by mask, and where text lands. The fixture creates the frame buffer
 * before each test and deletes it afterwards, so each fixture test starts from a fresh black
 * image. The colour tests use no frame buffer, and the last test checks that the primitives do
 * nothing once the frame buffer is gone.
 */
#include "GameTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace GameTestSupport;
using namespace LcdFrameBuffer;

namespace
{
    // Pairs lcdCreateFrameBuffer and lcdDeleteFrameBuffer around each test, so drawing from one
    // test never leaks into the next.
    struct LcdFrameBufferTest : ::testing::Test
    {
        void SetUp() override     { lcdCreateFrameBuffer(); }
        void TearDown() override  { lcdDeleteFrameBuffer(); }
    };

    // Builds a packed RGB bitmap of w * h pixels in one colour, in the three-bytes-per-pixel
    // layout that lcdDrawBitmap reads.
    std::vector<uint8_t> solidBitmap (int w, int h, uint8_t r, uint8_t g, uint8_t b)
    {
        std::vector<uint8_t> data;

        for (int i = 0; i < w * h; ++i)
            data.insert (data.end(), { r, g, b });

        return data;
    }
}

TEST (LcdColours, Rgb565ToArgbWidensEachChannelByShifting)
{
    // Each field is shifted into the top of its 8 bits with the low bits left zero, so full 5- and
    // 6-bit fields give f8 and fc; for example 0x8410 holds red 16, green 32 and blue 16, and each
    // widens to 0x80.
    const struct { uint16_t rgb565; juce::uint32 argb; } cases[] {
        { 0xFFFF, 0xfff8fcf8 },     // not pure white
        { 0xF800, 0xfff80000 },
        { 0x07E0, 0xff00fc00 },
        { 0x001F, 0xff0000f8 },
        { 0x0000, 0xff000000 },
        { 0x8410, 0xff808080 },
    };

    for (auto& c : cases)
        EXPECT_EQ (rgb565ToArgb (c.rgb565), c.argb) << std::hex << c.rgb565;
}

TEST (LcdColours, RgbToRgb565DropsLowBits)
{
    // Narrowing keeps the top 5, 6 and 5 bits: 248 and 252 keep every bit that matters, while 247
    // and 251 each lose one, which clears a single bit of the result.
    const struct { uint8_t r, g, b; uint16_t rgb565; } cases[] {
        { 255, 255, 255, 0xFFFF },
        { 248, 252, 248, 0xFFFF },
        { 247, 255, 255, 0xF7FF },
        { 255, 251, 255, 0xFFDF },
        { 255, 255, 247, 0xFFFE },
        { 255, 0, 0, 0xF800 },
        { 7, 3, 7, 0x0000 },
    };

    for (auto& c : cases)
        EXPECT_EQ (rgbToRgb565 (c.r, c.g, c.b), c.rgb565) << (int) c.r << "," << (int) c.g << "," << (int) c.b;
}

TEST_F (LcdFrameBufferTest, FrameBufferStartsBlackAtPanelSize)
{
    ASSERT_NE (lcdFrameBuffer, nullptr);
    EXPECT_EQ (lcdFrameBuffer->getWidth(), 320);
    EXPECT_EQ (lcdFrameBuffer->getHeight(), 240);
    EXPECT_EQ (lcdFrameBuffer->getFormat(), juce::Image::RGB);
    EXPECT_TRUE (isAreaBlack (0, 0, 320, 240));
}

TEST_F (LcdFrameBufferTest, FillRectPaintsTheWidenedColourExactly)
{
    lcdFillRect (10, 20, 4, 3, 0xFFFF);
    lcdFillRect (30, 20, 1, 1, 0xF800);

    EXPECT_EQ (countPixels (10, 20, 4, 3, nearWhite), 12);
    EXPECT_EQ (framePixel (30, 20), red);
    EXPECT_EQ (framePixel (9, 20), black);
    EXPECT_EQ (framePixel (14, 20), black);
    EXPECT_EQ (framePixel (10, 23), black);
    // Besides the 12 rectangle pixels, the single red pixel is the only other one that is not
    // black.
    EXPECT_EQ (countPixels (0, 0, 320, 240, black), 320 * 240 - 13);
}

TEST_F (LcdFrameBufferTest, DrawingIsClippedToTheFrameBuffer)
{
    // Each rectangle lies partly or wholly off the panel: the first keeps a 5 x 5 corner, the
    // second a 4 x 4 corner, and the last two keep nothing.
    lcdFillRect (-5, -5, 10, 10, 0xFFFF);
    lcdFillRect (316, 236, 10, 10, 0xFFFF);
    lcdFillRect (400, 10, 10, 10, 0xFFFF);
    lcdFillRect (10, -50, 10, 10, 0xFFFF);

    auto bitmap = solidBitmap (6, 6, 10, 20, 30);
    // A 6 x 6 bitmap at (317, -3) keeps only columns 317 to 319 and rows 0 to 2, which is 3 x 3 =
    // 9 pixels.
    lcdDrawBitmap (bitmap.data(), 317, -3, 6, 6);
    lcdDrawPixel (-1, 5);
    lcdDrawPixel (320, 5);

    EXPECT_EQ (countPixels (0, 0, 5, 5, nearWhite), 25);
    EXPECT_EQ (countPixels (316, 236, 4, 4, nearWhite), 16);
    EXPECT_EQ (countPixels (317, 0, 3, 3, Rgb { 10, 20, 30 }), 9);
    EXPECT_EQ (countPixels (0, 0, 320, 240, black), 320 * 240 - 25 - 16 - 9);
}

TEST_F (LcdFrameBufferTest, DrawBitmapKeepsEvery24BitColourAndDrawsBlackToo)
{
    lcdFillRect (0, 0, 320, 240, 0xF800);

    // Includes colours that would not survive an RGB565 cut (1, 2, 3 and 7, 251, 13) to show that
    // bitmaps keep full 24-bit colour, and a black pixel to show that black is drawn rather than
    // skipped.
    const std::vector<uint8_t> bitmap { 1, 2, 3,      200, 100, 50,   0, 0, 0,
                                        255, 255, 255, 7, 251, 13,    128, 0, 255 };
    lcdDrawBitmap (bitmap.data(), 40, 50, 3, 2);

    EXPECT_TRUE (showsBitmap (bitmap.data(), 40, 50, 3, 2));
    EXPECT_EQ (framePixel (42, 50), black);
    EXPECT_EQ (framePixel (39, 50), red);
    EXPECT_EQ (framePixel (43, 51), red);
}

TEST_F (LcdFrameBufferTest, DrawPixelSetsOpaqueBlack)
{
    lcdFillRect (0, 0, 320, 240, 0xFFFF);
    // lcdDrawPixel takes no colour argument and draws black.
    lcdDrawPixel (100, 100);

    EXPECT_EQ (framePixel (100, 100), black);
    EXPECT_EQ (countPixels (0, 0, 320, 240, black), 1);
}

TEST_F (LcdFrameBufferTest, EraseSpritePunchesOnlyNearWhiteMaskPixels)
{
    lcdFillRect (0, 0, 320, 240, 0xF800);

    // A 12 x 10 mask: column 0 pure white, 1 white after the RGB565 cut,
    // 2-4 just below white in one channel, the rest black.
    std::vector<uint8_t> mask (12 * 10 * 3, 0);
    auto setMask = [&] (int column, int row, uint8_t r, uint8_t g, uint8_t b)
    {
        auto* p = mask.data() + (row * 12 + column) * 3;
        p[0] = r; p[1] = g; p[2] = b;
    };

    for (int row = 0; row < 10; ++row)
    {
        setMask (0, row, 255, 255, 255);
        setMask (1, row, 248, 252, 248);
        setMask (2, row, 247, 255, 255);
        setMask (3, row, 255, 251, 255);
        setMask (4, row, 255, 255, 247);
    }

    lcdEraseSprite (mask.data(), 50, 60);

    // Only columns 0 and 1 erase. Each of columns 2 to 4 loses a bit in one channel after the
    // RGB565 cut, for example 247 becomes 240, so it falls below near-white and the red stays.
    EXPECT_EQ (countPixels (50, 60, 2, 10, black), 20);
    EXPECT_EQ (countPixels (52, 60, 10, 10, red), 100);
    EXPECT_EQ (countPixels (0, 0, 320, 240, black), 20);

    // Rows above the top edge are skipped; the rest land from row 0 down.
    lcdFillRect (0, 0, 320, 240, 0xF800);
    // At y = -4 the top four mask rows fall off the panel, leaving 6 rows x 2 erasing columns = 12
    // black pixels.
    lcdEraseSprite (mask.data(), 100, -4);

    EXPECT_EQ (countPixels (100, 0, 2, 6, black), 12);
    EXPECT_EQ (countPixels (0, 0, 320, 240, black), 12);
}

TEST_F (LcdFrameBufferTest, TextBaselineSitsTwoPixelsAboveTheFontHeight)
{
    // Capitals without descenders: their bottom stroke ends on the baseline,
    // which for size 24 at y 206 is row 228.
    lcdSetTextSize (24);
    lcdSetTextColor (0xFFFF);
    EXPECT_EQ (lcdTextColour, 0xfff8fcf8u);
    lcdDrawText ("EHLE", 10, 206);

    int top = lcdHeight, bottom = -1, brightest = 0;

    for (int y = 0; y < lcdHeight; ++y)
        for (int x = 0; x < lcdWidth; ++x)
        {
            auto pixel = framePixel (x, y);
            brightest = std::max (brightest, pixel.g);

            // Only pixels with green above 128 count toward the bounds, so faint antialiased edges
            // do not move top or bottom.
            if (pixel.g > 128)
            {
                top = std::min (top, y);
                bottom = std::max (bottom, y);
            }
        }

    EXPECT_EQ (bottom, 227);
    EXPECT_GT (top, 206);
    // A brightest green of 252 shows that the widened white reaches at least one pixel at full
    // strength.
    EXPECT_EQ (brightest, 252);
    EXPECT_TRUE (isAreaBlack (0, 229, 320, 11));
    EXPECT_TRUE (isAreaBlack (0, 0, 9, 240));
}

TEST_F (LcdFrameBufferTest, TextUsesTheTextColourAndSize)
{
    lcdSetTextSize (32);
    lcdSetTextColor (0xF800);
    lcdDrawText ("GAME OVER", 80, 16);
    EXPECT_GT (countPixels (80, 16, 240, 32, red), 100);

    // Without a size there is nothing to see, but nothing breaks either.
    lcdFillRect (0, 0, 320, 240, 0x0000);
    lcdSetTextSize (0);
    lcdDrawText ("x", 10, 10);
    // Allows at most three pixels that are not black after drawing at size 0.
    EXPECT_GT (countPixels (0, 0, 320, 240, black), 320 * 240 - 4);
}

TEST (LcdWithoutFrameBuffer, PrimitivesDoNothing)
{
    // Deleted explicitly because this test has no fixture, so no frame buffer exists whatever ran
    // before.
    lcdDeleteFrameBuffer();
    std::vector<uint8_t> bitmap (12 * 10 * 3, 255);

    lcdFillRect (0, 0, 10, 10, 0xFFFF);
    lcdDrawBitmap (bitmap.data(), 0, 0, 12, 10);
    lcdEraseSprite (bitmap.data(), 0, 0);
    lcdDrawPixel (1, 1);
    lcdSetTextSize (24);
    lcdDrawText ("Score: 0000", 130, 206);

    // Also shows that no primitive creates a frame buffer as a side effect.
    EXPECT_EQ (lcdFrameBuffer, nullptr);
}
