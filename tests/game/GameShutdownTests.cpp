#include "ArcadeGame.h"
#include "EasterEggWindow.h"
#include "LcdFrameBuffer.h"

#include <gtest/gtest.h>

#include <cstdlib>

// When the last plug-in instance goes, JUCE shuts down before the module can
// be unloaded: an open game window, its display and its timer must go then.
TEST (GameShutdown, OpenWindowIsDeletedWhenJuceShutsDown)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display (run under xvfb-run)";

    {
        juce::ScopedJuceInitialiser_GUI juce;
        ASSERT_NE (EasterEggWindow::open (nullptr), nullptr);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        juce::KeyPress space (juce::KeyPress::spaceKey);
        ArcadeGame::arcadeKeyPressed (space);
        ASSERT_TRUE (ArcadeGame::arcadeGame.running);
        ASSERT_NE (LcdFrameBuffer::lcdFrameBuffer, nullptr);
    }

    EXPECT_EQ (EasterEggWindow::getOpenWindow(), nullptr);
    EXPECT_EQ (LcdFrameBuffer::lcdFrameBuffer, nullptr);
    EXPECT_FALSE (ArcadeGame::arcadeGame.running);
}

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
