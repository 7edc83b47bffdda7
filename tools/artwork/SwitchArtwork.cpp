/*
 * Paints the toggle and mains switches as strips of frames, and prints their ON and OFF marks onto
 * the background. Each frame starts as a copy of the background under the control, with the switch
 * painted over it in coordinates local to the control's bounds. The frames are then stacked, off
 * state first and on state second. Mark positions are worked out from the same local shapes,
 * offset by the control's origin, so they stay lined up with the lever tips.
 */
#include "SwitchArtwork.h"
#include "ArtworkCommon.h"
#include "FaceGeometry.h"

namespace artwork
{
    namespace
    {
        // A switch's geometry in control-local pixels. The nut radius scales the washer, bushing,
        // lever and ball.
        struct ToggleShape
        {
            juce::Point<float> centre;
            float nutRadius;
            float leverLength;
        };

        // With centre y 32 and lever length 20, the tip is at y 12 when up and y 52 when down.
        ToggleShape smallToggle() { return { { 24.0f, 32.0f }, 9.5f, 20.0f }; }
        // With centre y 60 and lever length 33, the tips are at y 27 and y 93.
        ToggleShape mainsToggle() { return { { 94.0f, 60.0f }, 13.0f, 33.0f }; }
        // The jewel lamp sits 56 px left of the mains lever, on the same row.
        juce::Point<float> mainsLampCentre() { return { 38.0f, 60.0f }; }

        // A six-sided nut outline, turned by 30 degrees.
        juce::Path hexagon (juce::Point<float> centre, float radius)
        {
            juce::Path p;
            p.addPolygon (centre, 6, radius, juce::MathConstants<float>::pi / 6.0f);
            return p;
        }

        // Paints washer, nut and bushing, then the lever with its ball, each over the last.
        void paintBatToggle (juce::Graphics& g, const ToggleShape& shape, bool up)
        {
            const auto c = shape.centre;
            const auto r = shape.nutRadius;

            // Washer, hex nut and threaded bushing.
            const auto washer = juce::Rectangle<float> ((r + 3.0f) * 2.0f, (r + 3.0f) * 2.0f).withCentre (c);
            // The washer is 3 px wider in radius than the nut, so it shows as a rim around it.
            juce::Path washerShape;
            washerShape.addEllipse (washer);
            // The shadow is drawn before the fill, so only its offset spill shows.
            juce::DropShadow (juce::Colours::black.withAlpha (0.7f), 5, { 1, 3 }).drawForPath (g, washerShape);
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff8a8782), washer.getX(), washer.getY(),
                                                     juce::Colour (0xff2a2826), washer.getRight(), washer.getBottom(), false));
            g.fillEllipse (washer);

            const auto nut = hexagon (c, r);
            juce::ColourGradient nutFill (colours::chromeLight, c.x - r, c.y - r, colours::chromeDark, c.x + r, c.y + r, false);
            nutFill.addColour (0.5, colours::chromeMid);
            g.setGradientFill (nutFill);
            g.fillPath (nut);
            g.setColour (juce::Colours::black.withAlpha (0.6f));
            g.strokePath (nut, juce::PathStrokeType (0.8f));

            // The bushing is 1.2 × r across. For the small toggle that is 11.4 px inside a 9.5 px
            // radius nut.
            const auto bushing = juce::Rectangle<float> (r * 1.2f, r * 1.2f).withCentre (c);
            g.setGradientFill (juce::ColourGradient (colours::chromeDark, bushing.getX(), bushing.getY(),
                                                     colours::chromeLight, bushing.getRight(), bushing.getBottom(), false));
            g.fillEllipse (bushing);

            // The lever, thrown up (on) or down (off).
            const auto direction = up ? -1.0f : 1.0f;
            const auto tip = c.translated (0.0f, direction * shape.leverLength);
            // The lever tapers from 0.34 r to 0.22 r half-width. For r = 9.5 that is about 3.2 px
            // down to 2.1 px, ending in a ball of radius about 4.0 px.
            const auto baseHalf = r * 0.34f;
            const auto tipHalf = r * 0.22f;
            const auto ballRadius = r * 0.42f;

            juce::Path lever;
            lever.startNewSubPath (c.x - baseHalf, c.y);
            lever.lineTo (tip.x - tipHalf, tip.y);
            lever.lineTo (tip.x + tipHalf, tip.y);
            lever.lineTo (c.x + baseHalf, c.y);
            lever.closeSubPath();
            // The ball is added to the same path, so one drop shadow covers the whole lever.
            lever.addEllipse (juce::Rectangle<float> (ballRadius * 2.0f, ballRadius * 2.0f).withCentre (tip));

            juce::DropShadow (juce::Colours::black.withAlpha (0.75f), 4, { 3, 4 }).drawForPath (g, lever);

            // A horizontal gradient across the lever, dark at both edges and bright at 30%, reads
            // as a round metal rod.
            juce::ColourGradient chrome (colours::chromeDark, c.x - baseHalf - 1.0f, 0.0f,
                                         colours::chromeDark, c.x + baseHalf + 1.0f, 0.0f, false);
            chrome.addColour (0.3, juce::Colour (0xfff8f7f3));
            chrome.addColour (0.55, colours::chromeMid);
            g.setGradientFill (chrome);
            g.fillPath (lever);

            const auto ball = juce::Rectangle<float> (ballRadius * 2.0f, ballRadius * 2.0f).withCentre (tip);
            // The radial highlight is offset up and to the left of the ball's centre.
            juce::ColourGradient sphere (juce::Colours::white, tip.x - ballRadius * 0.35f, tip.y - ballRadius * 0.4f,
                                         colours::chromeDark, tip.x + ballRadius, tip.y + ballRadius, true);
            sphere.addColour (0.5, colours::chromeMid);
            g.setGradientFill (sphere);
            g.fillEllipse (ball);
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.drawEllipse (ball, 0.6f);
        }

        // A red jewel in a chrome ring. When lit, it also gets a soft 80 px glow and a bright
        // faceted fill.
        void paintJewelLamp (juce::Graphics& g, juce::Point<float> c, bool lit)
        {
            // The glow is painted first, so the bezel covers its centre and only the halo shows.
            if (lit)
            {
                juce::ColourGradient glow (juce::Colour (0x90ff5a20), c.x, c.y, juce::Colour (0x00ff3a10), c.x + 40.0f, c.y, true);
                glow.addColour (0.4, juce::Colour (0x38ff4a18));
                g.setGradientFill (glow);
                g.fillEllipse (juce::Rectangle<float> (80.0f, 80.0f).withCentre (c));
            }

            // A 34 px bezel with a black ring 3 px inside it.
            const auto bezel = juce::Rectangle<float> (34.0f, 34.0f).withCentre (c);
            juce::Path bezelShape;
            bezelShape.addEllipse (bezel);
            juce::DropShadow (juce::Colours::black.withAlpha (0.7f), 5, { 1, 3 }).drawForPath (g, bezelShape);
            juce::ColourGradient chrome (colours::chromeLight, bezel.getX(), bezel.getY(),
                                         colours::chromeDark, bezel.getRight(), bezel.getBottom(), false);
            chrome.addColour (0.5, colours::chromeMid);
            g.setGradientFill (chrome);
            g.fillEllipse (bezel);
            g.setColour (juce::Colour (0xff121110));
            g.fillEllipse (bezel.reduced (3.0f));

            // The jewel is 34 − 9 = 25 px across.
            const auto jewel = bezel.reduced (4.5f);

            if (lit)
            {
                juce::ColourGradient fill (juce::Colour (0xffffe6c0), c.x - 2.0f, c.y - 2.0f,
                                           juce::Colour (0xffb01808), c.x + 12.0f, c.y + 12.0f, true);
                fill.addColour (0.3, juce::Colour (0xffff6a30));
                fill.addColour (0.7, juce::Colour (0xffe02a10));
                g.setGradientFill (fill);
            }
            else
            {
                g.setGradientFill (juce::ColourGradient (juce::Colour (0xff6a140c), c.x - 3.0f, c.y - 4.0f,
                                                         juce::Colour (0xff1e0403), c.x + 12.0f, c.y + 12.0f, true));
            }

            g.fillEllipse (jewel);

            // Facets of the cut jewel.
            g.setColour (juce::Colours::black.withAlpha (lit ? 0.18f : 0.35f));
            // The facet hexagon radius is 25 × 0.28 = 7 px. Six spokes run from it out to the
            // jewel's 12.5 px rim, every 60 degrees.
            const auto facetRadius = jewel.getWidth() * 0.28f;
            g.strokePath (hexagon (c, facetRadius), juce::PathStrokeType (0.8f));

            for (int i = 0; i < 6; ++i)
            {
                const auto a = (float) i * juce::MathConstants<float>::pi / 3.0f;
                g.drawLine ({ pointOnCircle (c, facetRadius, a), pointOnCircle (c, jewel.getWidth() * 0.5f, a) }, 0.7f);
            }

            g.setColour (juce::Colours::white.withAlpha (lit ? 0.8f : 0.4f));
            // A small highlight up and to the left of centre, brighter when lit.
            g.fillEllipse (juce::Rectangle<float> (6.0f, 4.0f).withCentre (c.translated (-4.0f, -5.0f)));
        }

        // Each frame begins as the background under the control, so the strip matches the face
        // around it.
        juce::Image frameOver (const juce::Image& background, const EditorControl& control)
        {
            return copyArea (background, geometry::bounds (control), false);
        }

        // Centres the text in a 40 px wide box that is 4 px taller than the text height.
        void drawMark (juce::Graphics& g, const juce::String& text, juce::Point<float> centre, float height)
        {
            drawLabel (g, text, juce::Rectangle<float> (40.0f, height + 4.0f).withCentre (centre), height,
                       colours::silkscreen, juce::Justification::centred);
        }
    }

    // Frame 0 shows the lever down (off) and frame 1 shows it up (on).
    juce::Image paintToggleStrip (const juce::Image& background, const EditorControl& control)
    {
        std::vector<juce::Image> frames;

        for (auto on : { false, true })
        {
            auto frame = frameOver (background, control);
            juce::Graphics g (frame);
            paintBatToggle (g, smallToggle(), on);
            frames.push_back (frame);
        }

        return stackFrames (frames, false);
    }

    // Same order as the toggle strip: off, then on.
    juce::Image paintMainsStrip (const juce::Image& background, const EditorControl& control)
    {
        std::vector<juce::Image> frames;

        for (auto on : { false, true })
        {
            auto frame = frameOver (background, control);
            juce::Graphics g (frame);
            // The lamp goes first, so the toggle and its shadow paint over any glow that reaches
            // them.
            paintJewelLamp (g, mainsLampCentre(), on);
            paintBatToggle (g, mainsToggle(), on);
            frames.push_back (frame);
        }

        return stackFrames (frames, false);
    }

    // The marks sit near the lever tips of the small toggle, which are at y 12 and 52 local. ON is
    // at y 14 and OFF at y 50, both at x 50, to the right of the lever at x 24.
    void paintToggleMarks (juce::Graphics& g, const EditorControl& control)
    {
        const auto origin = juce::Point<float> ((float) control.x, (float) control.y);
        drawMark (g, "ON", origin + juce::Point<float> (50.0f, 14.0f), 9.5f);
        drawMark (g, "OFF", origin + juce::Point<float> (50.0f, 50.0f), 9.5f);
    }

    // The marks are centred on the lever's x and placed beyond its tips at y 27 and 93: ON at y
    // 11, OFF at y 110.
    void paintMainsMarks (juce::Graphics& g, const EditorControl& control)
    {
        const auto origin = juce::Point<float> ((float) control.x, (float) control.y);
        const auto lever = mainsToggle().centre;
        drawMark (g, "ON", origin + juce::Point<float> (lever.x, 11.0f), 10.5f);
        drawMark (g, "OFF", origin + juce::Point<float> (lever.x, 110.0f), 10.5f);
    }
}
