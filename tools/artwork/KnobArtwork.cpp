/*
 * Paints the strips for the cream parameter knob and the mode selector, and the printed scales
 * that surround them on the panel. Each strip function renders one image per position, using the
 * angle that geometry gives for that frame, and stacks the images. The scale functions use the
 * same geometry angles, so the printed ticks and numbers line up with the frames. paintSmallKnob
 * and paintModeSelector each draw in their own image, with the knob's centre at the middle.
 */
#include "KnobArtwork.h"
#include "ArtworkCommon.h"
#include "FaceGeometry.h"

namespace artwork
{
    namespace
    {
        // Radii in pixels within the 75 pixel knob image: the knurled skirt, and the cream cap
        // that sits on top of it.
        constexpr float skirtRadius = 27.0f;
        constexpr float capRadius = 19.5f;

        // Draws a black shadow of the shape. The blur radius is cut down to whole pixels.
        void fillShadow (juce::Graphics& g, const juce::Path& shape, float radius, juce::Point<int> offset, float alpha)
        {
            juce::DropShadow (juce::Colours::black.withAlpha (alpha), (int) radius, offset).drawForPath (g, shape);
        }

        juce::Image paintSmallKnob (float angle)
        {
            auto image = makeImage (75, 75, true);
            juce::Graphics g (image);
            // The centre of the 75 by 75 image. The 54 pixel skirt leaves about 10 pixels around
            // it for the shadow.
            const juce::Point<float> c (37.5f, 37.5f);
            const auto skirt = juce::Rectangle<float> (skirtRadius * 2.0f, skirtRadius * 2.0f).withCentre (c);
            const auto cap = juce::Rectangle<float> (capRadius * 2.0f, capRadius * 2.0f).withCentre (c);

            juce::Path skirtShape;
            skirtShape.addEllipse (skirt);
            fillShadow (g, skirtShape, 7.0f, { 1, 4 }, 0.75f);

            // Black knurled skirt; the ridges turn with the knob, the light does not.
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3b3936), c.x - 14.0f, c.y - 18.0f,
                                                     juce::Colour (0xff0c0b0a), c.x + 16.0f, c.y + 22.0f, false));
            g.fillEllipse (skirt);

            // 72 ridges, 5 degrees apart and offset by angle, so they rotate with the knob. Each
            // ridge's brightness depends only on its own absolute angle, so the lit side stays in
            // place. Alpha runs from 0.05 to 0.21.
            for (int i = 0; i < 72; ++i)
            {
                const auto a = angle + (float) i * juce::MathConstants<float>::twoPi / 72.0f;
                const auto light = 0.5f + 0.5f * std::cos (a + 0.8f);
                g.setColour (juce::Colours::white.withAlpha (0.05f + 0.16f * light));
                g.drawLine ({ pointOnCircle (c, skirtRadius - 3.2f, a), pointOnCircle (c, skirtRadius - 0.3f, a) }, 0.8f);
            }

            g.setColour (juce::Colours::black.withAlpha (0.8f));
            g.drawEllipse (skirt.reduced (0.3f), 0.8f);

            // Pointer line on the skirt.
            g.setColour (colours::cream);
            // The pointer line spans the visible ring of the skirt, from 1 pixel outside the cap
            // to just inside the skirt's edge.
            g.drawLine ({ pointOnCircle (c, capRadius + 1.0f, angle), pointOnCircle (c, skirtRadius - 0.8f, angle) }, 2.4f);

            // Cream cap.
            juce::Path capShape;
            capShape.addEllipse (cap);
            fillShadow (g, capShape, 3.0f, { 0, 1 }, 0.6f);

            // A radial fill from a point above and left of the centre, so the cap reads as lit
            // from the upper left.
            juce::ColourGradient capFill (juce::Colour (0xfffdf7e6), c.x - 7.0f, c.y - 8.0f,
                                          juce::Colour (0xffb3a27b), c.x + 12.0f, c.y + 16.0f, true);
            capFill.addColour (0.45, juce::Colour (0xffeee2c4));
            g.setGradientFill (capFill);
            g.fillEllipse (cap);

            // Strokes a rim shaded from clear at the top to darker at the bottom.
            g.setGradientFill (juce::ColourGradient (juce::Colour (0x00000000), c.x, c.y - capRadius,
                                                     juce::Colour (0x55000000), c.x, c.y + capRadius, false));
            g.drawEllipse (cap.reduced (0.5f), 1.0f);

            // Engraved pointer on the cap.
            const juce::Line<float> pointer (pointOnCircle (c, 4.5f, angle), pointOnCircle (c, capRadius - 2.5f, angle));
            g.setColour (juce::Colours::white.withAlpha (0.55f));
            // A light copy, offset half a pixel right and 0.8 down, is drawn first. The dark line
            // on top then shows a light edge below it, like a cut groove.
            g.drawLine (pointer.getStartX() + 0.5f, pointer.getStartY() + 0.8f,
                        pointer.getEndX() + 0.5f, pointer.getEndY() + 0.8f, 2.6f);
            g.setColour (juce::Colour (0xff231b13));
            g.drawLine (pointer, 2.6f);

            // Soft highlight of the domed cap.
            g.setGradientFill (juce::ColourGradient (juce::Colour (0x70ffffff), c.x - 6.0f, c.y - 9.0f,
                                                     juce::Colour (0x00ffffff), c.x - 6.0f, c.y + 1.0f, true));
            // A highlight centred 5 left of the centre and 7 above it.
            g.fillEllipse (juce::Rectangle<float> (20.0f, 14.0f).withCentre ({ c.x - 5.0f, c.y - 7.0f }));
            return image;
        }

        // The pointer knob's outline, in local coordinates around the pivot. The rounded tip peaks
        // at y = -36.5 and the round back reaches y = 17. After scaling by 1.08 the tip is about
        // 39.4 from the pivot. With no rotation, the tip points toward negative y.
        juce::Path chickenHead()
        {
            juce::Path p;
            p.startNewSubPath (-3.2f, -34.5f);
            p.quadraticTo (0.0f, -38.5f, 3.2f, -34.5f);
            p.lineTo (13.5f, -3.0f);
            p.cubicTo (15.5f, 9.0f, 8.5f, 17.0f, 0.0f, 17.0f);
            p.cubicTo (-8.5f, 17.0f, -15.5f, 9.0f, -13.5f, -3.0f);
            p.closeSubPath();
            p.applyTransform (juce::AffineTransform::scale (1.08f));
            return p;
        }

        juce::Image paintModeSelector (float angle)
        {
            auto image = makeImage (90, 90, true);
            juce::Graphics g (image);
            const juce::Point<float> c (45.0f, 45.0f);
            // Rotates the local outline about its origin, then moves that origin to the image
            // centre. At angle 0 the tip stays at the top, about 5.6 pixels below the image's top
            // edge.
            const auto turn = juce::AffineTransform::rotation (angle).translated (c);

            // Chrome base ring.
            const auto ring = juce::Rectangle<float> (60.0f, 60.0f).withCentre (c);
            juce::Path ringShape;
            ringShape.addEllipse (ring);
            fillShadow (g, ringShape, 7.0f, { 1, 4 }, 0.7f);

            juce::ColourGradient chrome (colours::chromeLight, ring.getX() + 6.0f, ring.getY() + 4.0f,
                                         colours::chromeDark, ring.getRight() - 4.0f, ring.getBottom(), false);
            chrome.addColour (0.45, colours::chromeMid);
            chrome.addColour (0.6, juce::Colour (0xffd6d3cc));
            g.setGradientFill (chrome);
            g.fillEllipse (ring);

            // Seven faint turned grooves, at radii from 19 to 28.6 in steps of 1.6, all inside the
            // ring's 30 pixel radius.
            for (float r = 19.0f; r < 30.0f; r += 1.6f)
            {
                g.setColour (juce::Colours::black.withAlpha (0.06f));
                g.drawEllipse (juce::Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (c), 0.6f);
            }

            g.setColour (juce::Colours::black.withAlpha (0.7f));
            g.drawEllipse (ring.reduced (0.4f), 0.8f);

            // Black bakelite pointer knob.
            auto head = chickenHead();
            head.applyTransform (turn);
            fillShadow (g, head, 5.0f, { 1, 3 }, 0.8f);

            juce::ColourGradient bakelite (juce::Colour (0xff45413d), c.x - 16.0f, c.y - 22.0f,
                                           juce::Colour (0xff080807), c.x + 14.0f, c.y + 20.0f, false);
            g.setGradientFill (bakelite);
            g.fillPath (head);

            g.setGradientFill (juce::ColourGradient (juce::Colour (0x80ffffff), c.x - 20.0f, c.y - 30.0f,
                                                     juce::Colour (0x00ffffff), c.x + 10.0f, c.y + 10.0f, false));
            g.strokePath (head, juce::PathStrokeType (1.0f));

            // Cream inlay along the pointer.
            g.setColour (colours::cream);
            // The inlay runs from radius 10 out to 37, inside the tip at about 39.4.
            g.drawLine ({ pointOnCircle (c, 10.0f, angle), pointOnCircle (c, 37.0f, angle) }, 2.8f);

            g.setGradientFill (juce::ColourGradient (juce::Colour (0x40ffffff), c.x - 5.0f, c.y - 6.0f,
                                                     juce::Colour (0x00ffffff), c.x + 3.0f, c.y + 4.0f, true));
            g.fillEllipse (juce::Rectangle<float> (18.0f, 14.0f).withCentre ({ c.x - 3.0f, c.y - 3.0f }));
            return image;
        }
    }

    juce::Image paintSmallKnobStrip()
    {
        std::vector<juce::Image> frames;

        for (int i = 0; i < geometry::knobFrames; ++i)
            frames.push_back (paintSmallKnob (geometry::knobAngle (i)));

        // 97 frames. knobAngle(i) runs from -135 degrees at frame 0, through 0 at frame 48, to
        // +135 at frame 96.
        return stackFrames (frames, true);
    }

    juce::Image paintModeSelectorStrip()
    {
        std::vector<juce::Image> frames;

        for (int i = 0; i < geometry::modeFrames; ++i)
            frames.push_back (paintModeSelector (geometry::modeAngle (i)));

        // 12 frames. modeAngle gives -148.5 degrees for frame 0 and +148.5 for frame 11, 27
        // degrees apart and symmetric about the top.
        return stackFrames (frames, true);
    }

    void paintKnobScale (juce::Graphics& g, juce::Point<float> centre)
    {
        for (int i = 0; i <= 10; ++i)
        {
            // Eleven ticks, one every 27 degrees across the knob's 270 degree sweep. Ticks 0, 5
            // and 10 fall at the two ends and at the top, and are drawn longer and brighter.
            const auto angle = geometry::knobStartAngle + geometry::knobSweep * (float) i / 10.0f;
            const auto major = i == 0 || i == 5 || i == 10;
            g.setColour (major ? colours::silkscreen : colours::silkscreenDim);
            // The ticks start at radius 30.5, just outside the 27 pixel skirt.
            g.drawLine ({ pointOnCircle (centre, 30.5f, angle), pointOnCircle (centre, major ? 35.5f : 33.5f, angle) },
                        major ? 1.6f : 1.1f);
        }
    }

    void paintModeScale (juce::Graphics& g, juce::Point<float> centre)
    {
        for (int mode = 0; mode < geometry::modeFrames; ++mode)
        {
            // Uses modeAngle, so each dot and number sits at the angle of its frame in the
            // selector strip.
            const auto angle = geometry::modeAngle (mode);
            g.setColour (colours::silkscreenDim);
            g.fillEllipse (juce::Rectangle<float> (3.0f, 3.0f).withCentre (pointOnCircle (centre, 44.0f, angle)));

            g.setColour (colours::silkscreen);
            g.setFont (sansFont (11.5f, true));
            // The labels count from 1, so frame 0 is printed as 1.
            g.drawText (juce::String (mode + 1),
                        juce::Rectangle<float> (22.0f, 14.0f).withCentre (pointOnCircle (centre, 53.0f, angle)),
                        juce::Justification::centred, false);
        }
    }
}
