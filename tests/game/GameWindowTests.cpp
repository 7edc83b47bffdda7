#include "ArcadeGame.h"
#include "EasterEggWindow.h"
#include "GameData.h"
#include "GameTestSupport.h"
#include "../support/OtherXWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace ArcadeGame;
using namespace GameTestSupport;
using namespace LcdFrameBuffer;

namespace
{
    // Real windows need a display: run these under xvfb-run.
    struct GameWindowTest : ::testing::Test
    {
        void SetUp() override
        {
            if (std::getenv ("DISPLAY") == nullptr)
                GTEST_SKIP() << "no display (run under xvfb-run)";
        }

        void TearDown() override
        {
            EasterEggWindow::closeOpenWindow();
        }

        // Synthetic keys go to the focused component: each one is sent once
        // the display holds the focus.
        static bool waitForFocus (juce::Component& component)
        {
            return GuiTestSupport::pumpUntil ([&] { return component.hasKeyboardFocus (false); }, 2000);
        }

        static int countGameWindows()
        {
            int count = 0;

            for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
                if (dynamic_cast<EasterEggWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)) != nullptr)
                    ++count;

            return count;
        }
    };
}

TEST_F (GameWindowTest, OpensOnceAndShowsTheTitlePictureAtTwiceItsSize)
{
    auto* window = EasterEggWindow::open (nullptr);
    ASSERT_NE (window, nullptr);
    GuiTestSupport::pump (150);

    EXPECT_EQ (EasterEggWindow::getOpenWindow(), window);
    EXPECT_EQ (window->getName(), "ZK-417 Ex9");
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_TRUE (window->isAlwaysOnTop());
    EXPECT_TRUE (window->isUsingNativeTitleBar());
    EXPECT_EQ (window->getBackgroundColour(), juce::Colour (0xff000000));

    auto& display = window->getDisplay();
    EXPECT_EQ (window->getContentComponent(), &display);
    EXPECT_EQ (display.getWidth(), 640);
    EXPECT_EQ (display.getHeight(), 480);
    EXPECT_EQ (((juce::Timer&) display).getTimerInterval(), 33);     // a private base of the display
    EXPECT_FALSE (arcadeGame.running);

    // Every panel pixel becomes a hard-edged 2 x 2 block.
    const auto shot = display.createComponentSnapshot (display.getLocalBounds());
    GuiTestSupport::saveScreenshot (shot, "game-window-title.png");

    const auto* title = reinterpret_cast<const uint8_t*> (GameData::title_rgb);
    int mismatches = 0;

    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
        {
            const auto* p = title + ((y / 2) * 320 + x / 2) * 3;
            const auto shown = shot.getPixelAt (x, y);

            // JUCE's renderer gives the rightmost column a hair less than
            // full coverage (one step at most); everything else is exact.
            const int tolerance = x == 639 ? 1 : 0;

            if (std::abs (shown.getRed() - p[0]) > tolerance || std::abs (shown.getGreen() - p[1]) > tolerance
                || std::abs (shown.getBlue() - p[2]) > tolerance)
                ++mismatches;
        }

    EXPECT_EQ (mismatches, 0);

    // A second corner click brings the same window to the front, shown
    // again if it was hidden.
    window->setVisible (false);
    EXPECT_EQ (EasterEggWindow::open (nullptr), window);
    GuiTestSupport::pump (50);
    EXPECT_EQ (countGameWindows(), 1);
    EXPECT_TRUE (window->isVisible());
}

TEST_F (GameWindowTest, DisplayRunsTheGameAndKeepsEveryKey)
{
    auto* window = EasterEggWindow::open (nullptr);
    GuiTestSupport::pump (200);

    auto& display = window->getDisplay();
    auto* peer = window->getPeer();
    ASSERT_NE (peer, nullptr);

    // Escape goes to the game, not to the dialog window.
    ASSERT_TRUE (waitForFocus (display));
    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (peer->handleKeyUpOrDown (true));
    EXPECT_TRUE (peer->handleKeyUpOrDown (false));
    GuiTestSupport::pump (50);
    EXPECT_EQ (EasterEggWindow::getOpenWindow(), window);
    EXPECT_TRUE (window->isVisible());

    ASSERT_TRUE (waitForFocus (display));
    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (arcadeGame.running);

    const auto frames = display.getFrameCounter();
    GuiTestSupport::pump (300);
    EXPECT_GT (display.getFrameCounter(), frames);
    EXPECT_NE (arcadeGame.invaders[0][0].x, 50);

    GuiTestSupport::saveScreenshot (display.createComponentSnapshot (display.getLocalBounds()), "game-window-playing.png");

    // Closing stops the game and frees the frame buffer.
    window->closeButtonPressed();
    EXPECT_EQ (EasterEggWindow::getOpenWindow(), nullptr);
    EXPECT_EQ (lcdFrameBuffer, nullptr);
    EXPECT_FALSE (arcadeGame.running);
    EXPECT_EQ (countGameWindows(), 0);
    GuiTestSupport::pump (100);
}

TEST_F (GameWindowTest, TheDisplayTakesTheKeysOnlyWhenItsWindowIsActivated)
{
    auto* window = EasterEggWindow::open (nullptr);
    auto& display = window->getDisplay();
    OtherXWindow other;
    ASSERT_TRUE (other.isOpen());

    // Activated, the window hands the keys to its display.
    ASSERT_TRUE (other.activate (*window));
    ASSERT_TRUE (waitForFocus (display));

    // Another program takes the keyboard and keeps it while the game runs,
    // repainting 30 times a second.
    other.takeFocus();
    EXPECT_TRUE (GuiTestSupport::pumpUntil ([&] { return ! display.hasKeyboardFocus (false); }, 2000));
    const auto frames = display.getFrameCounter();
    EXPECT_TRUE (GuiTestSupport::pumpUntil ([&] { return display.getFrameCounter() > frames + 5; }, 5000)) << "the game kept running";
    EXPECT_TRUE (other.hasFocus());
    EXPECT_FALSE (display.hasKeyboardFocus (false));

    // Activated again, the display has the keys back, and escape goes to the
    // game, not to the dialog window.
    ASSERT_TRUE (other.activate (*window));
    ASSERT_TRUE (waitForFocus (display));
    EXPECT_FALSE (other.hasFocus());
    EXPECT_TRUE (window->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey)));
    GuiTestSupport::pump (50);
    EXPECT_TRUE (window->isVisible());
}

TEST_F (GameWindowTest, ClosesWhenTheLastComponentThatOpenedItGoes)
{
    auto first = std::make_unique<juce::Component>();
    auto second = std::make_unique<juce::Component>();

    auto* window = EasterEggWindow::open (first.get());
    EXPECT_EQ (EasterEggWindow::open (second.get()), window);
    EXPECT_EQ (EasterEggWindow::open (second.get()), window);

    first.reset();
    EXPECT_EQ (EasterEggWindow::getOpenWindow(), window);

    second.reset();
    EXPECT_EQ (EasterEggWindow::getOpenWindow(), nullptr);
    EXPECT_EQ (lcdFrameBuffer, nullptr);

    // A window closed by hand forgets its openers.
    auto third = std::make_unique<juce::Component>();
    EasterEggWindow::open (third.get());
    EasterEggWindow::closeOpenWindow();
    third.reset();
    EXPECT_EQ (EasterEggWindow::getOpenWindow(), nullptr);

    // And a new one opens after all that.
    ASSERT_NE (EasterEggWindow::open (nullptr), nullptr);
    EXPECT_NE (lcdFrameBuffer, nullptr);
    GuiTestSupport::pump (50);
}
