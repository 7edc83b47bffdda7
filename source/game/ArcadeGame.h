#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

// The hidden arcade game: a 5 x 11 grid of invaders, four shields, a saucer
// and the player's cannon on the simulated display. All of its state is one
// process-wide object; it draws only through the display primitives, one
// frame per display tick, erasing each object where it was last drawn.
// Message thread only.

namespace ArcadeGame
{
    struct ArcadeObject
    {
        int32_t x = 0, y = 0;               // top-left corner
        int32_t drawnX = 0, drawnY = 0;     // where it was last drawn
        bool active = false;
    };

    struct ArcadeGameState
    {
        ~ArcadeGameState();

        bool running = false;
        bool playerFrozen = false;          // set for the length of a game frame, and while a hit runs
        int32_t score = 0;
        int32_t lives = 0;
        bool shotActive = false;

        const uint8_t* explosionSprite = nullptr;   // 12 x 10, also the crater mask
        const uint8_t* playerSprite = nullptr;      // 13 x 8
        const uint8_t* invaderSprites[6] {};        // 12 x 8, kind * 2 + phase
        const uint8_t* ufoSprite = nullptr;         // 16 x 8
        const uint8_t* shieldSprite = nullptr;      // 20 x 16

        int32_t kills = 0;
        int32_t stepCountdown = 0;
        int32_t stepDelay = 20;
        int32_t ufoCounter = 0;
        int32_t invaderDx = 6;
        int32_t invaderDy = 0;
        int32_t animFrame = 1;
        int32_t lastHitInvader = -1;        // row * 11 + column, until the next invader step
        int32_t shieldDamage[4] {};
        int32_t ufoPeriod = 25;
        bool ufoActive = false;
        bool playerHit = false;
        int32_t hitFrames = 0;

        ArcadeObject player;
        ArcadeObject shot;
        ArcadeObject ufo;
        ArcadeObject shields[4];
        ArcadeObject bombs[2];
        ArcadeObject explosions[10];
        ArcadeObject invaders[5][11];
    };

    extern ArcadeGameState arcadeGame;

    // Points the state at the embedded sprite pictures.
    void selectArcadeSprites();

    void startNewGame();
    void runGameStep();
    void drawScore();
    void drawLives();
    void spawnExplosion (int x, int y);
    void checkForWin();
    void showGameOver();
    void animatePlayerHit();

    // Seeds the game's own random generator (bomb columns); startNewGame seeds
    // it with the clock.
    void seedArcadeRandom (unsigned int seed);

    // Keyboard and frame hooks of the display. A space press without shift,
    // ctrl or alt starts a game or fires; always reported as used.
    bool arcadeKeyPressed (const juce::KeyPress& key);

    // The player's step per frame after a key went down or up, from which arrows
    // are held now: right wins over left, and the step only returns to 0 once
    // both arrows are up.
    int arcadePlayerStep (bool keyWentDown, bool leftDown, bool rightDown, int currentStep) noexcept;

    // One display tick: the player moves unless frozen, then a game frame while
    // a game runs.
    void arcadeFrame (int playerStep);
}
