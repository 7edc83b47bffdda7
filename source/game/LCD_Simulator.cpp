/*
 * Connects the component to the process-wide game. Construction makes a black frame buffer, draws
 * the title picture into it, points the game at its sprites and starts the 30 fps timer. Each
 * tick's update then runs one game frame with the current arrow step, and paint scales the buffer
 * up. Keys arrive through the component listening to itself.
 */
#include "LCD_Simulator.h"

#include "ArcadeGame.h"
#include "GameData.h"
#include "LcdFrameBuffer.h"

LCD_Simulator::LCD_Simulator()
{
    setSize (LcdFrameBuffer::lcdWidth * 2, LcdFrameBuffer::lcdHeight * 2);
    // This must come before the title bitmap, because every draw primitive returns without drawing
    // while no frame buffer exists.
    LcdFrameBuffer::lcdCreateFrameBuffer();
    playerStep = 0;
    // The title picture stays on screen until a space press starts a game.
    ArcadeGame::arcadeGame.running = false;
    LcdFrameBuffer::lcdDrawBitmap (reinterpret_cast<const uint8_t*> (GameData::title_rgb), 0, 0, LcdFrameBuffer::lcdWidth, LcdFrameBuffer::lcdHeight);
    ArcadeGame::selectArcadeSprites();
    setWantsKeyboardFocus (true);
    addKeyListener (this);
    setFramesPerSecond (30);
}

LCD_Simulator::~LCD_Simulator()
{
    // The timer stops with the base class, on this same thread, so no tick
    // can reach the freed frame buffer in between.
    ArcadeGame::arcadeGame.running = false;
    // paint checks the buffer for null, so a repaint after this point draws nothing rather than
    // touching freed memory.
    LcdFrameBuffer::lcdDeleteFrameBuffer();
    removeKeyListener (this);
}

void LCD_Simulator::mouseDown (const juce::MouseEvent&)
{
}

void LCD_Simulator::paint (juce::Graphics& g)
{
    if (LcdFrameBuffer::lcdFrameBuffer != nullptr)
    {
        // Nearest neighbour gives the blocky look of a small panel.
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImage (*LcdFrameBuffer::lcdFrameBuffer, 0, 0, getWidth(), getHeight(), 0, 0, LcdFrameBuffer::lcdWidth, LcdFrameBuffer::lcdHeight);
    }
}

void LCD_Simulator::resized()
{
}

void LCD_Simulator::update()
{
    ArcadeGame::arcadeFrame (playerStep);
}

bool LCD_Simulator::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    return ArcadeGame::arcadeKeyPressed (key);
}

bool LCD_Simulator::keyStateChanged (bool isKeyDown, juce::Component*)
{
    playerStep = ArcadeGame::arcadePlayerStep (isKeyDown,
                                               juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::leftKey),
                                               juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::rightKey),
                                               playerStep);
    // Every key state change is reported as used, including those for keys other than the arrows.
    return true;
}
