#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <ctime>
#include <memory>

// The game's simulated 320 x 240 colour panel: one process-wide frame buffer
// and text state, drawn through primitives shaped like a small RGB565 LCD
// driver's. Every primitive draws straight into the frame buffer, clipped to
// it, and does nothing while no frame buffer exists. Message thread only.

namespace LcdFrameBuffer
{
    constexpr int lcdWidth = 320;
    constexpr int lcdHeight = 240;

    // The frame buffer (RGB, no alpha); null while no display exists.
    extern std::unique_ptr<juce::Image> lcdFrameBuffer;
    extern int lcdTextSize;
    extern juce::uint32 lcdTextColour;      // ARGB

    // A fresh, black frame buffer replaces the current one; the display
    // component makes it, and tests make one without any component.
    void lcdCreateFrameBuffer();
    void lcdDeleteFrameBuffer();

    juce::uint32 rgb565ToArgb (uint16_t colour) noexcept;
    uint16_t rgbToRgb565 (uint8_t r, uint8_t g, uint8_t b) noexcept;

    void lcdSetTextSize (int size);
    void lcdSetTextColor (uint16_t colour);
    void lcdDrawText (const char* text, uint16_t x, uint16_t y);

    // A bitmap is 3 bytes per pixel (red, green, blue), rows top to bottom, no
    // header; every pixel is drawn opaque, black ones too.
    void lcdDrawBitmap (const uint8_t* data, int x, int y, int w, int h);
    void lcdFillRect (int x, int y, int w, int h, uint16_t colour);
    void lcdDrawPixel (int x, int y);

    // Punches the white pixels of a 12 x 10 mask into the frame buffer as black.
    void lcdEraseSprite (const uint8_t* data, int x, int y);

    std::time_t lcdTime();
}
