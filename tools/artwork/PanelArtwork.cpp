/*
 * Paints the editor's whole background as one image, in layers. The panel, header band, wood
 * cheeks and screws go down first, and each later section paints over what is already there: the
 * control bar with its button wells and program window, the meter bezel with an unlit face and
 * LED, knob scales and names, the mode table, the tape-loop drawing, and the switch marks.
 * Positions come from two sources: the shared control geometry, looked up by name, and fixed pixel
 * constants in this file. Moving a control in the geometry moves its printed label with it, but
 * the fixed-position pieces stay where they are.
 */
#include "PanelArtwork.h"
#include "ArtworkCommon.h"
#include "ButtonArtwork.h"
#include "FaceGeometry.h"
#include "KnobArtwork.h"
#include "LogoArtwork.h"
#include "MeterArtwork.h"
#include "SwitchArtwork.h"

namespace artwork
{
    namespace
    {
        using geometry::bounds;
        using geometry::centre;
        using geometry::control;

        // Width of each wood strip at the left and right edges. The painted panel fills only the
        // space between the two strips, and the screws are placed 12 px inside it.
        constexpr int cheekWidth = 30;
        // Height of the raised header band. Its two rules sit on rows 34 and 35, and the control
        // bar starts just below, at y 36.
        constexpr int headerBottom = 34;
        // The recessed bar holding the buttons and program window spans x 38 to 986 and y 36 to
        // 106.
        const juce::Rectangle<float> controlBar { 38.0f, 36.0f, 948.0f, 70.0f };

        // Printed label sizes: names of controls, and the smaller marks.
        constexpr float nameHeight = 11.5f;

        // Paints a dark wood base, then 70 wavy grain strokes, then two gradients for curvature
        // and top-to-bottom light, all clipped to `area`.
        void paintWoodCheek (juce::Graphics& g, juce::Rectangle<int> area, juce::int64 seed)
        {
            // Restores the clip when the function returns, so the reduced clip does not leak into
            // later painting.
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (area);
            g.setColour (juce::Colour (0xff5b3420));
            g.fillRect (area);

            // A fixed seed gives the same grain on every run. Each cheek's look depends on the
            // exact order and number of nextFloat calls below, so adding a draw changes every
            // later line.
            juce::Random random (seed);

            // Each line gets a start x anywhere across the cheek, a sideways wobble of 0.6 to 2.4
            // px, a wave period of 40 to 160 px, and a random phase.
            for (int line = 0; line < 70; ++line)
            {
                const auto x0 = (float) area.getX() + random.nextFloat() * (float) area.getWidth();
                const auto wave = 0.6f + random.nextFloat() * 1.8f;
                const auto period = 40.0f + random.nextFloat() * 120.0f;
                const auto phase = random.nextFloat() * juce::MathConstants<float>::twoPi;
                juce::Path grain;
                grain.startNewSubPath (x0, (float) area.getY());

                // The path is sampled every 4 px down the cheek, which is fine enough for waves at
                // least 40 px long.
                for (float y = (float) area.getY(); y <= (float) area.getBottom(); y += 4.0f)
                    grain.lineTo (x0 + wave * std::sin (y / period * juce::MathConstants<float>::twoPi + phase), y);

                // About 65% of the lines are dark. Alpha runs from 0.15 to 0.5 and stroke width
                // from 0.5 to 1.9 px.
                const auto dark = random.nextFloat() < 0.65f;
                g.setColour ((dark ? juce::Colour (0xff2e180c) : juce::Colour (0xff8a5a36))
                                 .withAlpha (0.15f + 0.35f * random.nextFloat()));
                g.strokePath (grain, juce::PathStrokeType (0.5f + random.nextFloat() * 1.4f));
            }

            // Rounded edge of the cheek: light falls from the middle.
            const auto a = area.toFloat();
            // Both side edges are darkened, with a faint highlight at 45% of the width that fades
            // out by 55%. The result reads as a rounded strip.
            juce::ColourGradient shape (juce::Colour (0x90000000), a.getX(), 0.0f, juce::Colour (0x90000000), a.getRight(), 0.0f, false);
            shape.addColour (0.45, juce::Colour (0x10ffffff));
            shape.addColour (0.55, juce::Colour (0x00000000));
            g.setGradientFill (shape);
            g.fillRect (a);
            // Lightens the top and darkens the bottom of the cheek over the grain.
            g.setGradientFill (juce::ColourGradient (juce::Colour (0x40ffffff), 0.0f, a.getY(),
                                                     juce::Colour (0x60000000), 0.0f, a.getBottom(), false));
            g.fillRect (a);
        }

        // Lays down the base for everything else. Noise is applied directly to `image`, so it sees
        // what `g` has drawn so far.
        void paintPanel (juce::Graphics& g, juce::Image& image)
        {
            // For the 1024-wide face this is x 30 to 994, leaving 30 px per cheek.
            const auto panel = juce::Rectangle<int> (cheekWidth, 0, editorWidth - 2 * cheekWidth, editorHeight);
            g.setGradientFill (juce::ColourGradient (colours::panelTop, 0.0f, 0.0f, colours::panelBottom, 0.0f, (float) editorHeight, false));
            g.fillRect (panel);

            // Header band above the control bar, slightly raised.
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff35322e), 0.0f, 0.0f,
                                                     juce::Colour (0xff24221f), 0.0f, (float) headerBottom, false));
            g.fillRect (panel.withHeight (headerBottom));
            g.setColour (juce::Colours::white.withAlpha (0.10f));
            // A light rule, then a dark rule one row below, gives the header's lower edge a
            // bevelled look.
            g.drawHorizontalLine (headerBottom, (float) panel.getX(), (float) panel.getRight());
            g.setColour (juce::Colours::black.withAlpha (0.6f));
            g.drawHorizontalLine (headerBottom + 1, (float) panel.getX(), (float) panel.getRight());

            // Runs after the panel and header fills but before the edge shading, cheeks and
            // screws, so those later layers are not passed through it.
            addNoise (image, panel, 3, 1024);

            // Shade at the panel's edges next to the wood.
            g.setGradientFill (juce::ColourGradient (juce::Colour (0x60000000), (float) panel.getX(), 0.0f,
                                                     juce::Colour (0x00000000), (float) panel.getX() + 14.0f, 0.0f, false));
            // Each side fades from 0x60 black at the panel edge to clear 14 px inward.
            g.fillRect (panel);
            g.setGradientFill (juce::ColourGradient (juce::Colour (0x60000000), (float) panel.getRight(), 0.0f,
                                                     juce::Colour (0x00000000), (float) panel.getRight() - 14.0f, 0.0f, false));
            g.fillRect (panel);

            // The two different seeds keep the cheeks from being mirror copies of each other.
            paintWoodCheek (g, { 0, 0, cheekWidth, editorHeight }, 11);
            paintWoodCheek (g, { editorWidth - cheekWidth, 0, cheekWidth, editorHeight }, 29);

            // Four screws: at x 42 and 982, near the top (y 17) and near the bottom, 14 px above
            // the lower edge.
            for (auto x : { cheekWidth + 12.0f, (float) editorWidth - cheekWidth - 12.0f })
            {
                drawScrew (g, { x, 17.0f }, 4.5f, 0.7f);
                drawScrew (g, { x, (float) editorHeight - 14.0f }, 4.5f, -0.3f);
            }
        }

        void paintHeader (juce::Graphics& g)
        {
            // Wide letter spacing for the centred title in the header band.
            g.setFont (labelFont (11.0f).withExtraKerningFactor (0.35f));
            g.setColour (colours::silkscreenDim);
            g.drawText (juce::String::fromUTF8 ("STEREO TAPE ECHO  \xc2\xb7  SPRING REVERB"),
                        juce::Rectangle<float> (0.0f, 10.0f, (float) editorWidth, 16.0f), juce::Justification::centred, false);
        }

        // The bar is a flat rounded fill with a 10 px shadow inside its top edge and a faint light
        // line under its lower edge.
        void paintControlBar (juce::Graphics& g)
        {
            g.setColour (colours::barFill);
            g.fillRoundedRectangle (controlBar, 6.0f);
            g.setGradientFill (juce::ColourGradient (juce::Colour (0x90000000), 0.0f, controlBar.getY(),
                                                     juce::Colour (0x00000000), 0.0f, controlBar.getY() + 10.0f, false));
            g.fillRoundedRectangle (controlBar, 6.0f);
            g.setColour (juce::Colours::white.withAlpha (0.09f));
            // The half-pixel offset puts the 1 px line on a pixel row rather than between two
            // rows.
            g.drawLine (controlBar.getX() + 6.0f, controlBar.getBottom() + 0.5f,
                        controlBar.getRight() - 6.0f, controlBar.getBottom() + 0.5f, 1.0f);

            // Each well encloses a pair of neighbouring buttons. The settings button gets a label
            // but no well.
            paintButtonWell (g, bounds (control ("write button")).getUnion (bounds (control ("file button"))));
            paintButtonWell (g, bounds (control ("prev button")).getUnion (bounds (control ("next button"))));
            paintButtonWell (g, bounds (control ("edit button")).getUnion (bounds (control ("help button"))));

            const std::pair<const char*, const char*> buttonLabels[] = {
                { "write button", "WRITE" }, { "file button", "FILE" }, { "prev button", "PREV" }, { "next button", "NEXT" },
                { "edit button", "EDIT" }, { "settings button", "SETTINGS" }, { "help button", "HELP" },
            };

            // Each label sits in one row at y 39, 6 px wider than its button on each side.
            for (const auto& [name, text] : buttonLabels)
            {
                const auto area = bounds (control (name)).toFloat();
                drawLabel (g, text, { area.getX() - 6.0f, 39.0f, area.getWidth() + 12.0f, 13.0f }, 10.0f,
                           colours::silkscreen, juce::Justification::centred);
            }

            // Program name window.
            const auto label = juce::Rectangle<float> ((float) programLabelArea.x, (float) programLabelArea.y,
                                                       (float) programLabelArea.width, (float) programLabelArea.height);
            // The dark window extends 5 px beyond the label area on every side.
            const auto window = label.expanded (5.0f, 5.0f).withBottom (label.getBottom() + 5.0f);
            g.setColour (juce::Colour (0xff050504));
            // Layers from bottom to top: a near-black outline 2 px larger, a radial glass fill
            // lighter at the centre, a 6 px shadow inside the top edge, then a faint light rim.
            g.fillRoundedRectangle (window.expanded (2.0f), 4.0f);
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff151a0c), window.getCentreX(), window.getCentreY(),
                                                     colours::displayGlass, window.getX(), window.getY(), true));
            g.fillRoundedRectangle (window, 3.0f);
            g.setGradientFill (juce::ColourGradient (juce::Colour (0x80000000), 0.0f, window.getY(),
                                                     juce::Colour (0x00000000), 0.0f, window.getY() + 6.0f, false));
            g.fillRoundedRectangle (window, 3.0f);
            g.setColour (juce::Colours::white.withAlpha (0.08f));
            g.drawRoundedRectangle (window.expanded (2.5f), 4.5f, 1.0f);
            drawLabel (g, "PROGRAM", { label.getX(), 39.0f, label.getWidth(), 13.0f }, 10.0f,
                       colours::silkscreen, juce::Justification::centred);

            // The product logo fills the first about hot spot, inset by 3 px.
            const auto& hotSpot = aboutHotSpots[0];
            paintProductLogo (g, juce::Rectangle<float> ((float) hotSpot.x, (float) hotSpot.y,
                                                         (float) hotSpot.width, (float) hotSpot.height).reduced (3.0f));
        }

        // The meter bezel is drawn at the meter's bounds, grown by 4 px. It is painted with the
        // mains off, so the face and LED are unlit.
        void paintMeterSection (juce::Graphics& g)
        {
            const auto meter = bounds (control ("meter lamp"));
            const auto bezel = meter.toFloat().expanded (4.0f);
            juce::Path bezelShape;
            bezelShape.addRoundedRectangle (bezel, 4.0f);
            // The shadow goes down before the chrome fill, so the fill covers the shadow's inner
            // part and only the outer spill shows.
            juce::DropShadow (juce::Colours::black.withAlpha (0.8f), 6, { 0, 3 }).drawForPath (g, bezelShape);
            juce::ColourGradient chrome (colours::chromeLight, bezel.getX(), bezel.getY(),
                                         colours::chromeDark, bezel.getRight(), bezel.getBottom(), false);
            chrome.addColour (0.5, colours::chromeMid);
            g.setGradientFill (chrome);
            g.fillPath (bezelShape);
            g.setColour (juce::Colour (0xff0b0a09));
            // A black rectangle 1 px larger than the face leaves a thin dark gap between face and
            // chrome.
            g.fillRect (meter.toFloat().expanded (1.0f));

            paintMeterFace (g, meter.getPosition(), false);

            const auto led = geometry::ledCentre();
            paintUnlitLed (g, led);
            // The PEAK label is centred 19 px below the LED.
            drawLabel (g, "PEAK", juce::Rectangle<float> (50.0f, 12.0f).withCentre (led.translated (0.0f, 19.0f)), 9.5f,
                       colours::silkscreen, juce::Justification::centred);
        }

        // For every knob in the table, prints its scale around the knob centre and its name in a
        // box 14 px above the knob, 12 px wider on each side.
        void paintKnobLabels (juce::Graphics& g)
        {
            struct KnobLabel { const char* control; const char* text; bool above; };

            // The lower right row prints its names in the gap above it.
            const KnobLabel labels[] = {
                { "input_l", "INPUT L", true },        { "input_r", "INPUT R", true },
                { "dry_lev", "DRY LEVEL", true },      { "eq_bass", "BASS", true },
                { "eq_treb", "TREBLE", true },         { "rev_vol", "REVERB", true },
                { "rpt_rate", "REPEAT RATE", true },   { "intensity", "INTENSITY", true },
                { "echo_vol", "ECHO VOLUME", true },
            };

            for (const auto& label : labels)
            {
                const auto& knob = control (label.control);
                paintKnobScale (g, centre (knob));
                const auto area = bounds (knob).toFloat();
                drawLabel (g, label.text, { area.getX() - 12.0f, area.getY() - 14.0f, area.getWidth() + 24.0f, 13.0f },
                           nameHeight, colours::silkscreen, juce::Justification::centred);
            }
        }

        // Prints the mode knob's scale, its name at y 125.5, and a table of which heads and the
        // reverb each of the 12 modes uses.
        void paintModeSection (juce::Graphics& g)
        {
            const auto& selector = control ("mode_sel");
            paintModeScale (g, centre (selector));
            drawLabel (g, "MODE SELECTOR", juce::Rectangle<float> (140.0f, 13.0f).withCentre ({ centre (selector).x, 125.5f }),
                       nameHeight, colours::silkscreen, juce::Justification::centred);

            // Which heads and the reverb each mode plays.
            const char* rows[] = { "HEAD 1", "HEAD 2", "HEAD 3", "REVERB" };
            // One row per mode and one column per entry in `rows`. For example, mode 4 plays heads
            // 2 and 3, and mode 12 plays the reverb alone.
            const bool plays[12][4] = {
                { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 }, { 0, 1, 1, 0 }, { 1, 0, 0, 1 }, { 0, 1, 0, 1 },
                { 0, 0, 1, 1 }, { 1, 1, 0, 1 }, { 0, 1, 1, 1 }, { 1, 0, 1, 1 }, { 1, 1, 1, 1 }, { 0, 0, 0, 1 },
            };

            // The table is anchored at x 300, y 384: a 56 px label column, then twelve 17 px mode
            // columns with 12 px between rows.
            const auto left = 300.0f, top = 384.0f, labelWidth = 56.0f, column = 17.0f, row = 12.0f;
            g.setColour (colours::silkscreenDim.withAlpha (0.5f));
            // The frame is 56 + 204 + 12 = 272 px wide and 5 rows plus 10 px tall, spanning x 294
            // to 566 and y 374 to 444.
            g.drawRoundedRectangle (left - 6.0f, top - 10.0f, labelWidth + 12.0f * column + 12.0f, 5.0f * row + 10.0f, 4.0f, 0.8f);

            for (int mode = 0; mode < 12; ++mode)
            {
                // Column centres: mode 1 is at 300 + 56 + 0.5 × 17 = 364.5, and mode 12 is at
                // 551.5.
                const auto x = left + labelWidth + ((float) mode + 0.5f) * column;
                drawLabel (g, juce::String (mode + 1), juce::Rectangle<float> (column, 10.0f).withCentre ({ x, top }), 9.0f,
                           colours::silkscreen, juce::Justification::centred);

                for (int r = 0; r < 4; ++r)
                {
                    // Dots sit one row below the mode numbers and down from there: y 396, 408, 420
                    // and 432.
                    const auto dot = juce::Rectangle<float> (6.0f, 6.0f).withCentre ({ x, top + (float) (r + 1) * row });

                    if (plays[mode][r])
                    {
                        // Used entries get a full 6 px dot, with the reverb row in the accent
                        // colour.
                        g.setColour (r == 3 ? colours::accent : colours::silkscreen);
                        g.fillEllipse (dot);
                    }
                    else
                    {
                        g.setColour (colours::silkscreenDim.withAlpha (0.35f));
                        // Unused entries shrink to a dim 2.4 px dot.
                        g.fillEllipse (dot.reduced (1.8f));
                    }
                }
            }

            // Row names are drawn left-aligned in the label column, on the same centre rows as the
            // dots.
            for (int r = 0; r < 4; ++r)
                drawLabel (g, rows[r], { left, top + (float) (r + 1) * row - 5.0f, labelWidth, 10.0f }, 8.5f,
                           r == 3 ? colours::accent : colours::silkscreenDim, juce::Justification::centredLeft);
        }

        // A small drawing of the tape loop passing the erase, record and three
        // playback heads, round the tension roller and the capstan.
        void paintTapePath (juce::Graphics& g)
        {
            // The loop spans x 70 to 276 and y 384 to 414, sharing its top row with the mode
            // table.
            const juce::Rectangle<float> loop (70.0f, 384.0f, 206.0f, 30.0f);
            const auto tape = juce::Colour (0xff8c6a45);

            // Rollers sit at x 85 and 261 on the loop's centre line. Those are the centres of the
            // loop's rounded ends, because the 15 px corner radius is half the loop's 30 px
            // height.
            for (auto x : { loop.getX() + 15.0f, loop.getRight() - 15.0f })
            {
                const auto roller = juce::Rectangle<float> (11.0f, 11.0f).withCentre ({ x, loop.getCentreY() });
                g.setGradientFill (juce::ColourGradient (colours::chromeLight, roller.getX(), roller.getY(),
                                                         colours::chromeDark, roller.getRight(), roller.getBottom(), false));
                g.fillEllipse (roller);
                g.setColour (juce::Colour (0xff151413));
                g.fillEllipse (roller.reduced (3.5f));
            }

            g.setColour (tape);
            // The tape is drawn after the rollers, so it runs over their edges.
            g.drawRoundedRectangle (loop, 15.0f, 2.0f);

            const std::pair<float, const char*> heads[] = {
                { 100.0f, "ERASE" }, { 134.0f, "REC" }, { 170.0f, "H1" }, { 206.0f, "H2" }, { 242.0f, "H3" },
            };

            for (const auto& [x, text] : heads)
            {
                // Each head hangs 1 px below the loop, 14 × 9 px, and is centred on its x.
                const juce::Rectangle<float> head (x - 7.0f, loop.getBottom() + 1.0f, 14.0f, 9.0f);
                g.setGradientFill (juce::ColourGradient (colours::chromeLight, head.getX(), head.getY(),
                                                         colours::chromeDark, head.getRight(), head.getBottom(), false));
                g.fillRoundedRectangle (head, 3.0f);
                g.setColour (juce::Colour (0xff151413));
                // A dark slot near the top of each head stands for its gap.
                g.fillRect (juce::Rectangle<float> (1.2f, 3.0f).withCentre ({ x, head.getY() + 1.5f }));
                drawLabel (g, text, juce::Rectangle<float> (36.0f, 10.0f).withCentre ({ x, head.getBottom() + 7.0f }), 8.0f,
                           colours::silkscreenDim, juce::Justification::centred);
            }

            // Centred inside the loop.
            drawLabel (g, "TAPE LOOP", juce::Rectangle<float> (loop.getWidth(), 10.0f).withCentre (loop.getCentre()), 8.5f,
                       colours::silkscreenDim, juce::Justification::centred);
        }

        // Prints switch marks from the switch painters and their names, plus the maker logo.
        void paintSwitches (juce::Graphics& g)
        {
            const auto& dry = control ("dry_sw");
            const auto& sync = control ("sync_sw");
            const auto& mains = control ("mains");

            paintToggleMarks (g, dry);
            paintToggleMarks (g, sync);
            paintMainsMarks (g, mains);

            // These names sit to the left of each switch, right-aligned and ending 4 px before the
            // switch's bounds.
            for (const auto& [c, text] : { std::pair<const EditorControl*, const char*> { &dry, "DRY" },
                                           std::pair<const EditorControl*, const char*> { &sync, "TEMPO SYNC" } })
            {
                const auto area = bounds (*c).toFloat();
                drawLabel (g, text, { area.getX() - 96.0f, area.getCentreY() - 7.0f, 92.0f, 14.0f }, nameHeight,
                           colours::silkscreen, juce::Justification::centredRight);
            }

            const auto mainsArea = bounds (mains).toFloat();
            // The MAINS name is centred over the switch, 16 px above its top.
            drawLabel (g, "MAINS", { mainsArea.getX(), mainsArea.getY() - 16.0f, mainsArea.getWidth(), 13.0f }, nameHeight,
                       colours::silkscreen, juce::Justification::centred);

            // The maker logo fills the second about hot spot with no inset.
            const auto& hotSpot = aboutHotSpots[1];
            paintMakerLogo (g, juce::Rectangle<float> ((float) hotSpot.x, (float) hotSpot.y, (float) hotSpot.width, (float) hotSpot.height),
                            colours::silkscreen);
        }
    }

    // Sections are painted in this order onto one image. paintPanel must come first because it
    // paints the base that every later section draws over.
    juce::Image paintBackground()
    {
        auto image = makeImage (editorWidth, editorHeight, false);
        juce::Graphics g (image);

        paintPanel (g, image);
        paintHeader (g);
        paintControlBar (g);
        paintMeterSection (g);
        paintKnobLabels (g);
        paintModeSection (g);
        paintTapePath (g);
        paintSwitches (g);
        return image;
    }
}
