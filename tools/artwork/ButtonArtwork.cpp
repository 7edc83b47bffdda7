/*
 * Paints the two-frame strips for the top bar's push buttons, and the recessed well they sit in.
 * symbolPath builds each button's icon as a path around a centre point. paintCap draws the cap,
 * raised or pressed, and fills that icon on it. paintButtonStrip runs paintCap once up and once
 * down, each time on a copy of the background under the control, and stacks the two frames with
 * the raised one first. paintButtonWell stands apart and is drawn on the panel itself.
 */
#include "ButtonArtwork.h"
#include "ArtworkCommon.h"
#include "FaceGeometry.h"

namespace artwork
{
    namespace
    {
        // Builds the icon in panel pixels around c, so the caller only has to fill it. Every value
        // of ButtonSymbol has a case, and each shape stays within about 10 pixels of c.
        juce::Path symbolPath (ButtonSymbol symbol, juce::Point<float> c)
        {
            juce::Path p;

            switch (symbol)
            {
                case ButtonSymbol::write:
                {
                    // Arrow down into a tray: store the program.
                    p.addArrow ({ c.x, c.y - 9.0f, c.x, c.y + 3.0f }, 2.6f, 8.0f, 5.5f);
                    // The tray is an open, three-sided outline. p is filled rather than stroked,
                    // so the tray is first turned into a stroked outline with square caps and then
                    // added to p.
                    juce::Path tray;
                    tray.startNewSubPath (c.x - 8.0f, c.y + 1.0f);
                    tray.lineTo (c.x - 8.0f, c.y + 7.0f);
                    tray.lineTo (c.x + 8.0f, c.y + 7.0f);
                    tray.lineTo (c.x + 8.0f, c.y + 1.0f);
                    juce::Path stroked;
                    juce::PathStrokeType (2.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::square)
                        .createStrokedPath (stroked, tray);
                    p.addPath (stroked);
                    break;
                }

                case ButtonSymbol::file:
                {
                    // A folder outline. The tab runs from x-9 to x-3.5 along the top and then
                    // slopes 2 pixels down. The body spans 18 by 11.
                    p.startNewSubPath (c.x - 9.0f, c.y - 6.0f);
                    p.lineTo (c.x - 3.5f, c.y - 6.0f);
                    p.lineTo (c.x - 1.5f, c.y - 4.0f);
                    p.lineTo (c.x + 9.0f, c.y - 4.0f);
                    p.lineTo (c.x + 9.0f, c.y + 7.0f);
                    p.lineTo (c.x - 9.0f, c.y + 7.0f);
                    p.closeSubPath();
                    break;
                }

                case ButtonSymbol::previous:
                    // The triangle points left with its tip at x-7. The 2.2 wide bar, from x-9.5
                    // to x-7.3, sits just beyond the tip.
                    p.addTriangle (c.x - 7.0f, c.y, c.x + 5.0f, c.y - 7.0f, c.x + 5.0f, c.y + 7.0f);
                    p.addRectangle (c.x - 9.5f, c.y - 7.0f, 2.2f, 14.0f);
                    break;

                case ButtonSymbol::next:
                    // Mirror of previous: the tip is at x+7 and the bar runs from x+7.3 to x+9.5.
                    p.addTriangle (c.x + 7.0f, c.y, c.x - 5.0f, c.y - 7.0f, c.x - 5.0f, c.y + 7.0f);
                    p.addRectangle (c.x + 7.3f, c.y - 7.0f, 2.2f, 14.0f);
                    break;

                case ButtonSymbol::edit:
                {
                    // Three faders.
                    const float knobs[] = { 3.0f, -4.0f, 1.0f };

                    for (int i = 0; i < 3; ++i)
                    {
                        // i = 0, 1 and 2 place the faders at x-7, x and x+7. knobs[i] shifts each
                        // 6 by 4 handle away from the middle of its 16 tall slot.
                        const auto x = c.x + (float) (i - 1) * 7.0f;
                        p.addRectangle (x - 0.8f, c.y - 8.0f, 1.6f, 16.0f);
                        p.addRoundedRectangle (x - 3.0f, c.y + knobs[i] - 2.0f, 6.0f, 4.0f, 1.0f);
                    }

                    break;
                }

                case ButtonSymbol::settings:
                {
                    // A gear with eight teeth around a hole.
                    constexpr int teeth = 8;
                    // step is 45 degrees, in radians. Each pass draws one tooth as a valley point,
                    // an inner shoulder, two outer corners and the opposite shoulder, all placed
                    // as fractions of step.
                    const auto step = juce::MathConstants<float>::twoPi / (float) teeth;

                    for (int i = 0; i < teeth; ++i)
                    {
                        const auto a = (float) i * step;
                        const auto outer = [&] (float da) { return pointOnCircle (c, 9.5f, a + da); };
                        const auto inner = [&] (float da) { return pointOnCircle (c, 6.8f, a + da); };

                        // Only the first point starts the subpath. Later teeth carry on from the
                        // previous tooth's shoulder, and closeSubPath runs back to the first
                        // valley point.
                        if (i == 0)
                            p.startNewSubPath (inner (-0.5f * step));
                        else
                            p.lineTo (inner (-0.5f * step));

                        p.lineTo (inner (-0.22f * step));
                        p.lineTo (outer (-0.16f * step));
                        p.lineTo (outer (0.16f * step));
                        p.lineTo (inner (0.22f * step));
                    }

                    p.closeSubPath();
                    p.addEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre (c));
                    // Even-odd filling turns the 6 pixel circle into a hole through the gear. With
                    // non-zero winding it could be filled along with the gear if both outlines run
                    // the same way.
                    p.setUsingNonZeroWinding (false);
                    break;
                }

                case ButtonSymbol::help:
                {
                    juce::GlyphArrangement glyphs;
                    // Fits one line of "?" into a 20 by 22 box centred on c. The glyph outlines
                    // then become the path, so it can be filled and shadowed like the other icons.
                    glyphs.addFittedText (sansFont (21.0f, true), "?", c.x - 10.0f, c.y - 11.0f, 20.0f, 22.0f,
                                          juce::Justification::centred, 1);
                    glyphs.createPath (p);
                    break;
                }
            }

            return p;
        }

        void paintCap (juce::Graphics& g, juce::Rectangle<float> area, ButtonSymbol symbol, bool down)
        {
            // Insets the cap 3 at the sides, 3.5 at the top and 5.5 at the bottom, leaving room
            // below for the 2 pixel shift when pressed.
            auto cap = area.reduced (3.0f, 3.5f).withTrimmedBottom (2.0f);

            // Pressed, the cap moves 2 down, so its bottom inset becomes 3.5 and it stays inside
            // area.
            if (down)
                cap = cap.translated (0.0f, 2.0f);

            juce::Path capShape;
            capShape.addRoundedRectangle (cap, 4.0f);

            // Only the raised cap casts a shadow. Pressed in, it sits down in the well.
            if (! down)
                juce::DropShadow (juce::Colours::black.withAlpha (0.9f), 4, { 0, 2 }).drawForPath (g, capShape);

            g.setGradientFill (juce::ColourGradient (down ? juce::Colour (0xff302d2a) : juce::Colour (0xff55514c),
                                                     0.0f, cap.getY(),
                                                     down ? juce::Colour (0xff1c1a18) : juce::Colour (0xff2b2826),
                                                     0.0f, cap.getBottom(), false));
            g.fillPath (capShape);

            if (down)
            {
                // Pressed in: the rim of the well shades the top of the cap.
                g.setGradientFill (juce::ColourGradient (juce::Colour (0xb0000000), 0.0f, cap.getY(),
                                                         juce::Colour (0x00000000), 0.0f, cap.getY() + 7.0f, false));
                g.fillPath (capShape);
            }
            else
            {
                g.setColour (juce::Colours::white.withAlpha (0.22f));
                // A thin highlight 0.8 below the top edge and 3 in from each side, on the raised
                // cap only.
                g.drawLine (cap.getX() + 3.0f, cap.getY() + 0.8f, cap.getRight() - 3.0f, cap.getY() + 0.8f, 1.0f);
            }

            g.setColour (juce::Colours::black.withAlpha (0.85f));
            g.strokePath (capShape, juce::PathStrokeType (1.0f));

            // The icon is placed on the cap's centre, so it moves down with a pressed cap.
            const auto symbolShape = symbolPath (symbol, cap.getCentre());

            if (down)
            {
                // Pressed, the icon glows and is filled in amber. Raised, it is filled in the
                // plain silkscreen colour with no glow.
                juce::DropShadow (colours::amber.withAlpha (0.9f), 6, {}).drawForPath (g, symbolShape);
                g.setColour (colours::amber);
            }
            else
            {
                g.setColour (colours::silkscreen);
            }

            g.fillPath (symbolShape);
        }
    }

    juce::Image paintButtonStrip (const juce::Image& background, const EditorControl& control, ButtonSymbol symbol)
    {
        std::vector<juce::Image> frames;

        for (auto down : { false, true })
        {
            // Each frame starts as a copy of the background at the control's bounds. The strip
            // therefore needs no alpha, but it must be drawn at those same bounds to match the
            // panel. The loop order makes frame 0 up and frame 1 down.
            auto frame = copyArea (background, geometry::bounds (control), false);
            juce::Graphics g (frame);
            paintCap (g, frame.getBounds().toFloat(), symbol, down);
            frames.push_back (frame);
        }

        return stackFrames (frames, false);
    }

    void paintButtonWell (juce::Graphics& g, juce::Rectangle<int> buttons)
    {
        // Grows the row by 1 pixel on each side and trims 1 from the top and 2 from the bottom. A
        // faint rim is then drawn 0.8 outside that shape.
        const auto well = buttons.toFloat().expanded (1.0f, 0.0f).withTrimmedTop (1.0f).withTrimmedBottom (2.0f);
        g.setColour (juce::Colour (0xff080807));
        g.fillRoundedRectangle (well, 5.0f);
        g.setColour (juce::Colours::white.withAlpha (0.09f));
        g.drawRoundedRectangle (well.expanded (0.8f), 5.5f, 1.0f);
    }
}
