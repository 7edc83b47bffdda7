#pragma once

#include <cstdint>
#include <vector>

// A plain 24-bit RGB picture: the layout the game's display reads (red, green,
// blue per pixel, rows top to bottom, no header).
struct Rgb
{
    uint8_t r = 0, g = 0, b = 0;
};

class Canvas
{
public:
    Canvas (int widthIn, int heightIn);

    int getWidth() const noexcept   { return width; }
    int getHeight() const noexcept  { return height; }

    bool contains (int x, int y) const noexcept;
    Rgb get (int x, int y) const noexcept;
    void set (int x, int y, Rgb colour) noexcept;                   // clipped
    void blend (int x, int y, Rgb colour, float alpha) noexcept;    // clipped
    void fillRect (int x, int y, int w, int h, Rgb colour) noexcept;

    const std::vector<uint8_t>& getBytes() const noexcept { return bytes; }

private:
    int width, height;
    std::vector<uint8_t> bytes;
};

// A one-bit picture used as a stencil (text, sprites, glows).
class Mask
{
public:
    Mask (int widthIn, int heightIn);

    int getWidth() const noexcept   { return width; }
    int getHeight() const noexcept  { return height; }

    bool get (int x, int y) const noexcept;
    void set (int x, int y) noexcept;                               // clipped

    Mask shifted (int dx, int dy) const;
    Mask dilated (int radius) const;                                // square neighbourhood

private:
    int width, height;
    std::vector<uint8_t> bits;
};

Rgb mix (Rgb a, Rgb b, float t) noexcept;
