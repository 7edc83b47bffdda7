/*
 * Tests of VRdAboutScreen: its size and version label before it is shown, the version text, the
 * fade-in on show, and what mouse clicks on it do. A click hides the screen; only a click in its
 * bottom-right corner also opens the EasterEggWindow game. The AboutScreenOnFace fixture places
 * the screen in a 1024×447 desktop window after another component, as the editor does. Tests that
 * click first call showFully, which pumps messages until the fade has reached full opacity. The
 * fixture's destructor closes any game window, so none is carried from one test into the next.
 */
#include "BinaryData.h"
#include "EasterEggWindow.h"
#include "VRdAboutScreen.h"
#include "../support/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    // The screen where the editor puts it: its highest child, sized to the face.
    struct AboutScreenOnFace : public ::testing::Test
    {
        // other is added first, so the screen, added after it, is the highest child.
        // addChildComponent leaves the screen hidden until show is called.
        AboutScreenOnFace()
        {
            window.addAndMakeVisible (other);
            other.setBounds (10, 10, 50, 20);
            window.addChildComponent (screen);
            screen.setScreenSize (1024, 447);
        }

        ~AboutScreenOnFace() override
        {
            // The game window opened by a corner click is not a child of the fixture, so it must
            // be closed here.
            EasterEggWindow::closeOpenWindow();
        }

        void showFully()
        {
            screen.show();
            // A failed wait returns only from this helper; gtest still marks the test as failed.
            ASSERT_TRUE (GuiTestSupport::pumpUntil ([this] { return screen.getAlpha() == 1.0f; }));
        }

        GuiTestSupport::DesktopHost window { 1024, 447 };
        juce::Component other;
        VRdAboutScreen screen;
        GuiTestSupport::Mouse mouse { window };
    };
}

TEST (VRdAboutScreen, StartsHiddenWithTheVersionLabelInPlace)
{
    // Built with no parent, so its size can come only from the picture.
    VRdAboutScreen screen;

    // No parent yet: the picture's size. The monitor is never asked, as there
    // may be none.
    EXPECT_FALSE (screen.isVisible());
    EXPECT_EQ (screen.getBounds(), juce::Rectangle<int> (0, 0, 1024, 447));

    auto& label = screen.getVersionLabel();
    EXPECT_EQ (label.getName(), "lblVersionInfo");
    EXPECT_EQ (label.getText(), "label text");
    EXPECT_EQ (label.getFont().getHeight(), 12.0f);
    EXPECT_EQ (label.getFont().getTypefaceStyle(), "Regular");
    EXPECT_EQ (label.getJustificationType(), juce::Justification (juce::Justification::centred));
    EXPECT_FALSE (label.isEditableOnSingleClick() || label.isEditableOnDoubleClick());
    EXPECT_EQ (label.findColour (juce::TextEditor::textColourId), juce::Colour (0xff000000));
    EXPECT_EQ (label.findColour (juce::TextEditor::backgroundColourId), juce::Colour (0x00000000));
    EXPECT_TRUE (label.isVisible());
    EXPECT_EQ (label.getParentComponent(), &screen);

    // The label is 710 wide and centred across the screen: (1024 − 710) / 2 = 157. Its y of 380
    // does not depend on the height.
    screen.setScreenSize (1024, 447);
    EXPECT_EQ (screen.getBounds(), juce::Rectangle<int> (0, 0, 1024, 447));
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (157, 380, 710, 24));

    // (801 − 710) / 2 = 45.5, placed at 45; the height of 300 leaves y at 380.
    screen.setScreenSize (801, 300);
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (45, 380, 710, 24));

    // With a parent, a size of 0 is taken from the parent. (0, 0) gives 900×500, and (0, 447)
    // takes only the width, 900.
    juce::Component parent;
    parent.setSize (900, 500);
    parent.addChildComponent (screen);
    screen.setScreenSize (0, 0);
    EXPECT_EQ (screen.getBounds(), juce::Rectangle<int> (0, 0, 900, 500));
    screen.setScreenSize (0, 447);
    EXPECT_EQ (screen.getBounds(), juce::Rectangle<int> (0, 0, 900, 447));
    parent.removeChildComponent (&screen);

    // Once out of the parent again, a width of 0 falls back to the picture's 1024.
    screen.setScreenSize (0, 300);
    EXPECT_EQ (screen.getBounds(), juce::Rectangle<int> (0, 0, 1024, 300));
}

TEST (VRdAboutScreen, VersionTextCarriesTheVersionAndTheBuildDate)
{
    const auto text = VRdAboutScreen::makeVersionText();
    const auto date = juce::Time::getCompilationDate();
    // JUCE's getMonth counts from 0, so it indexes this table directly. The expected text ends
    // with a blank after the year.
    const char* months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };

    EXPECT_EQ (text, "Version: 1.0.1 - build date: " + juce::String (date.getDayOfMonth()) + " "
                         + months[date.getMonth()] + " " + juce::String (date.getYear()) + " ");
}

TEST_F (AboutScreenOnFace, ShowFadesInOverEverythingWithTheVersionLine)
{
    // show starts a fade, so right afterwards the screen is visible but not yet opaque.
    screen.show();

    EXPECT_TRUE (screen.isVisible());
    EXPECT_EQ (window.getChildren().getLast(), &screen);
    EXPECT_EQ (screen.getVersionLabel().getText(), VRdAboutScreen::makeVersionText());
    EXPECT_LT (screen.getAlpha(), 1.0f);
    EXPECT_TRUE (GuiTestSupport::pumpUntil ([this] { return screen.getAlpha() == 1.0f; }));

    // Shown again while fully visible: no new fade, the text is rebuilt and
    // the screen comes to the front again.
    screen.getVersionLabel().setText ("stale", juce::dontSendNotification);
    // other is brought to the front so that the second show must raise the screen again.
    other.toFront (false);
    screen.show();
    EXPECT_EQ (screen.getAlpha(), 1.0f);
    EXPECT_EQ (window.getChildren().getLast(), &screen);
    EXPECT_EQ (screen.getVersionLabel().getText(), VRdAboutScreen::makeVersionText());

    // The snapshot is saved as a screenshot and also used for the pixel checks below.
    const auto shot = window.createComponentSnapshot (window.getLocalBounds());
    GuiTestSupport::saveScreenshot (shot, "about-screen.png");

    // The about picture covers the face at its own size.
    const auto picture = juce::ImageCache::getFromMemory (BinaryData::ZK417ex9_About_png, BinaryData::ZK417ex9_About_pngSize);
    EXPECT_EQ (picture.getWidth(), 1024);
    EXPECT_EQ (picture.getHeight(), 447);

    // The picture is drawn at its own size from the origin, so each sampled pixel of the window
    // must equal the picture's pixel at the same point.
    for (const auto& p : { juce::Point<int> (5, 5), juce::Point<int> (1018, 440), juce::Point<int> (512, 100) })
        EXPECT_EQ (shot.getPixelAt (p.x, p.y), picture.getPixelAt (p.x, p.y)) << p.toString();
}

// The corner is x ≥ 1005 and y ≥ 428 on the 1024×447 screen, that is, more than 20 pixels in from
// neither edge. The corner rows cover all three buttons; the rows outside it all use the left
// button.
TEST_F (AboutScreenOnFace, ClicksHideTheScreenAndOnlyTheCornerOpensTheGame)
{
    struct Case { juce::Point<int> at; juce::ModifierKeys button; bool opensGame; };
    const Case cases[] = {
        { { 500, 200 }, juce::ModifierKeys::leftButtonModifier, false },
        { { 1004, 440 }, juce::ModifierKeys::leftButtonModifier, false },  // x = width - 20: outside
        { { 1010, 427 }, juce::ModifierKeys::leftButtonModifier, false },  // y = height - 20: outside
        { { 0, 446 }, juce::ModifierKeys::leftButtonModifier, false },
        { { 1005, 428 }, juce::ModifierKeys::leftButtonModifier, true },
        { { 1023, 446 }, juce::ModifierKeys::rightButtonModifier, true },  // any button
        { { 1015, 440 }, juce::ModifierKeys::middleButtonModifier, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.at.toString());
        // Every click hides the screen, so each case closes the game window and shows the screen
        // fully again.
        EasterEggWindow::closeOpenWindow();
        showFully();

        // A press and release at one point, in the screen's own coordinates.
        mouse.press (screen, c.at, c.button);
        mouse.release (screen, c.at);

        EXPECT_FALSE (screen.isVisible()) << "hidden at once";
        EXPECT_EQ (EasterEggWindow::getOpenWindow() != nullptr, c.opensGame);
    }

    // The hidden screen takes no clicks; showing it again works as before.
    EXPECT_TRUE (GuiTestSupport::pumpUntil ([this] { return window.getNumChildComponents() == 2; }, 2000))
        << "the fading copy goes away";
    // Once only other and the screen are left in the window, showing works as at the start.
    showFully();
    EXPECT_TRUE (screen.isVisible());
}

TEST_F (AboutScreenOnFace, TheVersionLineTakesItsOwnClicks)
{
    showFully();

    // The label's top-left (157, 380), a point inside it, and its bottom-right pixel (157 + 710 −
    // 1, 380 + 24 − 1) = (866, 403).
    for (const auto& at : { juce::Point<int> (157, 380), juce::Point<int> (500, 390), juce::Point<int> (866, 403) })
    {
        mouse.press (screen, at, juce::ModifierKeys::leftButtonModifier);
        mouse.release (screen, at);
        EXPECT_TRUE (screen.isVisible()) << at.toString();
    }

    // Just outside the line, the screen itself gets the click.
    mouse.press (screen, { 500, 379 }, juce::ModifierKeys::leftButtonModifier);
    // y = 379 is one pixel above the label's top of 380.
    mouse.release (screen, { 500, 379 });
    EXPECT_FALSE (screen.isVisible());
}

TEST_F (AboutScreenOnFace, CornerClicksKeepOneGameWindowAndTheScreenOutlivesIt)
{
    // The first corner click opens the game window; the second corner click must reuse that window
    // and still hide the screen.
    showFully();
    mouse.press (screen, { 1020, 440 }, juce::ModifierKeys::leftButtonModifier);
    mouse.release (screen, { 1020, 440 });
    auto* first = EasterEggWindow::getOpenWindow();
    ASSERT_NE (first, nullptr);
    EXPECT_TRUE (first->isVisible());

    showFully();
    mouse.press (screen, { 1020, 440 }, juce::ModifierKeys::leftButtonModifier);
    mouse.release (screen, { 1020, 440 });
    EXPECT_EQ (EasterEggWindow::getOpenWindow(), first);
    EXPECT_FALSE (screen.isVisible());
}
