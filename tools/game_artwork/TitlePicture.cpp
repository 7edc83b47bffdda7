/*
 * Paints the 320 x 240 title picture onto a Canvas, layer by layer. renderTitlePicture calls the
 * painters in a fixed order, and later ones overwrite or blend over earlier ones: sky and stars,
 * the giant invader, the text, the score table, then the ground. Text and the invader are first
 * built as Masks, which are grown or shifted to make outlines, glows and shadows, and then
 * coloured pixel by pixel. All randomness comes from a generator with a fixed seed, so every run
 * gives the same bytes.
 */
#include "TitlePicture.h"

#include "PixelFont.h"
#include "Sprites.h"

#include <cmath>
#include <cstdint>

namespace
{
    constexpr int width = 320;
    constexpr int height = 240;

    // A small fixed generator, so the picture is the same on every run.
    struct Lcg
    {
        uint32_t next() noexcept
        {
            // Each call advances the state and returns it without its 8 lowest bits.
            state = state * 1664525u + 1013904223u;
            return state >> 8;
        }

        // Uses 16 bits of next(), so the result runs from 0 to 1 inclusive.
        float nextFloat() noexcept  { return (float) (next() & 0xffff) / 65535.0f; }

        uint32_t state = 0x417e9u;
    };

    void paintSky (Canvas& canvas)
    {
        const Rgb top { 3, 2, 12 }, bottom { 26, 10, 48 };

        for (int y = 0; y < height; ++y)
        {
            auto t = (float) y / (float) (height - 1);

            for (int x = 0; x < width; ++x)
            {
                // A slight vignette keeps the eye in the middle.
                auto dx = ((float) x - width * 0.5f) / (width * 0.5f);
                // The vertical gradient is eased by t * t so the sky stays dark longer. The edges
                // are then pulled towards the top colour by 0.35 * dx * dx: 35% at the far left
                // and right, none in the middle.
                canvas.set (x, y, mix (mix (top, bottom, t * t), top, 0.35f * dx * dx));
            }
        }

        // Stars draw from the generator in a fixed call order, so adding or removing a call moves
        // every later star.
        Lcg random;

        for (int i = 0; i < 130; ++i)
        {
            auto x = (int) (random.next() % width);
            // Rows stop 30 short of the bottom, which keeps stars above the ground line painted at
            // 212.
            auto y = (int) (random.next() % (height - 30));
            // Multiplying two uniform values favours dim stars, and brightness runs from 0.25 to
            // 1.
            auto brightness = 0.25f + 0.75f * random.nextFloat() * random.nextFloat();
            const Rgb tints[] { { 255, 255, 255 }, { 150, 200, 255 }, { 255, 210, 160 } };
            auto tint = tints[random.next() % 3];

            canvas.blend (x, y, tint, brightness);

            if (brightness > 0.85f)
            {
                // The brightest stars get a small cross of light.
                canvas.blend (x - 1, y, tint, 0.35f);
                canvas.blend (x + 1, y, tint, 0.35f);
                canvas.blend (x, y - 1, tint, 0.35f);
                canvas.blend (x, y + 1, tint, 0.35f);
            }
        }
    }

    // The big invader behind the title: one solid silhouette with a lit rim
    // and faint scan lines, so it reads as a shape under the lettering.
    void paintGiantInvader (Canvas& canvas)
    {
        auto& art = findSprite ("invader_b0.rgb");
        constexpr int cell = 20;
        const int artWidth = 11;    // the crab uses 11 of its 12 columns
        // 11 columns of 20 pixels make 220, so left = (320 - 220) / 2 = 50.
        const int left = (width - artWidth * cell) / 2;
        const int top = 30;

        Mask shape (width, height);

        for (int row = 0; row < art.getHeight(); ++row)
            for (int column = 0; column < artWidth; ++column)
                if (art.isLit (column, row))
                    for (int y = 0; y < cell; ++y)
                        for (int x = 0; x < cell; ++x)
                            shape.set (left + column * cell + x, top + row * cell + y);

        // Grown by 3 pixels; only the ring outside the shape is used, as a glow.
        auto glow = shape.dilated (3);
        auto inner = Mask (width, height);

        // A shape pixel is inner when the pixels 2 away in all four directions are also in the
        // shape. The remaining shape pixels form a rim about 2 pixels wide, which gets the lighter
        // colour.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (shape.get (x, y) && shape.get (x - 2, y) && shape.get (x + 2, y)
                      && shape.get (x, y - 2) && shape.get (x, y + 2))
                    inner.set (x, y);

        for (int y = 0; y < height; ++y)
        {
            // t runs from 0 to 1 over the 160 rows of the art; rows above or below give t outside
            // that range, which mix clamps.
            auto t = (float) (y - top) / (float) (art.getHeight() * cell);
            auto face = mix (Rgb { 62, 30, 120 }, Rgb { 34, 14, 72 }, t);

            // Darkening odd rows by 18% gives the scan lines.
            if (y % 2 != 0)
                face = mix (face, Rgb { 0, 0, 0 }, 0.18f);

            for (int x = 0; x < width; ++x)
            {
                if (glow.get (x, y) && ! shape.get (x, y))
                    canvas.blend (x, y, { 110, 60, 200 }, 0.18f);
                else if (inner.get (x, y))
                    canvas.set (x, y, face);
                else if (shape.get (x, y))
                    canvas.set (x, y, mix (face, Rgb { 170, 120, 255 }, 0.55f));
            }
        }
    }

    // Arcade lettering: a hot gradient face, a dark outline and a drop shadow.
    void paintTitleText (Canvas& canvas, const std::string& text, int y, int scale,
                         Rgb topColour, Rgb middleColour, Rgb bottomColour)
    {
        Mask face (width, height);
        // Centred; text wider than the canvas gets a negative x and is clipped on both sides.
        auto x = (width - PixelFont::getTextWidth (text, scale)) / 2;
        PixelFont::addText (face, text, x, y, scale);

        // Outline width grows with scale: 2 pixels at scale 6 and 1 at scale 4. The shadow is the
        // outline moved down and right by scale / 2 + 1, which is 4 pixels at scale 6.
        auto outline = face.dilated (std::max (1, scale / 3));
        auto shadow = outline.shifted (scale / 2 + 1, scale / 2 + 1);
        auto textHeight = PixelFont::glyphHeight * scale;

        for (int py = 0; py < height; ++py)
        {
            for (int px = 0; px < width; ++px)
            {
                // The order within each pixel matters: shadow only where there is no outline, then
                // the outline, then the face drawn over it.
                if (shadow.get (px, py) && ! outline.get (px, py))
                    canvas.blend (px, py, { 120, 10, 80 }, 0.85f);

                if (outline.get (px, py))
                    canvas.set (px, py, { 22, 4, 20 });

                if (face.get (px, py))
                {
                    // t goes from 0 at the top row of the text to 1 at its bottom row. The first
                    // half blends the top colour to the middle one, the second half the middle to
                    // the bottom.
                    auto t = (float) (py - y) / (float) (textHeight - 1);
                    auto colour = t < 0.5f ? mix (topColour, middleColour, t * 2.0f)
                                           : mix (middleColour, bottomColour, t * 2.0f - 1.0f);

                    // The top row of every cell catches the light.
                    if ((py - y) % scale == 0)
                        colour = mix (colour, Rgb { 255, 255, 255 }, 0.35f);

                    canvas.set (px, py, colour);
                }
            }
        }
    }

    // Sets every mask pixel to one flat colour, with no outline or shadow.
    void paintPlainText (Canvas& canvas, const std::string& text, int x, int y, int scale, Rgb colour)
    {
        Mask mask (width, height);
        PixelFont::addText (mask, text, x, y, scale);

        for (int py = 0; py < height; ++py)
            for (int px = 0; px < width; ++px)
                if (mask.get (px, py))
                    canvas.set (px, py, colour);
    }

    void paintCentredText (Canvas& canvas, const std::string& text, int y, int scale, Rgb colour)
    {
        paintPlainText (canvas, text, (width - PixelFont::getTextWidth (text, scale)) / 2, y, scale, colour);
    }

    // Only lit cells are painted, each as a scale x scale block; unlit cells leave what is
    // underneath.
    void paintSprite (Canvas& canvas, const SpriteArt& art, int x, int y, int scale, Rgb colour)
    {
        for (int row = 0; row < art.getHeight(); ++row)
            for (int column = 0; column < art.getWidth(); ++column)
                if (art.isLit (column, row))
                    canvas.fillRect (x + column * scale, y + row * scale, scale, scale, colour);
    }

    // Which invader is worth what, as on the cabinets.
    void paintScoreTable (Canvas& canvas, int y)
    {
        struct Entry
        {
            const char* sprite;
            const char* points;
            Rgb colour;
        };

        const Entry entries[] { { "ufo.rgb",        "100", { 255, 70, 70 } },
                                { "invader_a0.rgb", "30",  { 255, 110, 230 } },
                                { "invader_b0.rgb", "20",  { 90, 230, 255 } },
                                { "invader_c0.rgb", "10",  { 120, 255, 120 } } };

        constexpr int scale = 2, gap = 6, spacing = 18;
        int total = 0;

        // Each entry's width is its sprite, gap, points text and spacing; the last entry's spacing
        // is taken off before centring.
        for (auto& entry : entries)
            total += findSprite (entry.sprite).getWidth() * scale + gap
                   + PixelFont::getTextWidth (entry.points, 2) + spacing;

        auto x = (width - (total - spacing)) / 2;

        for (auto& entry : entries)
        {
            auto& art = findSprite (entry.sprite);
            paintSprite (canvas, art, x, y, scale, entry.colour);
            x += art.getWidth() * scale + gap;
            // One pixel lower than the sprite, so the 14-pixel-high digits sit inside the
            // 16-pixel-high sprite rows.
            paintPlainText (canvas, entry.points, x, y + 1, 2, { 235, 235, 240 });
            x += PixelFont::getTextWidth (entry.points, 2) + spacing;
        }
    }

    // The cannon on its ground line, firing up at the title.
    void paintGround (Canvas& canvas, int y)
    {
        for (int x = 0; x < width; ++x)
        {
            // edge is 0 at the centre and 1 at either side; squaring it keeps the line bright
            // across the middle before it fades.
            auto edge = std::abs ((float) x - width * 0.5f) / (width * 0.5f);
            canvas.set (x, y, mix (Rgb { 80, 255, 120 }, Rgb { 10, 40, 20 }, edge * edge));
        }

        auto& cannon = findSprite ("player.rgb");
        // The cannon is drawn at scale 2, so it stands its full doubled height above the line.
        const int cannonX = 36, cannonY = y - cannon.getHeight() * 2;
        paintSprite (canvas, cannon, cannonX, cannonY, 2, { 80, 255, 120 });

        auto shotX = cannonX + 12;
        // Five 2 x 8 dashes, 16 pixels apart, rise from above the cannon. Each is 20% further
        // towards the sky's bottom colour, so the highest is the faintest.
        for (int i = 0; i < 5; ++i)
            canvas.fillRect (shotX, cannonY - 14 - i * 16, 2, 8, mix (Rgb { 255, 255, 255 }, Rgb { 26, 10, 48 }, (float) i * 0.2f));

        auto& shield = findSprite ("shield.rgb");
        // Shields are drawn unscaled, 2 pixels above the line.
        for (auto shieldX : { 110, 190, 262 })
            paintSprite (canvas, shield, shieldX, y - shield.getHeight() - 2, 1, { 60, 200, 90 });
    }
}

Canvas renderTitlePicture()
{
    Canvas canvas (width, height);

    // Painters run bottom layer first. The lettering over the invader relies on its outline and
    // face overwriting the pixels beneath.
    paintSky (canvas);
    paintGiantInvader (canvas);
    paintCentredText (canvas, "VARDELO PRESENTS", 10, 1, { 120, 220, 255 });
    paintTitleText (canvas, "TAPE", 28, 6, { 255, 250, 170 }, { 255, 180, 30 }, { 255, 60, 30 });
    paintTitleText (canvas, "INVADERS", 80, 4, { 255, 250, 170 }, { 255, 180, 30 }, { 255, 60, 30 });
    paintScoreTable (canvas, 122);
    paintCentredText (canvas, "PRESS SPACE", 152, 2, { 255, 255, 255 });
    paintCentredText (canvas, "ARROWS MOVE - SPACE FIRES", 174, 1, { 170, 175, 200 });
    paintGround (canvas, 212);
    paintCentredText (canvas, "(C) VARDELO - ZK-417 EX9 TAPE ECHO", 224, 1, { 140, 155, 200 });

    return canvas;
}
