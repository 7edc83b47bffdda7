/*
 * Builds the about picture from the finished strips. It composes the machine's face with no
 * program name and a level of 0.72, then blurs and darkens it into a backdrop. Over that it paints
 * a rounded dark panel with a shadow, the product logo, a feature line, an accent bar, the credit
 * lines, the maker's logo, a rule and a corner screw. It reaches the strips only through
 * composeFace, so every strip that call uses must already be in the set.
 */
#include "AboutArtwork.h"
#include "ArtworkCommon.h"
#include "EditorControls.h"
#include "LogoArtwork.h"

namespace artwork
{
    juce::Image paintAboutPicture (const StripSet& strips)
    {
        FaceState state;
        state.programName = {};
        state.level = 0.72f;
        auto front = composeFace (strips, state);
        // The blur comes before the darkening, so the face keeps its layout but reads as
        // background; multiplyImage then scales each channel by 0.42, so a value of 200 becomes
        // 84.
        gaussianBlur (front, 2.2f);
        multiplyImage (front, 0.42f);

        auto picture = makeImage (editorWidth, editorHeight, false);
        juce::Graphics g (picture);
        g.drawImageAt (front, 0, 0);

        // The panel spans x 150 to 874 and y 34 to 418; its centre x, 512, is the axis that every
        // centred element below is placed on.
        const juce::Rectangle<float> panel (150.0f, 34.0f, 724.0f, 384.0f);
        juce::Path panelShape;
        panelShape.addRoundedRectangle (panel, 10.0f);
        juce::DropShadow (juce::Colours::black, 18, { 0, 6 }).drawForPath (g, panelShape);
        // An alpha of 0xf0 lets a little of the dimmed face show through the panel.
        g.setColour (juce::Colour (0xf00d0c0b));
        g.fillPath (panelShape);
        g.setColour (colours::silkscreenDim.withAlpha (0.45f));
        // The inner outline sits 6 px inside the edge, with a smaller corner radius than the
        // panel's 10 so that it follows the outer curve.
        g.drawRoundedRectangle (panel.reduced (6.0f), 7.0f, 1.0f);

        paintProductLogo (g, juce::Rectangle<float> (372.0f, 96.0f).withCentre ({ panel.getCentreX(), 100.0f }));

        g.setFont (labelFont (13.0f).withExtraKerningFactor (0.3f));
        g.setColour (colours::silkscreen);
        g.drawText (juce::String::fromUTF8 ("SPRING REVERB  \xc2\xb7  TAPE WEAR  \xc2\xb7  TEMPO SYNC"),
                    juce::Rectangle<float> (panel.getX(), 166.0f, panel.getWidth(), 18.0f), juce::Justification::centred, false);

        g.setColour (colours::accent);
        g.fillRect (juce::Rectangle<float> (120.0f, 2.0f).withCentre ({ panel.getCentreX(), 198.0f }));

        const char* credits[] = {
            "A three-head tape echo with spring reverb, modelled with its wear:",
            "motor flutter and inertia, tape and splice, head quality and azimuth, hiss and hum.",
            "",
            "Concept, sound model, editor and artwork: the Vardelo workshop.",
            "VST is a registered trademark of Steinberg Media Technologies GmbH.",
        };

        g.setFont (sansFont (13.5f, false));
        // Each credit line, the empty one included, advances 20 px from y 216, so the last row
        // ends by 316, above the maker's logo, which spans y 326 to 366.
        auto y = 216.0f;

        for (auto* line : credits)
        {
            g.setColour (colours::silkscreen.withAlpha (0.85f));
            g.drawText (line, juce::Rectangle<float> (panel.getX(), y, panel.getWidth(), 18.0f), juce::Justification::centred, false);
            y += 20.0f;
        }

        paintMakerLogo (g, juce::Rectangle<float> (128.0f, 40.0f).withCentre ({ panel.getCentreX(), 346.0f }), colours::silkscreen);

        g.setColour (colours::silkscreenDim.withAlpha (0.35f));
        // The rule at y 374 is inset 40 px from each side of the panel.
        g.drawHorizontalLine (374, panel.getX() + 40.0f, panel.getRight() - 40.0f);

        // The screw is centred 10 px in from the picture's bottom-right corner.
        drawScrew (g, { (float) editorWidth - 10.0f, (float) editorHeight - 10.0f }, 4.5f, 0.25f);
        return picture;
    }
}
