/*
 * Implements the RGB canvas and the one-bit mask as flat row-major arrays, with three bytes per
 * canvas pixel and one byte per mask cell. Reads outside either picture return black or false, and
 * writes outside are dropped. Callers can therefore draw shapes that run partly off the edge
 * without checking.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>

Canvas::Canvas (int widthIn, int heightIn)
    : width (widthIn), height (heightIn), bytes ((size_t) (widthIn * heightIn * 3), 0)
{
}

bool Canvas::contains (int x, int y) const noexcept
{
    return x >= 0 && y >= 0 && x < width && y < height;
}

Rgb Canvas::get (int x, int y) const noexcept
{
    if (! contains (x, y))
        return {};

    // For example, pixel (2, 1) on a 320-wide canvas starts at byte (1 * 320 + 2) * 3 = 966.
    auto* p = bytes.data() + (y * width + x) * 3;
    return { p[0], p[1], p[2] };
}

void Canvas::set (int x, int y, Rgb colour) noexcept
{
    if (! contains (x, y))
        return;

    auto* p = bytes.data() + (y * width + x) * 3;
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
}

void Canvas::blend (int x, int y, Rgb colour, float alpha) noexcept
{
    // Moves the existing pixel towards colour by alpha: 0 leaves it unchanged and 1 replaces it.
    if (contains (x, y))
        set (x, y, mix (get (x, y), colour, alpha));
}

void Canvas::fillRect (int x, int y, int w, int h, Rgb colour) noexcept
{
    for (int row = y; row < y + h; ++row)
        for (int column = x; column < x + w; ++column)
            set (column, row, colour);
}

Mask::Mask (int widthIn, int heightIn)
    : width (widthIn), height (heightIn), bits ((size_t) (widthIn * heightIn), 0)
{
}

bool Mask::get (int x, int y) const noexcept
{
    return x >= 0 && y >= 0 && x < width && y < height && bits[(size_t) (y * width + x)] != 0;
}

void Mask::set (int x, int y) noexcept
{
    if (x >= 0 && y >= 0 && x < width && y < height)
        bits[(size_t) (y * width + x)] = 1;
}

// Cells that land outside the mask after the move are lost.
Mask Mask::shifted (int dx, int dy) const
{
    Mask result (width, height);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (get (x, y))
                result.set (x + dx, y + dy);

    return result;
}

// Each set cell sets the (2 * radius + 1) square around it. Radius 0 gives a copy, and the cost
// grows with the area of that square.
Mask Mask::dilated (int radius) const
{
    Mask result (width, height);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (get (x, y))
                for (int dy = -radius; dy <= radius; ++dy)
                    for (int dx = -radius; dx <= radius; ++dx)
                        result.set (x + dx, y + dy);

    return result;
}

Rgb mix (Rgb a, Rgb b, float t) noexcept
{
    // t is clamped, so callers may pass positions outside 0..1, such as those from gradients that
    // overrun.
    t = std::clamp (t, 0.0f, 1.0f);
    auto channel = [t] (uint8_t from, uint8_t to)
    {
        // Rounds to nearest: mixing 0 and 255 at 0.5 gives 127.5, which becomes 128.
        return (uint8_t) std::lround ((float) from + ((float) to - (float) from) * t);
    };

    return { channel (a.r, b.r), channel (a.g, b.g), channel (a.b, b.b) };
}
