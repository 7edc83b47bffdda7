/*
 * Paints the VU meter's parts: the printed face lit and unlit, the needle positions, the glass
 * overlay, and the peak LED lit and unlit. Every pointer angle comes from geometry::needleAngle
 * about the shared meterPivot, and the scale marks are placed through vuProportion, so the printed
 * decibel marks line up with the needle frames. paintMeterFace can draw on the panel at any
 * origin, and it also feeds paintMeterStrip. The needle and glass strips carry alpha so they can
 * lie on top of the face.
 */
#include "MeterArtwork.h"
#include "ArtworkCommon.h"
#include "FaceGeometry.h"

namespace artwork
{
    namespace
    {
        // The size of the meter window in pixels. Each frame of every meter strip painted here has
        // this size.
        constexpr int meterWidth = 121;
        constexpr int meterHeight = 61;
        // The radius of the scale arc about the pivot. The pivot sits 19 pixels below the window,
        // so only the top of the arc falls inside it.
        constexpr float scaleRadius = 54.0f;
        // Shared by the lit glow and the unlit LED, so the two domes are the same size.
        constexpr float ledRadius = 6.2f;

        const juce::Colour ink { 0xff1c1712 };
        const juce::Colour redInk { 0xffc0281a };

        // Angles follow JUCE's arc convention, clockwise from straight up, which matches
        // geometry's needle angles.
        void drawArc (juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to, float thickness)
        {
            juce::Path arc;
            arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
            g.strokePath (arc, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
        }

        void drawScale (juce::Graphics& g, juce::Point<float> pivot, float dim)
        {
            using namespace geometry;
            const auto inkColour = ink.withMultipliedAlpha (dim);
            const auto redColour = redInk.withMultipliedAlpha (dim);
            // vuProportion(0) is about 0.708 (1 / 10^0.15), so 0 VU sits at about -47 + 94 * 0.708
            // = 19.6 degrees.
            const auto zeroAngle = needleAngle (vuProportion (0.0f));

            g.setColour (inkColour);
            // A thin ink arc runs from rest up to 0 VU. A thicker red band, 1.5 further out, runs
            // from 0 VU to full scale, which is +3 VU at +47 degrees.
            drawArc (g, pivot, scaleRadius, needleStartAngle, zeroAngle, 1.0f);
            g.setColour (redColour);
            drawArc (g, pivot, scaleRadius + 1.5f, zeroAngle, needleStartAngle + needleSweep, 3.5f);

            const float marks[] = { -20.0f, -10.0f, -7.0f, -5.0f, -3.0f, -2.0f, -1.0f, 0.0f, 1.0f, 2.0f, 3.0f };

            for (auto db : marks)
            {
                // -20 dB maps to about 0.071 of the travel, about -40.3 degrees. Because the
                // travel follows amplitude, the marks bunch toward the top of the scale.
                const auto angle = needleAngle (vuProportion (db));
                const auto major = db == -20.0f || db == -10.0f || db == -5.0f || db == -3.0f || db == 0.0f || db == 3.0f;
                // Only positive values are red; 0 itself stays in ink.
                g.setColour (db > 0.0f ? redColour : inkColour);
                g.drawLine ({ pointOnCircle (pivot, scaleRadius - 1.0f, angle),
                              pointOnCircle (pivot, scaleRadius + (major ? 6.0f : 4.0f), angle) },
                            major ? 1.2f : 0.9f);
            }

            // Small percentage ticks under the arc, like the modulation scale of a real meter.
            g.setColour (inkColour.withMultipliedAlpha (0.7f));

            for (int percent = 0; percent <= 100; percent += 20)
            {
                // Percent of the 0 VU amplitude, so 100 percent falls on the 0 VU mark and 0
                // percent on the rest position.
                const auto angle = needleAngle ((float) percent / 100.0f * vuProportion (0.0f));
                g.drawLine ({ pointOnCircle (pivot, scaleRadius - 4.5f, angle),
                              pointOnCircle (pivot, scaleRadius - 1.0f, angle) }, 0.8f);
            }

            // Two entries read "3": -3 in ink and +3 in red.
            const std::pair<float, const char*> numbers[] = {
                { -20.0f, "20" }, { -10.0f, "10" }, { -5.0f, "5" }, { -3.0f, "3" }, { 0.0f, "0" }, { 3.0f, "3" },
            };

            g.setFont (sansFont (8.0f, true));

            for (const auto& [db, text] : numbers)
            {
                // The numbers sit 11 pixels beyond the arc, outside the tops of the ticks.
                const auto at = pointOnCircle (pivot, scaleRadius + 11.0f, needleAngle (vuProportion (db)));
                g.setColour (db > 0.0f ? redColour : inkColour);
                g.drawText (text, juce::Rectangle<float> (20.0f, 10.0f).withCentre (at), juce::Justification::centred, false);
            }

            g.setColour (inkColour);
            g.setFont (sansFont (11.0f, true).withExtraKerningFactor (0.05f));
            g.drawText ("VU", juce::Rectangle<float> (40.0f, 12.0f).withCentre ({ pivot.x, pivot.y - 39.0f }),
                        juce::Justification::centred, false);
        }
    }

    void paintMeterFace (juce::Graphics& g, juce::Point<int> origin, bool lit)
    {
        // Saving the state undoes the origin and the clip when the function returns, so callers
        // can draw the face onto the panel at any origin.
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (origin);
        // Clips to the window, so the shading and the parts of the arc that reach past it never
        // spill onto the surroundings.
        g.reduceClipRegion (0, 0, meterWidth, meterHeight);

        const auto area = juce::Rectangle<float> (0.0f, 0.0f, (float) meterWidth, (float) meterHeight);
        const auto pivot = geometry::meterPivot;

        if (lit)
        {
            // A radial gradient centred at the pivot's x and at y = 30. It reaches its outer
            // colour at the distance from there to (0, -10).
            juce::ColourGradient glow (juce::Colour (0xfffff1c4), pivot.x, 30.0f,
                                       juce::Colour (0xffd99a45), 0.0f, -10.0f, true);
            glow.addColour (0.55, juce::Colour (0xfff6d58f));
            g.setGradientFill (glow);
        }
        else
        {
            juce::ColourGradient dull (juce::Colour (0xff8c8576), pivot.x, 30.0f,
                                       juce::Colour (0xff5a554b), 0.0f, -10.0f, true);
            g.setGradientFill (dull);
        }

        g.fillRect (area);
        // Unlit, the printing is drawn at 80 percent alpha.
        drawScale (g, pivot, lit ? 1.0f : 0.8f);

        // The lamp sits behind the lower edge: a little brighter there.
        if (lit)
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0x00ffffff), pivot.x, 20.0f,
                                                     juce::Colour (0x30fff3d0), pivot.x, (float) meterHeight, false));
            g.fillRect (area);
        }
    }

    // Two opaque frames: unlit first, lit second.
    juce::Image paintMeterStrip()
    {
        std::vector<juce::Image> frames;

        for (auto lit : { false, true })
        {
            auto frame = makeImage (meterWidth, meterHeight, false);
            juce::Graphics g (frame);
            paintMeterFace (g, {}, lit);
            frames.push_back (frame);
        }

        return stackFrames (frames, false);
    }

    juce::Image paintNeedleStrip()
    {
        std::vector<juce::Image> frames;

        for (int i = 0; i < geometry::needleFrames; ++i)
        {
            auto frame = makeImage (meterWidth, meterHeight, true);
            juce::Graphics g (frame);
            // Frame i points at proportion i / 96. Frame 0 is at rest (-47 degrees) and frame 96
            // at full scale (+47).
            const auto angle = geometry::needleAngle ((float) i / (float) (geometry::needleFrames - 1));
            const auto pivot = geometry::meterPivot;
            // The needle runs from 14 to 63 pixels out from the pivot. With the pivot 80 down, its
            // inner end always lies below the 61 pixel window, so only the outer part is seen.
            const juce::Line<float> needle (pointOnCircle (pivot, 14.0f, angle), pointOnCircle (pivot, 63.0f, angle));

            g.setColour (juce::Colours::black.withAlpha (0.22f));
            // A soft shadow, offset 1.2 right and 1.6 down, is drawn first, under the needle.
            g.drawLine (needle.getStartX() + 1.2f, needle.getStartY() + 1.6f,
                        needle.getEndX() + 1.2f, needle.getEndY() + 1.6f, 1.6f);

            g.setColour (juce::Colour (0xff15110d));
            g.drawLine (needle, 1.3f);
            g.setColour (juce::Colour (0xffb0241a));
            // A red tip covers the outer 11 pixels.
            g.drawLine ({ pointOnCircle (pivot, 52.0f, angle), pointOnCircle (pivot, 63.0f, angle) }, 1.3f);
            frames.push_back (frame);
        }

        return stackFrames (frames, true);
    }

    juce::Image paintGlassStrip()
    {
        // Frame 0 is left fully transparent and frame 1 holds the glass, so the overlay can be
        // shown or hidden by choosing the frame alone.
        auto empty = makeImage (meterWidth, meterHeight, true);
        auto glass = makeImage (meterWidth, meterHeight, true);
        juce::Graphics g (glass);
        const auto area = juce::Rectangle<float> (0.0f, 0.0f, (float) meterWidth, (float) meterHeight);

        // Shade cast by the bezel onto the recessed face.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x70000000), 0.0f, 0.0f,
                                                 juce::Colour (0x00000000), 0.0f, 9.0f, false));
        g.fillRect (area);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x50000000), 0.0f, 0.0f,
                                                 juce::Colour (0x00000000), 7.0f, 0.0f, false));
        g.fillRect (area);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x50000000), area.getRight(), 0.0f,
                                                 juce::Colour (0x00000000), area.getRight() - 7.0f, 0.0f, false));
        g.fillRect (area);

        // Cover over the needle's pivot.
        const auto pivot = geometry::meterPivot;
        juce::Path cover;
        // The upper half of a 15 by 9 ellipse centred 1 pixel below the window's bottom, swept
        // from -90 through 0 to +90 degrees, so its top reaches y = 53. Closing the path joins the
        // two ends along the bottom.
        cover.addCentredArc (pivot.x, (float) meterHeight + 1.0f, 15.0f, 9.0f, 0.0f,
                             -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi, true);
        cover.closeSubPath();
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        // A darker copy moved up 1.5 pixels is filled first and shows as a thin shadow above the
        // cover.
        g.fillPath (cover, juce::AffineTransform::translation (0.0f, -1.5f));
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3a3734), pivot.x, 48.0f,
                                                 juce::Colour (0xff0e0d0c), pivot.x, (float) meterHeight, false));
        g.fillPath (cover);

        // Reflection on the glass.
        juce::Path sheen;
        // A wedge from the top-left corner, 78 wide along the top and 34 down the left edge,
        // curved along its lower side.
        sheen.startNewSubPath (0.0f, 0.0f);
        sheen.lineTo (78.0f, 0.0f);
        sheen.quadraticTo (40.0f, 18.0f, 0.0f, 34.0f);
        sheen.closeSubPath();
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x2effffff), 0.0f, 0.0f,
                                                 juce::Colour (0x00ffffff), 40.0f, 26.0f, false));
        g.fillPath (sheen);

        g.setColour (juce::Colour (0xff0b0a09));
        // A 1.5 pixel dark border around the window.
        g.drawRect (area, 1.5f);

        return stackFrames ({ empty, glass }, true);
    }

    juce::Image paintLedGlow()
    {
        const auto& led = geometry::control ("peak-level LED");
        // The glow takes the size of the LED control's frame, so it fits the strip slot the
        // composer draws it into.
        auto image = makeImage (led.frameWidth, led.frameHeight, true);
        juce::Graphics g (image);
        const auto centre = image.getBounds().toFloat().getCentre();

        // A radial glow from the centre out to 42 pixels. This matches the 84 pixel ellipse, so
        // the glow fades to nothing at its edge. A frame smaller than that clips it.
        juce::ColourGradient glow (juce::Colour (0xb0ff5a28), centre.x, centre.y,
                                   juce::Colour (0x00ff3a10), centre.x + 42.0f, centre.y, true);
        glow.addColour (0.12, juce::Colour (0x90ff5024));
        glow.addColour (0.35, juce::Colour (0x38ff4418));
        glow.addColour (0.65, juce::Colour (0x10ff3a10));
        g.setGradientFill (glow);
        g.fillEllipse (juce::Rectangle<float> (84.0f, 84.0f).withCentre (centre));

        const auto dome = juce::Rectangle<float> (ledRadius * 2.0f, ledRadius * 2.0f).withCentre (centre);
        // The lit dome is brightest at a point above and left of the centre and turns deeper red
        // toward the lower right.
        juce::ColourGradient lit (juce::Colour (0xfffff0d8), centre.x - 1.5f, centre.y - 1.5f,
                                  juce::Colour (0xffc41c0c), centre.x + ledRadius, centre.y + ledRadius, true);
        lit.addColour (0.35, juce::Colour (0xffff5a30));
        g.setGradientFill (lit);
        g.fillEllipse (dome);

        g.setColour (juce::Colours::white.withAlpha (0.65f));
        g.fillEllipse (juce::Rectangle<float> (3.2f, 2.2f).withCentre ({ centre.x - 2.0f, centre.y - 2.8f }));
        return image;
    }

    void paintUnlitLed (juce::Graphics& g, juce::Point<float> centre)
    {
        // Drawn on the panel: a shadow 1.2 down, a 19 pixel chrome bezel, and a dark well inset
        // 2.2. Then comes a dim dome with the same size and highlight position as the one in
        // paintLedGlow, so the lit picture covers it when both share a centre.
        const auto bezel = juce::Rectangle<float> (19.0f, 19.0f).withCentre (centre);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillEllipse (bezel.translated (0.0f, 1.2f).expanded (0.8f));
        g.setGradientFill (juce::ColourGradient (colours::chromeLight, bezel.getX(), bezel.getY(),
                                                 colours::chromeDark, bezel.getRight(), bezel.getBottom(), false));
        g.fillEllipse (bezel);
        g.setColour (juce::Colour (0xff141210));
        g.fillEllipse (bezel.reduced (2.2f));

        const auto dome = juce::Rectangle<float> (ledRadius * 2.0f, ledRadius * 2.0f).withCentre (centre);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff7a1a10), centre.x - 1.5f, centre.y - 1.5f,
                                                 juce::Colour (0xff2a0604), centre.x + ledRadius, centre.y + ledRadius, true));
        g.fillEllipse (dome);
        g.setColour (juce::Colours::white.withAlpha (0.35f));
        g.fillEllipse (juce::Rectangle<float> (3.0f, 2.0f).withCentre ({ centre.x - 2.0f, centre.y - 2.8f }));
    }
}
