/*
 * A small invaders game that draws straight to the panel through the LcdFrameBuffer primitives,
 * with all its state in the single `arcadeGame` object. The host passes key presses to
 * arcadeKeyPressed(), which starts a game or fires, and turns held arrow keys into a step with
 * arcadePlayerStep(). It then calls arcadeFrame() once per frame; that moves the cannon and, while
 * a game runs, calls runGameStep(). runGameStep() moves the invaders every `stepDelay` frames, and
 * moves the bombs, the shot and the saucer on every frame. Objects are erased by filling their
 * last drawn box with black, so each `drawnX`/`drawnY` must match what is on screen.
 * selectArcadeSprites() must run before the first draw, because drawSprite() skips null sprites.
 */
#include "ArcadeGame.h"

#include "GameData.h"
#include "LcdFrameBuffer.h"

#include <cstdio>
#include <random>

// The game draws only through the panel's primitives.
using namespace LcdFrameBuffer;
using namespace ArcadeGame;

// The only game instance; every function below reaches it through the `game` alias.
ArcadeGame::ArcadeGameState ArcadeGame::arcadeGame;

ArcadeGame::ArcadeGameState::~ArcadeGameState()
{
    running = false;
}

namespace
{
    constexpr uint16_t black = 0x0000;
    constexpr uint16_t white = 0xFFFF;
    constexpr uint16_t red = 0xF800;

    constexpr int gridRows = 5;
    constexpr int gridColumns = 11;

    // Collision boxes; an invader counts 10 pixels high against the player
    // and the shields, 8 against the shot.
    constexpr int invaderWidth = 12, invaderHeight = 10, invaderSpriteHeight = 8;
    constexpr int playerWidth = 13, playerHeight = 8;
    constexpr int shieldWidth = 20, shieldHeight = 16;
    constexpr int ufoWidth = 16, ufoHeight = 8;
    constexpr int shotWidth = 1, shotHeight = 6;
    constexpr int bombWidth = 2, bombHeight = 4;
    constexpr int explosionWidth = 12, explosionHeight = 10;

    constexpr int playerStartX = 152, playerStartY = 160;
    constexpr int hitAnimationFrames = 20;
    constexpr int hitsPerShield = 20;
    // 55 is the whole 5 by 11 grid, so a win means every invader is gone.
    constexpr int killsToWin = 55;
    constexpr int invasionY = 162;
    constexpr int groundY = 170;

    // A generator of the game's own, so the game never reseeds the host's
    // C library generator.
    std::minstd_rand randomGenerator;

    ArcadeGameState& game = arcadeGame;

    bool overlaps (int ax, int ay, int aw, int ah, int bx, int by, int bw, int bh) noexcept
    {
        // Edges that only touch do not count: a 12-wide box at x 0 and a box at x 12 give 12 > 12,
        // which is false.
        return ax + aw > bx && bx + bw > ax && ay + ah > by && by + bh > ay;
    }

    const uint8_t* asBitmap (const char* data) noexcept
    {
        return reinterpret_cast<const uint8_t*> (data);
    }

    void drawSprite (const uint8_t* sprite, int x, int y, int w, int h)
    {
        if (sprite != nullptr)
            lcdDrawBitmap (sprite, x, y, w, h);
    }

    void drawPlayer()
    {
        drawSprite (game.playerSprite, game.player.x, game.player.y, playerWidth, playerHeight);
    }

    void drawInvader (int row, const ArcadeObject& invader)
    {
        // Row 0 uses the first sprite pair, rows 1 and 2 the second, rows 3 and 4 the third; for
        // example row 3 with animFrame 1 gives index 2 * 2 + 1 = 5.
        const int kind = row == 0 ? 0 : (row <= 2 ? 1 : 2);
        drawSprite (game.invaderSprites[kind * 2 + game.animFrame], invader.x, invader.y,
                    invaderWidth, invaderSpriteHeight);
    }

    void damageShield (int index)
    {
        auto& shield = game.shields[index];

        // The damage count goes back to zero only in startNewGame(), so a shield takes 20 hits in
        // all, from bombs and shots alike.
        if (++game.shieldDamage[index] >= hitsPerShield)
        {
            lcdFillRect (shield.x, shield.y, shieldWidth, shieldHeight, black);
            shield.active = false;
        }
    }

    bool anyInvaderActive()
    {
        for (auto& row : game.invaders)
            for (auto& invader : row)
                if (invader.active)
                    return true;

        return false;
    }

    void stepInvaders()
    {
        // Reloading the countdown here sets the pace; moveShot() lowers stepDelay as kills mount.
        game.stepCountdown = game.stepDelay;

        if (! game.ufoActive)
        {
            ++game.ufoCounter;

            // The counter grows only while no saucer flies and is zeroed on each launch, so the
            // saucer appears on every ufoPeriod-th invader step after the last one left.
            if (game.ufoCounter % game.ufoPeriod == 0)
            {
                game.ufo.x = 0;
                game.ufoActive = true;
                game.ufoCounter = 0;
            }
        }

        // A hit invader stays active and drawn until this step, so the explosion shows for one
        // full invader step before the invader is removed.
        if (game.lastHitInvader >= 0)
        {
            auto& hit = game.invaders[game.lastHitInvader / gridColumns][game.lastHitInvader % gridColumns];
            hit.active = false;
            lcdFillRect (hit.drawnX, hit.drawnY, invaderWidth, invaderHeight, black);
            game.lastHitInvader = -1;
        }

        // Every explosion lasts until the next invader step, however late in the interval it was
        // spawned.
        for (auto& explosion : game.explosions)
        {
            if (explosion.active)
            {
                lcdFillRect (explosion.x, explosion.y, explosionWidth, explosionHeight, black);
                explosion.active = false;
            }
        }

        for (int row = 0; row < gridRows; ++row)
        {
            for (int column = 0; column < gridColumns; ++column)
            {
                auto& invader = game.invaders[row][column];
                // Dead invaders move too, so the grid keeps its shape and the first invader's
                // position can steer the turns.
                invader.x += game.invaderDx;
                invader.y += game.invaderDy;

                if (invader.active)
                {
                    const auto& player = game.player;

                    if (overlaps (invader.x, invader.y, invaderWidth, invaderHeight,
                                  player.x, player.y, playerWidth, playerHeight))
                    {
                        lcdEraseSprite (game.explosionSprite, player.x, player.y);
                        animatePlayerHit();
                        // `continue` skips the redraw and leaves drawnX/drawnY at their old values
                        // for this invader.
                        continue;
                    }

                    for (auto& shield : game.shields)
                    {
                        // Ramming a shield destroys both; it counts as a kill for the win, but not
                        // toward the speed-up in moveShot().
                        if (shield.active && overlaps (invader.x, invader.y, invaderWidth, invaderHeight,
                                                       shield.x, shield.y, shieldWidth, shieldHeight))
                        {
                            lcdFillRect (shield.x, shield.y, shieldWidth, shieldHeight, black);
                            shield.active = false;
                            lcdFillRect (invader.x, invader.y, invaderWidth, invaderHeight, black);
                            spawnExplosion (invader.x, invader.y);
                            ++game.kills;
                            game.lastHitInvader = row * gridColumns + column;
                            checkForWin();
                            break;
                        }
                    }

                    if (invader.y >= invasionY)
                    {
                        showGameOver();
                        // This `break` ends only the current row; later rows still move on this
                        // step.
                        break;
                    }

                    lcdFillRect (invader.drawnX, invader.drawnY, invaderWidth, invaderHeight, black);
                    drawInvader (row, invader);
                }

                invader.drawnX = invader.x;
                invader.drawnY = invader.y;
            }
        }

        game.animFrame = 1 - game.animFrame;

        // The first invader leads the turns, alive or not.
        const auto& first = game.invaders[0][0];

        // From the start at x 50, nine steps of 6 reach 104; the grid then moves left and drops 8
        // on the next step, and dy returns to 0 on the step after that.
        if (first.x >= 100)
        {
            game.invaderDx = -6;
            game.invaderDy = 8;
        }
        else if (first.x <= 10)
        {
            game.invaderDx = 6;
            game.invaderDy = 8;
        }
        else
        {
            game.invaderDy = 0;
        }
    }

    void dropBomb (ArcadeObject& bomb)
    {
        // While a game runs some invader is always alive; the test only
        // keeps the column search from spinning when none is.
        if (! anyInvaderActive())
            return;

        for (;;)
        {
            // Draws columns until one holds a live invader; the bomb comes from the lowest live
            // invader in that column.
            const auto column = (int) (randomGenerator() % gridColumns);

            for (int row = gridRows - 1; row >= 0; --row)
            {
                const auto& invader = game.invaders[row][column];

                if (invader.active)
                {
                    // Centred under the sprite, 6 pixels in and 8 down (the sprite's height).
                    bomb.x = bomb.drawnX = invader.x + 6;
                    bomb.y = bomb.drawnY = invader.y + 8;
                    bomb.active = true;
                    return;
                }
            }
        }
    }

    void moveBomb (ArcadeObject& bomb)
    {
        if (! bomb.active)
        {
            // An empty bomb slot is refilled at once, so every slot carries a bomb whenever an
            // invader lives.
            dropBomb (bomb);
            return;
        }

        for (int k = 0; k < 4; ++k)
        {
            const auto& shield = game.shields[k];

            if (shield.active && overlaps (bomb.x, bomb.y, bombWidth, bombHeight,
                                           shield.x, shield.y, shieldWidth, shieldHeight))
            {
                lcdEraseSprite (game.explosionSprite, bomb.x, shield.y);
                bomb.active = false;
                damageShield (k);
                break;
            }
        }

        const auto& player = game.player;

        // The player test runs even if a shield stopped the bomb earlier in this frame.
        if (overlaps (bomb.x, bomb.y, bombWidth, bombHeight, player.x, player.y, playerWidth, playerHeight))
        {
            lcdEraseSprite (game.explosionSprite, player.x, player.y);
            bomb.active = false;
            animatePlayerHit();
            return;
        }

        // Both boxes are widened to 4 by 4: with shot.x 100 and bomb.x 102, the spans 99..103 and
        // 101..105 overlap, so a 1-pixel shot and a 2-pixel bomb can meet.
        if (game.shotActive && overlaps (game.shot.x - 1, game.shot.y, 4, 4, bomb.x - 1, bomb.y, 4, 4))
        {
            spawnExplosion (game.shot.x - 4, game.shot.y);
            bomb.active = false;
            game.shotActive = false;
        }

        if (bomb.y >= groundY)
        {
            lcdEraseSprite (game.explosionSprite, bomb.x - 4, bomb.y);
            bomb.active = false;
        }

        // The old drawing is erased and the bomb moves 2 pixels down even when it has just ended;
        // it is redrawn only if it is still active.
        lcdFillRect (bomb.x, bomb.drawnY, bombWidth, bombHeight, black);
        bomb.y += 2;
        bomb.drawnY = bomb.y;

        if (bomb.active)
            lcdFillRect (bomb.x, bomb.y, bombWidth, bombHeight, white);
    }

    int pointsForRow (int row) noexcept
    {
        return row == 0 ? 30 : (row <= 2 ? 20 : 10);
    }

    // Every test below uses the shot's position of this frame, even after an
    // earlier one has ended the shot.
    void moveShot()
    {
        if (! game.shotActive)
            return;

        auto& shot = game.shot;
        lcdFillRect (shot.drawnX, shot.drawnY, shotWidth, shotHeight, black);

        // The lambda's `return` leaves both loops at the first hit, so one shot kills at most one
        // invader.
        [&]
        {
            for (int row = 0; row < gridRows; ++row)
            {
                for (int column = 0; column < gridColumns; ++column)
                {
                    const auto& invader = game.invaders[row][column];

                    if (invader.active && overlaps (shot.x, shot.y, shotWidth, shotHeight,
                                                    invader.x, invader.y, invaderWidth, invaderSpriteHeight))
                    {
                        spawnExplosion (invader.x, invader.y);
                        ++game.kills;
                        game.shotActive = false;
                        game.lastHitInvader = row * gridColumns + column;

                        // Every third kill speeds up the invaders and delays the saucer. At most
                        // 18 of the 55 kills land here, so stepDelay never goes below 20 - 18 = 2.
                        if (game.kills % 3 == 0)
                        {
                            --game.stepDelay;
                            ++game.ufoPeriod;
                        }

                        game.score += pointsForRow (row);
                        drawScore();
                        checkForWin();
                        return;
                    }
                }
            }
        }();

        if (game.ufoActive && overlaps (shot.x, shot.y, shotWidth, shotHeight,
                                        game.ufo.x, game.ufo.y, ufoWidth, ufoHeight))
        {
            lcdFillRect (game.ufo.drawnX, game.ufo.y, ufoWidth, ufoHeight, black);
            spawnExplosion (game.ufo.x, game.ufo.y);
            game.score += 100;
            game.shotActive = false;
            game.ufoActive = false;
            drawScore();
        }

        // No `break`: if the shot spans two shields, both are damaged.
        for (int k = 0; k < 4; ++k)
        {
            const auto& shield = game.shields[k];

            if (shield.active && overlaps (shot.x, shot.y, shotWidth, shotHeight,
                                           shield.x, shield.y, shieldWidth, shieldHeight))
            {
                lcdEraseSprite (game.explosionSprite, shot.x, shield.y);
                game.shotActive = false;
                damageShield (k);
            }
        }

        // Reaching the top row ends the shot with an explosion.
        if (shot.y <= 8)
        {
            lcdFillRect (shot.x, shot.y, shotWidth, shotHeight, black);
            spawnExplosion (shot.x - 4, shot.y);
            game.shotActive = false;
        }
        else if (game.shotActive && game.lastHitInvader == -1)
        {
            // A shot fired while a hit is pending waits unseen at its start.
            shot.y -= 10;
            lcdFillRect (shot.x, shot.y, shotWidth, shotHeight, white);
            shot.drawnY = shot.y;
        }
    }

    void moveUfo()
    {
        if (! game.ufoActive)
            return;

        auto& ufo = game.ufo;
        lcdFillRect (ufo.drawnX, ufo.y, ufoWidth, ufoHeight, black);
        ufo.x += 2;
        ufo.drawnX = ufo.x;

        // Moving 2 pixels per frame from x 0, the saucer is gone after 151 frames.
        if (ufo.x > 300)
            game.ufoActive = false;
        else
            drawSprite (game.ufoSprite, ufo.x, ufo.y, ufoWidth, ufoHeight);
    }
}

// Points the sprites at the embedded bitmaps. The game keeps only pointers, so the data must
// outlive it.
void ArcadeGame::selectArcadeSprites()
{
    game.explosionSprite = asBitmap (GameData::explosion_rgb);
    game.playerSprite = asBitmap (GameData::player_rgb);
    game.invaderSprites[0] = asBitmap (GameData::invader_a0_rgb);
    game.invaderSprites[1] = asBitmap (GameData::invader_a1_rgb);
    game.invaderSprites[2] = asBitmap (GameData::invader_b0_rgb);
    game.invaderSprites[3] = asBitmap (GameData::invader_b1_rgb);
    game.invaderSprites[4] = asBitmap (GameData::invader_c0_rgb);
    game.invaderSprites[5] = asBitmap (GameData::invader_c1_rgb);
    game.ufoSprite = asBitmap (GameData::ufo_rgb);
    game.shieldSprite = asBitmap (GameData::shield_rgb);
}

void ArcadeGame::seedArcadeRandom (unsigned int seed)
{
    randomGenerator.seed (seed);
}

void ArcadeGame::startNewGame()
{
    lcdFillRect (0, 0, lcdWidth, lcdHeight, black);
    // startNewGame() reseeds on every call, so a fixed seed from seedArcadeRandom() only holds if
    // it is set after this.
    seedArcadeRandom ((unsigned int) lcdTime());

    for (int row = 0; row < gridRows; ++row)
    {
        for (int column = 0; column < gridColumns; ++column)
        {
            auto& invader = game.invaders[row][column];
            // Columns 20 pixels apart and rows 16 apart: invader [4][10] starts at x 250, y 74.
            invader.x = invader.drawnX = 50 + 20 * column;
            invader.y = invader.drawnY = 10 + 16 * row;
            invader.active = true;
        }
    }

    game.player.x = game.player.drawnX = playerStartX;
    game.player.y = playerStartY;
    game.ufo.x = 0;
    game.ufo.y = 2;

    for (auto& bomb : game.bombs)
        bomb.active = false;

    for (auto& explosion : game.explosions)
        explosion.active = false;

    // The white ground strip; bombs end at groundY, its top edge.
    lcdFillRect (0, groundY, lcdWidth, 16, white);

    game.stepDelay = 20;
    game.ufoCounter = 0;
    game.invaderDx = 6;
    game.invaderDy = 0;
    game.score = 0;
    game.lives = 3;
    game.playerFrozen = false;
    game.shotActive = false;
    game.kills = 0;
    // A countdown of 0 makes the first runGameStep() step the invaders at once; they are not drawn
    // before that.
    game.stepCountdown = 0;
    game.animFrame = 1;
    game.lastHitInvader = -1;
    game.ufoPeriod = 25;
    game.ufoActive = false;

    for (int k = 0; k < 4; ++k)
    {
        auto& shield = game.shields[k];
        shield.x = 60 + 60 * k;
        shield.y = 140;
        shield.active = true;
        drawSprite (game.shieldSprite, shield.x, shield.y, shieldWidth, shieldHeight);
        game.shieldDamage[k] = 0;
    }

    drawPlayer();
    drawScore();
    drawLives();

    // hitFrames stays: it returns to 0 whenever a hit animation ends.
    game.playerHit = false;
}

void ArcadeGame::runGameStep()
{
    // When the hit branch returns early, the flag stays up, so arcadeFrame() does not move the
    // cannon during the explosion or on the frame after it. startNewGame() lowers it again.
    game.playerFrozen = true;

    if (game.playerHit)
    {
        animatePlayerHit();
        return;
    }

    // The countdown runs only while no hit animation plays, so the invaders pause along with
    // everything else.
    if (--game.stepCountdown <= 0)
        stepInvaders();

    auto& player = game.player;

    // arcadeFrame() changes only x; the cannon is redrawn here, once per frame at most.
    if (player.x != player.drawnX)
    {
        lcdFillRect (player.drawnX, player.y, playerWidth, playerHeight, black);
        drawPlayer();
        player.drawnX = player.x;
    }

    for (auto& bomb : game.bombs)
        moveBomb (bomb);

    moveShot();
    moveUfo();

    game.playerFrozen = false;
}

void ArcadeGame::drawScore()
{
    char text[32];
    // The score is padded to four digits: a score of 120 reads "Score: 0120".
    std::snprintf (text, sizeof (text), "Score: %04d", (int) game.score);

    lcdFillRect (122, 200, 198, 40, black);
    lcdSetTextSize (24);
    lcdSetTextColor (white);
    lcdDrawText (text, 130, 206);
}

void ArcadeGame::drawLives()
{
    lcdFillRect (0, 190, lcdWidth, 8, black);

    // One cannon icon per remaining life, 16 pixels apart, drawn after the strip is cleared.
    for (int i = 0; i < game.lives; ++i)
        drawSprite (game.playerSprite, 10 + 16 * i, 190, playerWidth, playerHeight);
}

// The first free slot is used; when every slot is busy, the explosion is neither drawn nor
// recorded.
void ArcadeGame::spawnExplosion (int x, int y)
{
    for (auto& explosion : game.explosions)
    {
        if (! explosion.active)
        {
            explosion.active = true;
            explosion.x = x;
            explosion.y = y;
            drawSprite (game.explosionSprite, x, y, explosionWidth, explosionHeight);
            return;
        }
    }
}

void ArcadeGame::checkForWin()
{
    if (game.kills < killsToWin)
        return;

    lcdSetTextSize (32);
    lcdSetTextColor (red);
    // A red copy with a white copy one pixel to its right.
    lcdDrawText (" YOU WIN! ", 80, 16);
    lcdSetTextColor (white);
    lcdDrawText (" YOU WIN! ", 81, 16);
    game.running = false;
}

void ArcadeGame::showGameOver()
{
    game.running = false;
    // Four white copies, offset by 2 pixels in each direction, with a red copy centred on top,
    // outline the text.
    lcdSetTextSize (32);
    lcdSetTextColor (white);
    lcdDrawText ("GAME OVER", 78, 16);
    lcdDrawText ("GAME OVER", 82, 16);
    lcdDrawText ("GAME OVER", 80, 14);
    lcdDrawText ("GAME OVER", 80, 18);
    lcdSetTextColor (red);
    lcdDrawText ("GAME OVER", 80, 16);
}

void ArcadeGame::animatePlayerHit()
{
    ++game.hitFrames;
    game.playerHit = true;

    auto& player = game.player;

    // hitFrames runs from 1 to 19 with the jittering explosion; on the 20th call a life is lost.
    if (game.hitFrames < hitAnimationFrames)
    {
        // The explosion jitters two pixels either side of the cannon.
        lcdFillRect (player.x - 2, player.y, 16, 10, black);
        drawSprite (game.explosionSprite, (game.hitFrames % 2) != 0 ? player.x + 2 : player.x - 2, player.y,
                    explosionWidth, explosionHeight);
        return;
    }

    // A life is taken only when the animation ends, not at the moment of the hit.
    --game.lives;
    game.playerHit = false;
    game.hitFrames = 0;
    drawLives();

    if (game.lives <= 0)
    {
        showGameOver();
        return;
    }

    // Clears the strip from y 158 to 169 so the cannon's last explosion frame goes before the
    // respawn.
    lcdFillRect (0, 158, lcdWidth, 12, black);
    player.x = player.drawnX = playerStartX;
    player.y = playerStartY;
    drawPlayer();
}

bool ArcadeGame::arcadeKeyPressed (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();

    // Space works only with no shift, ctrl or alt held; the first press starts a game, later
    // presses fire.
    if (key.getKeyCode() == juce::KeyPress::spaceKey
        && ! (modifiers.isShiftDown() || modifiers.isCtrlDown() || modifiers.isAltDown()))
    {
        if (! game.running)
        {
            game.running = true;
            startNewGame();
        }
        else if (! game.shotActive)
        {
            game.shotActive = true;
            game.shot.x = game.shot.drawnX = game.player.x + 6;
            game.shot.y = game.shot.drawnY = game.player.y - 6;
        }
    }

    // Reports every key as handled, space or not.
    return true;
}

int ArcadeGame::arcadePlayerStep (bool keyWentDown, bool leftDown, bool rightDown, int currentStep) noexcept
{
    if (keyWentDown)
    {
        if (leftDown)
            currentStep = -2;

        // If both arrows are held when a key goes down, right wins because it is tested last.
        if (rightDown)
            currentStep = 2;
    }
    else if (! leftDown && ! rightDown)
    {
        // When one arrow is released while the other is still held, the step stays as it was: hold
        // left (-2), press right (2), release right, and the step stays 2.
        currentStep = 0;
    }

    return currentStep;
}

void ArcadeGame::arcadeFrame (int playerStep)
{
    if (! game.playerFrozen)
    {
        const auto x = game.player.x + playerStep;

        // Both bounds are exclusive: at x 18, a step of -2 gives 16, which is rejected, so the
        // cannon stops at 18. With no game running, x still moves but is not redrawn until a step
        // runs.
        if (x > 16 && x < 290)
            game.player.x = x;
    }

    if (game.running)
        runGameStep();
}
