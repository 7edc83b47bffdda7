/*
 * Starts the standalone program and, every 200 ms for up to 20 seconds, grabs the whole screen and
 * looks for the editor's background image on it. The loop stops early once the face is found or
 * the program has ended. Screenshots of the screen and the found area are saved, and a few points
 * inside that area must differ from the bare background.
 */
#include "../support/DisplayUser.h"
#include "../support/FaceOnDisplay.h"
#include "../support/GuiTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <optional>

using namespace FaceOnDisplay;

TEST (Standalone, ShowsTheEditorsFaceInItsWindow)
{
    // The background image is both the pattern searched for on the screen and the reference the
    // control points are compared with.
    const auto background = juce::ImageFileFormat::loadFrom (juce::File (ZK417_IMAGES_DIR).getChildFile ("background.png"));
    ASSERT_TRUE (background.isValid());

    // The program inherits this test's scratch home.
    juce::ChildProcess program;
    ASSERT_TRUE (program.start (ZK417_STANDALONE, 0));

    juce::Image screen;
    std::optional<juce::Point<int>> face;
    // The deadline is 20000 ms from now.
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;

    while (! face && juce::Time::getMillisecondCounter() < deadline && program.isRunning())
    {
        juce::Thread::sleep (200);
        int width = 0, height = 0;
        const auto pixels = DisplayUser::grabScreen (width, height);
        // The last grab is kept even when no face was found in it, so the screenshot saved below
        // shows what the screen held at the end.
        screen = toImage (pixels, width, height);

        if (screen.isValid())
            face = findFace (screen, background);
    }

    // This is read before the kill, so it tells whether the program ended by itself rather than by
    // the kill.
    const bool stillRunning = program.isRunning();
    program.kill();

    ASSERT_TRUE (screen.isValid()) << "the display could not be read";
    GuiTestSupport::saveScreenshot (screen, "standalone-screen.png");
    EXPECT_TRUE (stillRunning) << "the program ended by itself";
    ASSERT_TRUE (face.has_value()) << "the face did not appear on the screen";

    // The clip starts at the found top-left corner and has the background's size, so a point in it
    // has the same coordinates as in the background.
    const auto shown = screen.getClippedImage ({ face->x, face->y, background.getWidth(), background.getHeight() });
    GuiTestSupport::saveScreenshot (shown, "standalone-editor.png");

    // The controls are drawn over the background (the lit meter, the knobs).
    const juce::Point<int> controls[] = { { 200, 125 }, { 125, 262 }, { 435, 208 } };

    // Each point is read at the same coordinates in both images; the point's text names any that
    // failed.
    for (const auto& p : controls)
        EXPECT_FALSE (sameColour (shown.getPixelAt (p.x, p.y), background.getPixelAt (p.x, p.y))) << p.toString();
}
