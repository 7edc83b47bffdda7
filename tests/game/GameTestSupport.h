/*
 * Helpers for the game tests that read the shared LcdFrameBuffer::lcdFrameBuffer image pixel by
 * pixel and compare it with expected colours. framePixel is the one read path that every area
 * check goes through. Because of that, all of them need the frame buffer to exist, from
 * lcdCreateFrameBuffer or an open game window, before they are called. saveFrameBuffer writes an
 * enlarged copy through GuiTestSupport so the frame can be looked at.
 */
#pragma once

#include "LcdFrameBuffer.h"
#include "../support/GuiTestSupport.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace GameTestSupport
{
    // A colour compared channel by channel with alpha ignored; the channels are int so one can be
    // built both from bitmap bytes and from juce::Colour getters.
    struct Rgb
    {
        int r, g, b;
        bool operator== (const Rgb& other) const { return r == other.r && g == other.g && b == other.b; }
    };

    inline Rgb framePixel (int x, int y)
    {
        // Dereferences the frame buffer pointer with no null check, so a frame buffer must exist
        // before any helper here runs.
        auto colour = LcdFrameBuffer::lcdFrameBuffer->getPixelAt (x, y);
        return { colour.getRed(), colour.getGreen(), colour.getBlue() };
    }

    constexpr Rgb black { 0, 0, 0 };
    constexpr Rgb nearWhite { 248, 252, 248 };      // RGB565 0xFFFF on the panel
    constexpr Rgb red { 248, 0, 0 };                 // RGB565 0xF800

    // Scans rows y to y + h - 1 and columns x to x + w - 1, stopping at the first pixel that is
    // not black; a zero or negative size gives true.
    inline bool isAreaBlack (int x, int y, int w, int h)
    {
        for (int row = y; row < y + h; ++row)
            for (int column = x; column < x + w; ++column)
                if (! (framePixel (column, row) == black))
                    return false;

        return true;
    }

    // Whether the frame buffer holds exactly these bitmap pixels at (x, y).
    inline bool showsBitmap (const uint8_t* data, int x, int y, int w, int h)
    {
        for (int row = 0; row < h; ++row)
            for (int column = 0; column < w; ++column)
            {
                // The bitmap is packed RGB, three bytes per pixel, row after row with a stride of
                // w * 3; for example pixel (2, 1) of a 3-wide bitmap starts at byte (1 * 3 + 2) *
                // 3 = 15.
                const auto* p = data + (row * w + column) * 3;

                if (! (framePixel (x + column, y + row) == Rgb { p[0], p[1], p[2] }))
                    return false;
            }

        return true;
    }

    // Counts exact matches only, so blended edge pixels are left out; text needs countReddish
    // instead.
    inline int countPixels (int x, int y, int w, int h, Rgb colour)
    {
        int count = 0;

        for (int row = y; row < y + h; ++row)
            for (int column = x; column < x + w; ++column)
                if (framePixel (column, row) == colour)
                    ++count;

        return count;
    }

    // Red text on black comes out partly blended at its edges.
    inline int countReddish (int x, int y, int w, int h)
    {
        int count = 0;

        for (int row = y; row < y + h; ++row)
            for (int column = x; column < x + w; ++column)
            {
                auto pixel = framePixel (column, row);

                // Accepts any pixel that is mostly red: (200, 40, 40) counts, while (150, 0, 0)
                // and (200, 100, 0) do not.
                if (pixel.r > 160 && pixel.g < 90 && pixel.b < 90)
                    ++count;
            }

        return count;
    }

    // The frame buffer as a person sees it: twice the size, hard edges.
    inline void saveFrameBuffer (const juce::String& name)
    {
        // Doubles both dimensions; low resampling quality copies each panel pixel into a hard 2 x
        // 2 block instead of interpolating between neighbours.
        juce::Image scaled (juce::Image::RGB, LcdFrameBuffer::lcdWidth * 2, LcdFrameBuffer::lcdHeight * 2, false);
        juce::Graphics g (scaled);
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImage (*LcdFrameBuffer::lcdFrameBuffer, 0, 0, LcdFrameBuffer::lcdWidth * 2, LcdFrameBuffer::lcdHeight * 2, 0, 0, LcdFrameBuffer::lcdWidth, LcdFrameBuffer::lcdHeight);
        GuiTestSupport::saveScreenshot (scaled, name);
    }
}
