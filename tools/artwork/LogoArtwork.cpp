/*
 * Draws the product nameplate and the maker's badge onto a Graphics context, scaled to whatever
 * area the caller gives. paintProductLogo builds a brushed metal plate, adds two screws and
 * engraved text, and uses drawSlanted for the leaning model suffix. paintMakerLogo also uses
 * drawSlanted, for the name inside its oval.
 */
#include "LogoArtwork.h"
#include "ArtworkCommon.h"

namespace artwork
{
    namespace
    {
        void paintBrushedMetal (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize)
        {
            juce::Path plate;
            plate.addRoundedRectangle (area, cornerSize);

            juce::DropShadow (juce::Colours::black.withAlpha (0.9f), 5, { 0, 2 }).drawForPath (g, plate);

            juce::ColourGradient metal (juce::Colour (0xffe6e4de), 0.0f, area.getY(),
                                        juce::Colour (0xff9c9891), 0.0f, area.getBottom(), false);
            metal.addColour (0.45, juce::Colour (0xffcfccc5));
            g.setGradientFill (metal);
            g.fillPath (plate);

            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (plate);
            // A fixed seed makes the brushing come out the same on every render.
            juce::Random random (417);

            // Draws a line every half pixel. drawHorizontalLine takes a whole-number row, so each
            // row gets two strokes. Each stroke is white or black at random, with alpha from 0.03
            // to 0.065. Each starts and ends at random within the outer 30 percent of the width.
            for (float y = area.getY(); y < area.getBottom(); y += 0.5f)
            {
                const auto light = random.nextFloat();
                g.setColour ((light > 0.5f ? juce::Colours::white : juce::Colours::black)
                                 .withAlpha (0.03f + 0.07f * std::abs (light - 0.5f)));
                const auto start = area.getX() + random.nextFloat() * area.getWidth() * 0.3f;
                g.drawHorizontalLine ((int) y, start, area.getRight() - random.nextFloat() * area.getWidth() * 0.3f);
            }

            g.setColour (juce::Colours::white.withAlpha (0.6f));
            g.drawLine (area.getX() + cornerSize, area.getY() + 0.7f, area.getRight() - cornerSize, area.getY() + 0.7f, 1.0f);
            g.setColour (juce::Colours::black.withAlpha (0.45f));
            g.strokePath (plate, juce::PathStrokeType (1.0f));
        }
    }

    void drawSlanted (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Point<float> baselineStart)
    {
        juce::GlyphArrangement glyphs;
        // Lays the text out with its baseline at y = 0, so the shear leans it about that baseline.
        // x moves by -0.2 times y, which pushes the tops of the glyphs, at negative y, to the
        // right.
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        juce::Path path;
        glyphs.createPath (path);
        g.fillPath (path, juce::AffineTransform::shear (-0.2f, 0.0f).translated (baselineStart));
    }

    void paintProductLogo (juce::Graphics& g, juce::Rectangle<float> area)
    {
        // The measurements are for a plate 49 pixels tall. An area 98 high gives a scale of 2,
        // corners of 8, and screws 16 in from the ends.
        const auto scale = area.getHeight() / 49.0f;
        paintBrushedMetal (g, area, 4.0f * scale);

        const auto screwInset = 8.0f * scale;
        drawScrew (g, { area.getX() + screwInset, area.getCentreY() }, 3.2f * scale, 0.6f);
        drawScrew (g, { area.getRight() - screwInset, area.getCentreY() }, 3.2f * scale, -0.4f);

        const auto textArea = area.reduced (16.0f * scale, 3.0f * scale);
        const auto nameFont = sansFont (29.0f * scale, true).withExtraKerningFactor (0.02f);
        const auto modelFont = sansFont (25.0f * scale, true);
        const juce::String name ("ZK-417"), model (" Ex9");
        const auto nameWidth = nameFont.getStringWidthFloat (name);
        const auto totalWidth = nameWidth + modelFont.getStringWidthFloat (model);
        // The name and the model are centred together as one run, and the model starts at the
        // name's measured end.
        const auto left = textArea.getCentreX() - totalWidth * 0.5f;
        const auto baseline = textArea.getY() + 29.0f * scale;

        // Engraved: a light edge under dark lettering.
        for (auto pass : { 0, 1 })
        {
            // Pass 0 draws a light copy 0.8 * scale lower, and pass 1 draws the dark text on top,
            // leaving a light edge under each letter.
            const auto offset = pass == 0 ? 0.8f * scale : 0.0f;
            g.setFont (nameFont);
            g.setColour (pass == 0 ? juce::Colours::white.withAlpha (0.7f) : juce::Colour (0xff1d1b19));
            g.drawSingleLineText (name, juce::roundToInt (left), juce::roundToInt (baseline + offset));
            g.setColour (pass == 0 ? juce::Colours::white.withAlpha (0.6f) : juce::Colour (0xffb12f18));
            drawSlanted (g, model, modelFont, { left + nameWidth, baseline + offset });
        }

        g.setFont (labelFont (8.5f * scale).withExtraKerningFactor (0.32f));
        g.setColour (juce::Colour (0xff3a3733));
        g.drawText ("STEREO TAPE ECHO", juce::Rectangle<float> (textArea.getX(), baseline + 3.0f * scale,
                                                                textArea.getWidth(), 10.0f * scale),
                    juce::Justification::centred, false);
    }

    void paintMakerLogo (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
    {
        const auto oval = area.reduced (1.5f);
        g.setColour (colour);
        // The outline width is 5 percent of the height, but never less than 1 pixel.
        g.drawEllipse (oval, juce::jmax (1.0f, area.getHeight() * 0.05f));

        const auto font = sansFont (area.getHeight() * 0.62f, true).withExtraKerningFactor (0.03f);
        const auto width = font.getStringWidthFloat ("Vardelo");
        // The name is centred horizontally by its measured width. Dropping the baseline 0.36 of
        // the ascent below the oval's centre roughly centres the capitals vertically. The text
        // takes the colour already set for the outline.
        drawSlanted (g, "Vardelo", font, { oval.getCentreX() - width * 0.5f,
                                           oval.getCentreY() + font.getAscent() * 0.36f });
    }
}
