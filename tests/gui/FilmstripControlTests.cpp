/*
 * Tests how the filmstrip controls pick a frame from a strip image whose frames are stacked top to
 * bottom, draw it, and react to mouse releases. Each test builds a control alone or inside a
 * DesktopHost window and gives it a strip from codedStrip. It then reads the drawn frame back with
 * shownFrame, which decodes the frame index painted at the component's centre. The VRdRockerSwitch
 * cases also check where the outline, lit half and word land, and save their paintings as one
 * screenshot sheet. The Animation cases cover how a position maps to a frame, the past-the-end
 * frame that draws nothing, and opacity clamping.
 */
#include "Animation.h"
#include "FilmstripButton.h"
#include "FilmstripSlider.h"
#include "FilmstripToggleButton.h"
#include "../support/GuiTestSupport.h"
#include "VRdRockerSwitch.h"

#include <gtest/gtest.h>

using GuiTestSupport::codedFrameAt;
using GuiTestSupport::codedStrip;

namespace
{
    // Counts buttonClicked callbacks, so a test can check that one gesture notified listeners
    // exactly the expected number of times.
    struct ClickCounter : public juce::Button::Listener
    {
        void buttonClicked (juce::Button*) override { ++clicks; }
        int clicks = 0;
    };

    // Paints the component offscreen and decodes the frame index at its centre pixel; the tests
    // expect -1 here when nothing was drawn, as with an empty image.
    int shownFrame (juce::Component& component)
    {
        const auto painting = GuiTestSupport::paint (component);
        return codedFrameAt (painting, component.getWidth() / 2, component.getHeight() / 2);
    }
}

TEST (FilmstripSlider, ChoosesTheFrameByTruncatingTheValuesProportion)
{
    // With 97 frames over 0..1 the frame is the value's proportion times 96, truncated: 0.499
    // gives 47.904 and so 47, and 64/127 gives about 48.38 and so 48. With 12 frames over 0..11,
    // the value 5 gives 5.
    struct Case { int frames; double minimum, maximum, interval, value; int frame; };
    const Case cases[] = {
        { 97, 0.0, 1.0, 0.0, 0.0, 0 },
        { 97, 0.0, 1.0, 0.0, 0.5, 48 },
        { 97, 0.0, 1.0, 0.0, 0.499, 47 },     // 47.904, truncated, not rounded
        { 97, 0.0, 1.0, 0.0, 1.0, 96 },
        { 97, 0.0, 1.0, 0.0, 64.0 / 127.0, 48 },
        { 12, 0.0, 11.0, 1.0, 0.0, 0 },
        { 12, 0.0, 11.0, 1.0, 5.0, 5 },
        { 12, 0.0, 11.0, 1.0, 11.0, 11 },
    };

    for (const auto& c : cases)
    {
        FilmstripSlider knob;
        knob.setImage (codedStrip (c.frames, 20, 16), c.frames);
        knob.setRange (c.minimum, c.maximum, c.interval);
        knob.setValue (c.value, juce::dontSendNotification);
        knob.setSize (20, 16);

        // The reported frame and the painted frame are checked separately, so paint cannot drift
        // from getFrameForValue.
        EXPECT_EQ (knob.getFrameForValue(), c.frame) << c.frames << " frames, value " << c.value;
        EXPECT_EQ (shownFrame (knob), c.frame) << c.frames << " frames, value " << c.value;
    }
}

TEST (FilmstripSlider, DrawsTheFrameScaledIntoItsWholeArea)
{
    FilmstripSlider knob;
    knob.setImage (codedStrip (4, 10, 10), 4);
    knob.setRange (0.0, 1.0);
    knob.setValue (1.0, juce::dontSendNotification);
    // The 10 x 10 frame is stretched over 40 x 30, so pixels near opposite corners must both carry
    // frame 3, the last of four at value 1.0.
    knob.setSize (40, 30);

    const auto painting = GuiTestSupport::paint (knob);
    EXPECT_EQ (codedFrameAt (painting, 1, 1), 3);
    EXPECT_EQ (codedFrameAt (painting, 38, 28), 3);
}

TEST (FilmstripSlider, FrameGeometryComesFromTheStrip)
{
    FilmstripSlider knob;
    EXPECT_EQ (knob.getNumFrames(), 0);

    // Rows left over at the bottom are never shown.
    knob.setImage (juce::Image (juce::Image::ARGB, 75, 7277, true), 97);
    // 7277 rows over 97 frames give a frame height of 75 by integer division, which leaves 2 rows
    // unused; the frame width is the full image width.
    EXPECT_EQ (knob.getNumFrames(), 97);
    EXPECT_EQ (knob.getFrameWidth(), 75);
    EXPECT_EQ (knob.getFrameHeight(), 75);

    // An invalid image resets the frame count to zero even though 97 frames are asked for, and
    // nothing is painted.
    knob.setImage (juce::Image(), 97);
    EXPECT_EQ (knob.getNumFrames(), 0);
    knob.setSize (75, 75);
    EXPECT_EQ (shownFrame (knob), -1);
}

TEST (FilmstripSlider, ThePopupTextIsTheValueSuffixAlone)
{
    FilmstripSlider knob;
    // The suffix replaces the number entirely, so every value maps to the same text.
    knob.setTextValueSuffix ("H1 = 112 ms");

    EXPECT_EQ (knob.getTextFromValue (0.0), "H1 = 112 ms");
    EXPECT_EQ (knob.getTextFromValue (0.73), "H1 = 112 ms");
}

TEST (FilmstripButton, ShowsTheDownFrameOnlyWhileHeld)
{
    // The held state comes through real mouse events sent to a window, so the button is placed in
    // one.
    GuiTestSupport::DesktopHost window (200, 100);
    FilmstripButton button;
    button.setImage (codedStrip (2, 46, 50));
    button.setBounds (10, 10, 46, 50);
    window.addAndMakeVisible (button);
    ClickCounter counter;
    button.addListener (&counter);
    GuiTestSupport::Mouse mouse (window);

    // In a two-frame strip, frame 0 is the up face and frame 1 the down face.
    EXPECT_EQ (button.getNumFrames(), 2);
    EXPECT_EQ (shownFrame (button), 0);

    mouse.press (button, { 20, 20 }, juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ (shownFrame (button), 1);
    // While the button is held, the down frame shows but no click is reported yet; the click
    // arrives on release.
    EXPECT_EQ (counter.clicks, 0);

    mouse.release (button, { 20, 20 });
    EXPECT_EQ (shownFrame (button), 0);
    EXPECT_EQ (counter.clicks, 1);
    // counter is destroyed before button, so it is taken off the listener list first.
    button.removeListener (&counter);
}

TEST (FilmstripToggleButton, ShowsFrameOneWhileOn)
{
    FilmstripToggleButton toggle;
    toggle.setImage (codedStrip (2, 63, 64));
    toggle.setSize (63, 64);

    // Off shows frame 0 and on shows frame 1; an empty image then gives zero frames and an empty
    // painting.
    EXPECT_EQ (shownFrame (toggle), 0);
    toggle.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (shownFrame (toggle), 1);

    toggle.setImage (juce::Image());
    EXPECT_EQ (toggle.getNumFrames(), 0);
    EXPECT_EQ (shownFrame (toggle), -1);
}

// The same release rule for both kinds of switch: the right button belongs to
// the MIDI-learn menu, every other release flips the switch and notifies once.
template <typename Switch>
class SwitchRelease : public ::testing::Test
{
};

using SwitchTypes = ::testing::Types<FilmstripToggleButton, VRdRockerSwitch>;
// Runs each SwitchRelease test once per type in SwitchTypes.
TYPED_TEST_SUITE (SwitchRelease, SwitchTypes, );

TYPED_TEST (SwitchRelease, RightButtonLeavesTheStateAloneOtherButtonsFlipIt)
{
    TypeParam toggle;
    toggle.setSize (100, 24);
    toggle.setVisible (true);
    ClickCounter counter;
    toggle.addListener (&counter);

    // mouseUp is called directly with made-up events and no press before it, so this checks the
    // release handling alone. The switch starts off, a right release changes nothing, a left
    // release turns it on, and a middle release turns it off, with one notification for each flip.
    toggle.mouseUp (GuiTestSupport::makeMouseEvent (toggle, juce::ModifierKeys::rightButtonModifier));
    EXPECT_FALSE (toggle.getToggleState());
    EXPECT_EQ (counter.clicks, 0);

    toggle.mouseUp (GuiTestSupport::makeMouseEvent (toggle, juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_EQ (counter.clicks, 1);

    toggle.mouseUp (GuiTestSupport::makeMouseEvent (toggle, juce::ModifierKeys::middleButtonModifier));
    EXPECT_FALSE (toggle.getToggleState());
    EXPECT_EQ (counter.clicks, 2);
    toggle.removeListener (&counter);
}

TYPED_TEST (SwitchRelease, RealClicksFlipOnceAndRightClicksNever)
{
    // Through a real window, the full press and release path must still flip once per left click.
    GuiTestSupport::DesktopHost window (200, 100);
    TypeParam toggle;
    toggle.setBounds (10, 10, 100, 24);
    window.addAndMakeVisible (toggle);
    ClickCounter counter;
    toggle.addListener (&counter);
    GuiTestSupport::Mouse mouse (window);

    mouse.click (toggle);
    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_EQ (counter.clicks, 1);

    // A right click leaves the state on and sends no notification.
    mouse.click (toggle, juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_EQ (counter.clicks, 1);

    // A release off the switch still flips it.
    mouse.press (toggle, { 50, 12 }, juce::ModifierKeys::leftButtonModifier);
    // The release point lies beyond both edges of the 100 x 24 switch.
    mouse.release (toggle, { 150, 60 });
    EXPECT_FALSE (toggle.getToggleState());
    EXPECT_EQ (counter.clicks, 2);
    toggle.removeListener (&counter);
}

namespace
{
    // Box around the mostly covered pixels of the black word on the grey half.
    juce::Rectangle<int> boundsOfInk (const juce::Image& image)
    {
        // Starts empty; the first hit becomes a 1 x 1 box and later hits are unioned in, so an
        // image with no ink returns an empty rectangle.
        juce::Rectangle<int> found;

        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto pixel = image.getPixelAt (x, y);

                // Alpha above 200 keeps only solidly covered pixels, and red below 0x60 rejects
                // the 0xa0 grey of the outline and fill, so only the dark text counts.
                if (pixel.getAlpha() > 200 && pixel.getRed() < 0x60)
                    found = found.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : found.getUnion ({ x, y, 1, 1 });
            }
        }

        return found;
    }

    // Where the word's ink should land: its glyph outlines at the font
    // height, from the given start on the baseline.
    juce::Rectangle<int> expectedWord (const juce::String& word, float fontHeight, int x, int baseline)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (juce::Font (fontHeight), word, (float) x, (float) baseline);
        juce::Path outline;
        glyphs.createPath (outline);
        // Rounded outward to whole pixels so it can be compared with the pixel box from
        // boundsOfInk.
        return outline.getBounds().getSmallestIntegerContainer();
    }
}

TEST (VRdRockerSwitch, FontHeightFollowsTheSwitchHeight)
{
    // These cases fit three quarters of the height capped at 15: 16 gives 12 and 10 gives 7.5,
    // while 20 and 24 both give 15.
    EXPECT_FLOAT_EQ (VRdRockerSwitch::fontHeightFor (24), 15.0f);
    EXPECT_FLOAT_EQ (VRdRockerSwitch::fontHeightFor (16), 12.0f);
    EXPECT_FLOAT_EQ (VRdRockerSwitch::fontHeightFor (20), 15.0f);
    EXPECT_FLOAT_EQ (VRdRockerSwitch::fontHeightFor (10), 7.5f);
}

TEST (VRdRockerSwitch, DrawsTheOutlineTheLitHalfAndTheWordInPlace)
{
    const juce::Colour grey (0xffa0a0a0);

    struct Case { int height; bool on; };
    const Case cases[] = { { 24, false }, { 24, true }, { 16, false }, { 16, true } };
    // The sheet holds four slots of 100 x 28, one per case, so each painting lands below the last
    // one in the saved screenshot.
    juce::Image sheet (juce::Image::ARGB, 100, 4 * 28, true);

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        VRdRockerSwitch rocker;
        rocker.setStateTexts ("OFF", "ON");
        rocker.setSize (100, c.height);
        rocker.setToggleState (c.on, juce::dontSendNotification);
        const auto painting = GuiTestSupport::paint (rocker);
        // The outline runs from row 2 to row height - 3, so inner is 20 for a height of 24 and 12
        // for a height of 16.
        const auto inner = c.height - 4;
        // The two halves start at x 10 and 50 and are each 40 wide, ending at column 89; the on
        // state lights the right half.
        const auto litX = c.on ? 50 : 10;
        const auto darkX = c.on ? 10 : 50;

        // Outline corners, and the far side of the dark half left unfilled.
        EXPECT_EQ (painting.getPixelAt (10, 2), grey);
        EXPECT_EQ (painting.getPixelAt (89, 2 + inner - 1), grey);
        // Inside the dark half, away from its outline, pixels stay transparent.
        EXPECT_EQ (painting.getPixelAt (darkX + 20, 2 + inner / 2).getAlpha(), 0);
        EXPECT_EQ (painting.getPixelAt (darkX + 38, 3).getAlpha(), 0);

        // The lit half is filled to its edges.
        EXPECT_EQ (painting.getPixelAt (litX + 1, 3), grey);
        EXPECT_EQ (painting.getPixelAt (litX + 38, 2 + inner - 2), grey);

        // The word: its font, start and baseline.
        const auto fontHeight = VRdRockerSwitch::fontHeightFor (c.height);
        const auto word = boundsOfInk (painting);
        // The word starts 10 pixels into its half (x 20 when off, x 60 when on), with its baseline
        // at the font height plus 2. The 2-pixel tolerance allows for antialiasing and rounding.
        const auto expected = expectedWord (c.on ? "ON" : "OFF", fontHeight, c.on ? 60 : 20, (int) (fontHeight + 2.0f));
        EXPECT_NEAR (word.getX(), expected.getX(), 2) << c.height << (c.on ? " on" : " off");
        EXPECT_NEAR (word.getBottom(), expected.getBottom(), 2) << c.height;
        EXPECT_NEAR (word.getHeight(), expected.getHeight(), 2) << c.height;
        EXPECT_NEAR (word.getWidth(), expected.getWidth(), 2) << c.height;

        juce::Graphics g (sheet);
        // Each painting is copied into its own 28-row slot of the sheet.
        g.drawImageAt (painting, 0, (int) i * 28);
    }

    GuiTestSupport::saveScreenshot (sheet, "rocker-switches.png");
}

TEST (Animation, PositionMapsToFramesWithThePastTheEndFrame)
{
    // The cases follow trunc(position * (frames - 1) + 1), kept within 0..frames. With 2 frames,
    // -0.5 gives trunc(0.5) = 0 and 7.0 gives 8, held at 2. A frame equal to frames is past the
    // end and paints nothing, so a one-frame strip shows nothing anywhere in 0..1.
    struct Case { int frames; float position; int frame; int shown; };
    const Case cases[] = {
        { 2, 0.0f, 1, 1 },       // meter lamp with mains on: lit face
        { 2, 1.0f, 2, -1 },      // mains off: nothing, the background shows
        { 2, -0.5f, 0, 0 },      // trunc (0.5)
        { 2, -3.0f, 0, 0 },
        { 2, 7.0f, 2, -1 },
        { 97, 0.0f, 1, 1 },      // needle at level 0
        { 97, 0.99f, 96, 96 },   // needle at the editor's ceiling
        { 97, 1.0f, 97, -1 },
        { 97, 0.5f, 49, 49 },
        { 1, 0.0f, 1, -1 },
        { 1, 0.999f, 1, -1 },
    };

    for (const auto& c : cases)
    {
        Animation animation;
        animation.setImage (codedStrip (c.frames, 12, 10), c.frames);
        animation.setSize (12, 10);
        animation.setPosition (c.position);

        // frame is what getCurrentFrame reports, and shown is what actually gets painted.
        EXPECT_EQ (animation.getCurrentFrame(), c.frame) << c.frames << " frames at " << c.position;
        EXPECT_EQ (shownFrame (animation), c.shown) << c.frames << " frames at " << c.position;
    }
}

TEST (Animation, StartsOnFrameZeroAtFullOpacity)
{
    Animation led;
    // A fresh Animation is on frame 0, so it draws a one-frame strip, unlike setPosition (0.0f),
    // which moves it to frame 1.
    EXPECT_EQ (led.getCurrentFrame(), 0);
    EXPECT_FLOAT_EQ (led.getOpacity(), 1.0f);

    led.setImage (codedStrip (1, 93, 96), 1);
    led.setSize (93, 96);
    EXPECT_EQ (led.getNumFrames(), 1);
    EXPECT_EQ (led.getFrameHeight(), 96);
    EXPECT_EQ (shownFrame (led), 0);

    led.setImage (juce::Image(), 1);
    EXPECT_EQ (led.getNumFrames(), 0);
    EXPECT_EQ (shownFrame (led), -1);
}

TEST (Animation, OpacityIsClampedAndDrawnWith)
{
    Animation led;
    led.setImage (codedStrip (1, 10, 10), 1);
    led.setSize (10, 10);

    // Each pair is a requested and a stored opacity; values outside 0..1 are clamped.
    const std::pair<float, float> cases[] = { { 1.5f, 1.0f }, { -0.2f, 0.0f }, { 0.125f, 0.125f }, { 0.5f, 0.5f } };

    for (const auto& [requested, stored] : cases)
    {
        led.setOpacity (requested);
        EXPECT_FLOAT_EQ (led.getOpacity(), stored);
        // The painted alpha must be the stored opacity times 255, within 1.5: 0.125 gives about
        // 31.9.
        EXPECT_NEAR (GuiTestSupport::paint (led).getPixelAt (5, 5).getAlpha(), stored * 255.0f, 1.5f) << requested;
    }
}
