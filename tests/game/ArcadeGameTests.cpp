/*
 * Drives the arcade game headlessly through its global arcadeGame state. Each fixture test creates
 * a frame buffer, starts a game with the space key and a fixed random seed, then advances it with
 * arcadeFrame and checks both state fields and drawn pixels. The helpers force or suppress invader
 * steps through stepCountdown, disarm freshly spawned bombs, and place objects by setting logical
 * and drawn positions together. Because arcadeGame persists from test to test, SetUp clears the
 * flags an earlier test may have left set.
 */
#include "ArcadeGame.h"
#include "GameTestSupport.h"

#include <gtest/gtest.h>

using namespace ArcadeGame;
using namespace GameTestSupport;
using namespace LcdFrameBuffer;

namespace
{
    // A plain space with no modifiers; spaces with modifiers are consumed without starting a game.
    const juce::KeyPress space (juce::KeyPress::spaceKey);

    // A game run headlessly, frame by frame, on a frame buffer of its own.
    struct ArcadeGameTest : ::testing::Test
    {
        void SetUp() override
        {
            lcdCreateFrameBuffer();
            selectArcadeSprites();
            // arcadeGame outlives each test, so these flags are cleared by hand; hitFrames in
            // particular survives starting a game, as HitCountLeftByAnEndedGameShortensTheNextHit
            // shows.
            arcadeGame.running = false;
            arcadeGame.playerFrozen = false;
            arcadeGame.hitFrames = 0;
            startGame();
        }

        void TearDown() override
        {
            arcadeGame.running = false;
            lcdDeleteFrameBuffer();
        }

        void startGame()
        {
            ASSERT_FALSE (arcadeGame.running);
            // The press must be reported as handled and must leave the game running; reseeding
            // after the start gives every test the same random sequence from its first frame.
            EXPECT_TRUE (arcadeKeyPressed (space));
            ASSERT_TRUE (arcadeGame.running);
            seedArcadeRandom (417);
        }

        // A new bomb picks its invader on the frame it is inactive and only
        // falls from the next one; disarming both after every frame keeps
        // bombs out of tests about something else.
        static void disarmBombs()
        {
            for (auto& bomb : arcadeGame.bombs)
                bomb.active = false;
        }

        static void frame (int playerStep = 0)
        {
            arcadeFrame (playerStep);
            disarmBombs();
        }

        static void frameWithBombs (int playerStep = 0)
        {
            arcadeFrame (playerStep);
        }

        // A frame that is also an invader step.
        static void invaderStep()
        {
            // With the countdown at 1 the coming frame performs an invader step, after which the
            // countdown is reloaded from stepDelay (20 at the start).
            arcadeGame.stepCountdown = 1;
            frame();
        }

        // A frame with no invader step.
        static void quietFrame (int playerStep = 0)
        {
            // A countdown of 100 cannot run out within one frame, so the grid and anything waiting
            // for a step stay put.
            arcadeGame.stepCountdown = 100;
            frame (playerStep);
        }

        // A frame with no invader step that keeps its bombs.
        static void quietFrameWithBombs()
        {
            arcadeGame.stepCountdown = 100;
            frameWithBombs();
        }

        static ArcadeObject& invader (int row, int column)  { return arcadeGame.invaders[row][column]; }

        static void place (ArcadeObject& object, int x, int y)
        {
            // Setting the drawn position too keeps it equal to the logical one, so checks of
            // drawnX and drawnY start from the placed point.
            object.x = object.drawnX = x;
            object.y = object.drawnY = y;
        }

        static void aimShot (int x, int y)
        {
            // Puts a flying shot at the point without a key press, so hit tests need not wait for
            // it to climb.
            arcadeGame.shotActive = true;
            place (arcadeGame.shot, x, y);
        }

        static void dropBombAt (int index, int x, int y)
        {
            auto& bomb = arcadeGame.bombs[index];
            place (bomb, x, y);
            // A bomb made active here falls from the very next frame, unlike a newly spawned one.
            bomb.active = true;
        }

        static const uint8_t* invaderSprite (int row, int phase)
        {
            // Rows map to three sprite kinds, row 0, rows 1 and 2, and rows 3 and 4, each with two
            // phases stored side by side; row 2 in phase 1 reads index 1 * 2 + 1 = 3.
            const int kind = row == 0 ? 0 : (row <= 2 ? 1 : 2);
            return arcadeGame.invaderSprites[kind * 2 + phase];
        }

        static bool showsCrater (int x, int y)
        {
            // The explosion sprite is 12 by 10 pixels of three bytes each; wherever a pixel's
            // first byte is 255 the frame must be black, so the crater has the sprite's shape.
            // Rows above the top of the screen are skipped.
            for (int row = 0; row < 10; ++row)
                for (int column = 0; column < 12; ++column)
                {
                    const auto* p = arcadeGame.explosionSprite + (row * 12 + column) * 3;

                    if (p[0] == 255 && y + row >= 0 && ! (framePixel (x + column, y + row) == black))
                        return false;
                }

            return true;
        }

        // Whether the score area shows exactly what "text" draws there.
        static bool showsScoreText (const char* text)
        {
            // The shown pixels are copied first because the reference text is then drawn over the
            // same area, which leaves the expected text there whatever the result.
            const auto shown = lcdFrameBuffer->getClippedImage ({ 122, 200, 198, 40 }).createCopy();
            lcdFillRect (122, 200, 198, 40, 0x0000);
            lcdSetTextSize (24);
            lcdSetTextColor (0xFFFF);
            lcdDrawText (text, 130, 206);

            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 198; ++x)
                    if (shown.getPixelAt (x, y) != lcdFrameBuffer->getPixelAt (122 + x, 200 + y))
                        return false;

            return true;
        }
    };
}

// Three lives and zero score at the starting speeds; the ground band is fully near white, four
// shields stand 60 apart from x 60, the cannon sits at 152 and the three life icons at 10, 26 and
// 42.
TEST_F (ArcadeGameTest, NewGameDrawsGroundShieldsPlayerScoreAndLives)
{
    EXPECT_EQ (arcadeGame.lives, 3);
    EXPECT_EQ (arcadeGame.score, 0);
    EXPECT_EQ (arcadeGame.stepDelay, 20);
    EXPECT_EQ (arcadeGame.ufoPeriod, 25);
    EXPECT_EQ (arcadeGame.animFrame, 1);
    EXPECT_EQ (arcadeGame.lastHitInvader, -1);

    EXPECT_EQ (countPixels (0, 170, 320, 16, nearWhite), 320 * 16);

    for (int k = 0; k < 4; ++k)
    {
        EXPECT_TRUE (arcadeGame.shields[k].active);
        EXPECT_TRUE (showsBitmap (arcadeGame.shieldSprite, 60 + 60 * k, 140, 20, 16)) << k;
    }

    EXPECT_TRUE (showsBitmap (arcadeGame.playerSprite, 152, 160, 13, 8));

    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (showsBitmap (arcadeGame.playerSprite, 10 + 16 * i, 190, 13, 8)) << i;

    EXPECT_TRUE (showsScoreText ("Score: 0000"));

    // The invaders only appear with the first frame.
    EXPECT_TRUE (isAreaBlack (0, 0, 320, 140));
}

TEST_F (ArcadeGameTest, FirstFrameStepsTheGridAtOnceThenEveryTwentyFrames)
{
    // Invader (r, c) lands at (56 + 20c, 10 + 16r), so (4, 10) is at (256, 74); it is drawn in
    // phase 1 while animFrame has already toggled to 0.
    frame();

    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 11; ++column)
        {
            auto& it = invader (row, column);
            EXPECT_EQ (it.x, 56 + 20 * column);
            EXPECT_EQ (it.y, 10 + 16 * row);
            EXPECT_TRUE (showsBitmap (invaderSprite (row, 1), it.x, it.y, 12, 8)) << row << "," << column;
        }

    EXPECT_EQ (arcadeGame.animFrame, 0);
    EXPECT_EQ (arcadeGame.stepCountdown, 20);
    EXPECT_TRUE (isAreaBlack (50, 10, 6, 8));
    saveFrameBuffer ("game-first-frame.png");

    // Nineteen more frames leave the grid where it is; the twentieth steps it 6 pixels right,
    // draws phase 0 and blanks the 6 columns it left.
    for (int i = 0; i < 19; ++i)
        frame();

    EXPECT_EQ (invader (0, 0).x, 56);

    frame();
    EXPECT_EQ (invader (0, 0).x, 62);
    EXPECT_TRUE (showsBitmap (invaderSprite (0, 0), 62, 10, 12, 8));
    EXPECT_TRUE (isAreaBlack (56, 10, 6, 10));
}

TEST_F (ArcadeGameTest, GridTurnsAndDropsInTheSameStepEvenWithTheLeaderDestroyed)
{
    invader (0, 0).active = false;

    struct Expected { int step, x, y; };
    // The grid goes right from 56 to 104, where column 10 ends at 304 + 12 = 316; step 10 reverses
    // and drops 8 in one go to (98, 18); it then goes left 14 steps to 8, and step 26 reverses and
    // drops again.
    const Expected path[] { { 1, 56, 10 }, { 9, 104, 10 }, { 10, 98, 18 }, { 11, 92, 18 },
                            { 25, 8, 18 }, { 26, 14, 26 }, { 27, 20, 26 } };

    int step = 0;

    for (auto& expected : path)
    {
        while (step < expected.step)
        {
            invaderStep();
            ++step;
        }

        EXPECT_EQ (invader (0, 0).x, expected.x) << "step " << step;
        EXPECT_EQ (invader (0, 0).y, expected.y) << "step " << step;
        // The far corner keeps its offset of 200 and 64, so the grid moved as one block, dead
        // leader included.
        EXPECT_EQ (invader (4, 10).x, expected.x + 200) << "step " << step;
        EXPECT_EQ (invader (4, 10).y, expected.y + 64) << "step " << step;
    }

    // The destroyed leader moved unseen.
    EXPECT_TRUE (isAreaBlack (8, 18, 24, 16));
    // The drawn phase is the one from before animFrame toggled on the last step.
    EXPECT_TRUE (showsBitmap (invaderSprite (0, 1 - arcadeGame.animFrame), invader (0, 1).x, invader (0, 1).y, 12, 8));
}

TEST_F (ArcadeGameTest, InvaderTouchingAShieldDestroysItAsAKillWithoutPoints)
{
    frame();
    arcadeGame.kills = 2;

    auto& it = invader (4, 0);
    // Stepping to (56, 135) overlaps shield 0 at x 60 to 79 from y 140, which goes at once; the
    // invader becomes kill 3 and pending hit 4 * 11 + 0 = 44 but scores nothing.
    place (it, 50, 135);
    invaderStep();

    EXPECT_FALSE (arcadeGame.shields[0].active);
    EXPECT_EQ (arcadeGame.kills, 3);
    EXPECT_EQ (arcadeGame.score, 0);
    EXPECT_EQ (arcadeGame.lastHitInvader, 44);
    EXPECT_EQ (arcadeGame.stepDelay, 20);      // only shot kills speed the grid up
    EXPECT_EQ (arcadeGame.ufoPeriod, 25);
    EXPECT_TRUE (isAreaBlack (69, 145, 11, 11));
    EXPECT_TRUE (showsBitmap (invaderSprite (4, 0), 56, 135, 12, 8));
    EXPECT_TRUE (arcadeGame.shields[1].active);

    // The next step settles the pending hit: the invader dies, its area is cleared and
    // lastHitInvader returns to -1 with no second kill counted.
    invaderStep();
    EXPECT_FALSE (it.active);
    EXPECT_EQ (arcadeGame.lastHitInvader, -1);
    EXPECT_TRUE (isAreaBlack (56, 135, 12, 10));
    EXPECT_EQ (arcadeGame.kills, 3);
}

TEST_F (ArcadeGameTest, InvaderReachingThePlayerStartsAHitAndIsNotRedrawn)
{
    frame();
    auto& it = invader (4, 5);
    // Stepped to x 152, the invader overlaps the cannon at 152 to 164 from y 160, starting hit
    // frame 1; its x moves but drawnX stays 146 and the explosion is drawn at (154, 160).
    place (it, 146, 155);
    invaderStep();

    EXPECT_TRUE (arcadeGame.playerHit);
    EXPECT_EQ (arcadeGame.hitFrames, 1);
    EXPECT_TRUE (it.active);
    EXPECT_EQ (it.x, 152);
    EXPECT_EQ (it.drawnX, 146);
    EXPECT_TRUE (showsBitmap (arcadeGame.explosionSprite, 154, 160, 12, 10));
}

TEST_F (ArcadeGameTest, ShotKillScoresByRow)
{
    const int points[] { 30, 20, 20, 10, 10 };

    for (int row = 0; row < 5; ++row)
    {
        SCOPED_TRACE (row);

        if (row > 0)
        {
            // Each row gets a fresh game with the score back at 0; running is cleared first
            // because startGame asserts a stopped game.
            arcadeGame.running = false;
            startGame();
        }

        frame();
        auto& target = invader (row, 3);
        // Aimed inside the target's sprite, the shot hits during this quiet frame, before any
        // invader step.
        aimShot (target.x + 5, target.y + 2);
        quietFrame();

        EXPECT_EQ (arcadeGame.score, points[row]);
        EXPECT_EQ (arcadeGame.kills, 1);
        EXPECT_FALSE (arcadeGame.shotActive);
        // The hit index is row * 11 + column, so row 2 column 3 gives 25; the kill stays pending
        // under an explosion until the next invader step.
        EXPECT_EQ (arcadeGame.lastHitInvader, row * 11 + 3);
        EXPECT_TRUE (arcadeGame.explosions[0].active);
        EXPECT_TRUE (showsBitmap (arcadeGame.explosionSprite, target.x, target.y, 12, 10));

        char expected[32];
        std::snprintf (expected, sizeof (expected), "Score: %04d", points[row]);
        EXPECT_TRUE (showsScoreText (expected));

        invaderStep();
        EXPECT_FALSE (target.active);
        EXPECT_FALSE (arcadeGame.explosions[0].active);
        // The cleared strip is 24 wide, starting six pixels left of the drawn x.
        EXPECT_TRUE (isAreaBlack (target.drawnX - 6, target.drawnY, 24, 10));
    }
}

TEST_F (ArcadeGameTest, EveryThirdKillByAShotSpeedsTheGridUp)
{
    frame();

    // The grid speeds up when the kill makes the count a multiple of three: 2 to 3, 5 to 6 and 53
    // to 54 do, while 0 to 1, 1 to 2 and 3 to 4 do not. Each speed-up lowers stepDelay by one and
    // raises ufoPeriod by one.
    const struct { int killsBefore; bool speedsUp; } cases[] {
        { 0, false }, { 1, false }, { 2, true }, { 3, false }, { 5, true }, { 53, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.killsBefore);
        arcadeGame.kills = c.killsBefore;
        arcadeGame.stepDelay = 20;
        arcadeGame.ufoPeriod = 25;
        // The previous round left its kill pending, and a pending hit holds a shot back, so it is
        // cleared and the target revived each round.
        arcadeGame.lastHitInvader = -1;

        auto& target = invader (2, 2);
        target.active = true;
        aimShot (target.x + 1, target.y);
        quietFrame();

        EXPECT_EQ (arcadeGame.kills, c.killsBefore + 1);
        EXPECT_EQ (arcadeGame.stepDelay, c.speedsUp ? 19 : 20);
        EXPECT_EQ (arcadeGame.ufoPeriod, c.speedsUp ? 26 : 25);
    }
}

TEST_F (ArcadeGameTest, UfoStartsEveryPeriodOfStepsCrossesAndScoresAHundred)
{
    // The saucer starts on the 25th step, which is ufoPeriod, at x 2, and then moves 2 pixels a
    // frame whether or not the grid steps.
    for (int step = 1; step < 25; ++step)
        invaderStep();

    EXPECT_FALSE (arcadeGame.ufoActive);
    invaderStep();
    ASSERT_TRUE (arcadeGame.ufoActive);
    EXPECT_EQ (arcadeGame.ufoCounter, 0);
    EXPECT_EQ (arcadeGame.ufo.x, 2);
    EXPECT_TRUE (showsBitmap (arcadeGame.ufoSprite, 2, 2, 16, 8));

    quietFrame();
    EXPECT_EQ (arcadeGame.ufo.x, 4);
    EXPECT_TRUE (showsBitmap (arcadeGame.ufoSprite, 4, 2, 16, 8));
    EXPECT_TRUE (isAreaBlack (2, 2, 2, 8));

    // No steps count towards the next saucer while one flies.
    invaderStep();
    EXPECT_EQ (arcadeGame.ufoCounter, 0);

    // It stays active up to x 300 and leaves when the next frame takes it to 302, clearing its
    // last place.
    while (arcadeGame.ufo.x < 300)
        quietFrame();

    EXPECT_TRUE (arcadeGame.ufoActive);
    quietFrame();
    EXPECT_EQ (arcadeGame.ufo.x, 302);
    EXPECT_FALSE (arcadeGame.ufoActive);
    EXPECT_TRUE (isAreaBlack (290, 2, 30, 8));

    // A shot into the saucer.
    arcadeGame.ufoActive = true;
    place (arcadeGame.ufo, 100, 2);
    // The point (105, 9) lies inside the 16 by 8 saucer at (100, 2).
    aimShot (105, 9);
    quietFrame();

    EXPECT_EQ (arcadeGame.score, 100);
    EXPECT_FALSE (arcadeGame.ufoActive);
    EXPECT_FALSE (arcadeGame.shotActive);
    EXPECT_TRUE (showsBitmap (arcadeGame.explosionSprite, 100, 2, 12, 10));
    EXPECT_TRUE (showsScoreText ("Score: 0100"));
}

TEST_F (ArcadeGameTest, HitAnimationJittersNineteenFramesThenThePlayerReturns)
{
    frame();
    arcadeGame.player.x = 100;
    // The quiet frame moves the cannon to x 100 before the bomb at (105, 158) falls into it; hit
    // frame 1 draws the explosion at 102, and frame 2 draws it at player.x - 2.
    quietFrame();
    dropBombAt (0, 105, 158);
    frameWithBombs();
    disarmBombs();

    EXPECT_TRUE (arcadeGame.playerHit);
    EXPECT_EQ (arcadeGame.hitFrames, 1);
    EXPECT_TRUE (showsBitmap (arcadeGame.explosionSprite, 102, 160, 12, 10));

    // A zero countdown would step the grid on the next frame, yet for the whole hit the grid, the
    // cannon and the lives stay unchanged, even with a step of 2 requested.
    arcadeGame.stepCountdown = 0;
    const auto gridX = invader (0, 0).x;

    frame();
    EXPECT_EQ (arcadeGame.hitFrames, 2);
    EXPECT_TRUE (showsBitmap (arcadeGame.explosionSprite, arcadeGame.player.x - 2, 160, 12, 10));
    const auto frozenX = arcadeGame.player.x;

    for (int hitFrame = 3; hitFrame < 20; ++hitFrame)
    {
        frame (2);
        EXPECT_EQ (arcadeGame.hitFrames, hitFrame);
        EXPECT_TRUE (arcadeGame.playerHit);
        EXPECT_TRUE (arcadeGame.playerFrozen);
    }

    EXPECT_EQ (arcadeGame.player.x, frozenX);
    EXPECT_EQ (invader (0, 0).x, gridX);
    EXPECT_EQ (arcadeGame.lives, 3);

    // Frame 20 ends the hit: one life is lost, the cannon is back at 152 with its old area
    // cleared, and the third life icon at 42 is erased.
    frame();
    EXPECT_FALSE (arcadeGame.playerHit);
    EXPECT_EQ (arcadeGame.hitFrames, 0);
    EXPECT_EQ (arcadeGame.lives, 2);
    EXPECT_EQ (arcadeGame.player.x, 152);
    EXPECT_EQ (arcadeGame.player.drawnX, 152);
    EXPECT_TRUE (showsBitmap (arcadeGame.playerSprite, 152, 160, 13, 8));
    EXPECT_TRUE (isAreaBlack (0, 158, 150, 12));
    EXPECT_TRUE (showsBitmap (arcadeGame.playerSprite, 26, 190, 13, 8));
    EXPECT_TRUE (isAreaBlack (42, 190, 13, 8));
    EXPECT_TRUE (arcadeGame.running);

    // The game goes on, the grid steps again.
    frame();
    EXPECT_FALSE (arcadeGame.playerFrozen);
    EXPECT_NE (invader (0, 0).x, gridX);
}

TEST_F (ArcadeGameTest, LosingTheLastLifeEndsTheGame)
{
    frame();
    // With one life left, the twentieth hit frame ends the game: lives drop to 0, running turns
    // false, the red game-over text is drawn and the last icon is cleared.
    arcadeGame.lives = 1;
    dropBombAt (1, 160, 157);
    frameWithBombs();
    disarmBombs();

    for (int i = 0; i < 19; ++i)
        frame();

    EXPECT_EQ (arcadeGame.lives, 0);
    EXPECT_FALSE (arcadeGame.running);
    EXPECT_GT (countPixels (70, 14, 180, 40, red), 50);
    EXPECT_TRUE (isAreaBlack (0, 190, 60, 8));
    saveFrameBuffer ("game-over.png");
}

TEST_F (ArcadeGameTest, BombsFallCraterShieldsAndGroundAndMeetShots)
{
    frame();

    // Falls two pixels a frame, drawn near white.
    dropBombAt (0, 200, 100);
    quietFrameWithBombs();
    EXPECT_EQ (arcadeGame.bombs[0].y, 102);
    EXPECT_EQ (countPixels (200, 102, 2, 4, nearWhite), 8);
    EXPECT_TRUE (isAreaBlack (200, 100, 2, 2));
    disarmBombs();

    // Into a shield: a crater at the shield's top edge, at the bomb's x.
    dropBombAt (0, 125, 137);
    quietFrameWithBombs();
    EXPECT_FALSE (arcadeGame.bombs[0].active);
    EXPECT_EQ (arcadeGame.shieldDamage[1], 1);
    EXPECT_TRUE (showsCrater (125, 140));
    EXPECT_TRUE (arcadeGame.shields[1].active);
    disarmBombs();

    // The twentieth hit removes the shield.
    arcadeGame.shieldDamage[1] = 19;
    dropBombAt (0, 135, 138);
    quietFrameWithBombs();
    EXPECT_FALSE (arcadeGame.shields[1].active);
    EXPECT_TRUE (isAreaBlack (120, 140, 20, 16));
    disarmBombs();

    // Into the ground band.
    dropBombAt (0, 250, 170);
    quietFrameWithBombs();
    EXPECT_FALSE (arcadeGame.bombs[0].active);
    EXPECT_TRUE (showsCrater (246, 170));
    disarmBombs();

    // Into a shot: both go, with an explosion.
    aimShot (100, 100);
    // The bomb falls to y 99 and meets the shot at (100, 100); both vanish, and the explosion sits
    // four pixels left of the shot, at 96.
    dropBombAt (0, 101, 97);
    quietFrameWithBombs();
    EXPECT_FALSE (arcadeGame.bombs[0].active);
    EXPECT_FALSE (arcadeGame.shotActive);
    EXPECT_TRUE (showsBitmap (arcadeGame.explosionSprite, 96, 100, 12, 10));
}

TEST_F (ArcadeGameTest, NewBombsLeaveFromTheLowestLiveInvaderOfAColumn)
{
    frame();

    // With rows 3 and 4 dead, row 2 is the lowest in every column, so each new bomb starts at that
    // row's y + 8 and at an invader's x + 6, which is x0 + 6 plus a multiple of 20.
    for (int column = 0; column < 11; ++column)
    {
        invader (3, column).active = false;
        invader (4, column).active = false;
    }

    quietFrameWithBombs();

    for (auto& bomb : arcadeGame.bombs)
    {
        ASSERT_TRUE (bomb.active);
        EXPECT_EQ (bomb.y, invader (2, 0).y + 8);
        EXPECT_EQ ((bomb.x - 6 - invader (2, 0).x) % 20, 0);
        EXPECT_EQ (bomb.drawnX, bomb.x);
        EXPECT_EQ (bomb.drawnY, bomb.y);
    }

    // They fall from the next frame on.
    const auto startY = arcadeGame.bombs[0].y;
    quietFrameWithBombs();
    EXPECT_EQ (arcadeGame.bombs[0].y, startY + 2);
}

TEST_F (ArcadeGameTest, ShotClimbsTenPixelsAFrameAndBurstsAtTheTop)
{
    frame();
    // From the cannon at x 30 the shot starts at (36, 154), six right of the cannon and six above
    // its top, then climbs 10 pixels a frame, drawn as a 1 by 6 line.
    arcadeGame.player.x = 30;
    quietFrame();
    EXPECT_TRUE (arcadeKeyPressed (space));
    ASSERT_TRUE (arcadeGame.shotActive);
    EXPECT_EQ (arcadeGame.shot.x, 36);
    EXPECT_EQ (arcadeGame.shot.y, 154);

    quietFrame();
    EXPECT_EQ (arcadeGame.shot.y, 144);
    EXPECT_EQ (countPixels (36, 144, 1, 6, nearWhite), 6);

    // Space while the shot flies changes nothing.
    arcadeGame.player.x = 80;
    EXPECT_TRUE (arcadeKeyPressed (space));
    EXPECT_EQ (arcadeGame.shot.x, 36);

    quietFrame();
    EXPECT_EQ (arcadeGame.shot.y, 134);
    EXPECT_TRUE (isAreaBlack (36, 140, 1, 4));

    // Going down by tens from 154 the shot reaches 4 and is still flying there; the next frame
    // bursts it at (32, 4).
    while (arcadeGame.shot.y > 8)
        quietFrame();

    EXPECT_EQ (arcadeGame.shot.y, 4);
    EXPECT_TRUE (arcadeGame.shotActive);
    quietFrame();
    EXPECT_FALSE (arcadeGame.shotActive);
    EXPECT_TRUE (showsBitmap (arcadeGame.explosionSprite, 32, 4, 12, 10));
}

TEST_F (ArcadeGameTest, ShotFiredWhileAHitIsPendingWaitsUnseen)
{
    frame();
    arcadeGame.player.x = 30;
    quietFrame();
    // A pending hit holds the new shot undrawn at its start point until the next invader step
    // settles the hit; only then does it climb.
    arcadeGame.lastHitInvader = 7;

    EXPECT_TRUE (arcadeKeyPressed (space));
    quietFrame();
    quietFrame();

    EXPECT_TRUE (arcadeGame.shotActive);
    EXPECT_EQ (arcadeGame.shot.y, 154);
    EXPECT_TRUE (isAreaBlack (36, 100, 1, 60));

    invaderStep();
    EXPECT_EQ (arcadeGame.shot.y, 144);
}

TEST_F (ArcadeGameTest, ShotIntoAShieldBitesACrater)
{
    frame();
    arcadeGame.player.x = 62;     // shot at x 68, under shield 0
    quietFrame();
    EXPECT_TRUE (arcadeKeyPressed (space));
    // The first climb, from 154 to 144, lands inside shield 0 between y 140 and 155, so the shot
    // stops there and bites a crater at its own x.
    quietFrame();

    EXPECT_FALSE (arcadeGame.shotActive);
    EXPECT_EQ (arcadeGame.shieldDamage[0], 1);
    EXPECT_TRUE (showsCrater (68, 140));
}

TEST_F (ArcadeGameTest, WinAtFiftyFiveKills)
{
    frame();
    // 55 kills is all 5 rows of 11; the 55th ends the game at once with the win text, and later
    // frames keep the final state until space starts a new game with kills back at 0.
    arcadeGame.kills = 54;
    auto& target = invader (1, 1);
    aimShot (target.x + 2, target.y);
    quietFrame();

    EXPECT_EQ (arcadeGame.kills, 55);
    EXPECT_FALSE (arcadeGame.running);
    EXPECT_GT (countReddish (78, 16, 242, 34), 20);
    EXPECT_GT (countPixels (80, 16, 240, 32, nearWhite), 100);
    saveFrameBuffer ("game-win.png");

    // The last screen stays; space starts over.
    const auto kills = arcadeGame.kills;
    frame();
    EXPECT_EQ (arcadeGame.kills, kills);
    startGame();
    EXPECT_EQ (arcadeGame.kills, 0);
}

TEST_F (ArcadeGameTest, ShieldKillCanWinToo)
{
    frame();
    arcadeGame.kills = 54;
    // The same placement as in the shield test makes the shield kill the 55th.
    place (invader (4, 0), 50, 135);
    invaderStep();

    EXPECT_EQ (arcadeGame.kills, 55);
    EXPECT_FALSE (arcadeGame.running);
}

TEST_F (ArcadeGameTest, GameOverWhenALiveInvaderReachesY162WithLivesLeft)
{
    // Dropping 8 from 153 ends at 161 and from 154 at 162; only the latter ends the game, with all
    // three lives still left.
    const struct { int yBefore; bool over; } cases[] { { 153, false }, { 154, true } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.yBefore);

        if (! arcadeGame.running)
            startGame();

        frame();
        // With invaderDy at 8, this step moves the placed invader down 8 as well as across.
        arcadeGame.invaderDy = 8;
        place (invader (4, 0), 10, c.yBefore);
        const auto nextInRow = invader (4, 1).x;
        invaderStep();

        EXPECT_EQ (invader (4, 0).y, c.yBefore + 8);
        EXPECT_EQ (arcadeGame.running, ! c.over);
        EXPECT_EQ (arcadeGame.lives, 3);

        // The rest of that row stays where it was.
        EXPECT_EQ (invader (4, 1).x, c.over ? nextInRow : nextInRow + 6);

        if (c.over)
        {
            EXPECT_GT (countPixels (70, 14, 180, 40, red), 50);
            EXPECT_GT (countPixels (70, 14, 180, 40, nearWhite), 20);
        }
    }
}

TEST_F (ArcadeGameTest, HitCountLeftByAnEndedGameShortensTheNextHit)
{
    // One step both starts a hit on the cannon and brings a live invader to y 164, ending the game
    // with hitFrames left at 1; startGame then clears playerHit but not hitFrames, so the next hit
    // starts at 2 and ends after 18 more frames instead of 19.
    frame();
    place (invader (3, 5), 146, 155);     // reaches the player
    place (invader (4, 0), 10, 156);      // and another the bottom line
    arcadeGame.invaderDy = 8;
    invaderStep();

    EXPECT_FALSE (arcadeGame.running);
    EXPECT_EQ (arcadeGame.hitFrames, 1);

    startGame();
    EXPECT_FALSE (arcadeGame.playerHit);
    EXPECT_EQ (arcadeGame.hitFrames, 1);

    frame();
    dropBombAt (0, 157, 158);
    frameWithBombs();
    disarmBombs();
    EXPECT_EQ (arcadeGame.hitFrames, 2);

    for (int i = 0; i < 18; ++i)
        frame();

    EXPECT_FALSE (arcadeGame.playerHit);
    EXPECT_EQ (arcadeGame.lives, 2);
}

TEST_F (ArcadeGameTest, SpaceWithAModifierDoesNothing)
{
    // The modified spaces, the letter and escape are all reported as handled, yet none of them
    // starts a game.
    arcadeGame.running = false;

    for (auto modifier : { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier,
                           juce::ModifierKeys::altModifier })
    {
        EXPECT_TRUE (arcadeKeyPressed (juce::KeyPress (juce::KeyPress::spaceKey, modifier, 0)));
        EXPECT_FALSE (arcadeGame.running);
    }

    EXPECT_TRUE (arcadeKeyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (arcadeKeyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (arcadeGame.running);
}

TEST (ArcadeKeys, ArrowsSetThePlayerStepRightWinningUntilBothAreUp)
{
    // before carries the previous result. Pressing an arrow sets its direction, and right wins
    // when both are held; a release falls back to the arrow still held, or to 0 when neither is;
    // another key going down, or a release with right still held, keeps the step.
    const struct { bool wentDown, left, right; int before, after; } cases[] {
        { true,  true,  false, 0,  -2 },
        { true,  true,  true,  -2, 2 },     // left held, right pressed
        { false, true,  false, 2,  2 },     // right released, left still held
        { false, false, false, 2,  0 },
        { true,  false, true,  0,  2 },
        { true,  false, false, 2,  2 },     // another key went down
        { false, false, true,  2,  2 },
    };

    for (auto& c : cases)
        EXPECT_EQ (arcadePlayerStep (c.wentDown, c.left, c.right, c.before), c.after)
            << c.wentDown << c.left << c.right << " from " << c.before;
}

TEST_F (ArcadeGameTest, PlayerMovesInsideItsLaneOnlyAndEvenBetweenGames)
{
    frame();

    // The cannon moves only if the result stays between 17 and 289: 19 - 2 = 17 and 287 + 2 = 289
    // move, while 18 - 2 = 16 and 288 + 2 = 290 do not.
    const struct { int x, step, after; } cases[] {
        { 100, 2, 102 }, { 100, -2, 98 }, { 18, -2, 18 }, { 19, -2, 17 }, { 288, 2, 288 }, { 287, 2, 289 },
    };

    for (auto& c : cases)
    {
        arcadeGame.player.x = c.x;
        quietFrame (c.step);
        EXPECT_EQ (arcadeGame.player.x, c.after) << c.x << " by " << c.step;
        EXPECT_EQ (arcadeGame.player.drawnX, c.after);
        EXPECT_TRUE (showsBitmap (arcadeGame.playerSprite, c.after, 160, 13, 8));
    }

    // Between games a step still changes x, here to 102, but nothing is redrawn, so drawnX keeps
    // the 289 left by the last case.
    arcadeGame.running = false;
    arcadeGame.player.x = 100;
    arcadeFrame (2);
    EXPECT_EQ (arcadeGame.player.x, 102);
    EXPECT_EQ (arcadeGame.player.drawnX, 289);
}

TEST_F (ArcadeGameTest, ALongGameWithBombsStaysConsistent)
{
    // Plays with the real bombs: the cannon sweeps and fires at will.
    seedArcadeRandom (7);
    // The cannon sweeps between 30 and 270 and presses space every frame; the loop stops early
    // once the game ends, and the checks after each frame keep the counters within their ranges
    // throughout.
    int step = 2;

    for (int i = 0; i < 1500 && arcadeGame.running; ++i)
    {
        if (arcadeGame.player.x >= 270) step = -2;
        if (arcadeGame.player.x <= 30)  step = 2;

        arcadeKeyPressed (space);
        arcadeFrame (step);

        if (i == 300)
            saveFrameBuffer ("game-play.png");

        ASSERT_GE (arcadeGame.lives, 0);
        ASSERT_LE (arcadeGame.kills, 55);
        ASSERT_GE (arcadeGame.stepDelay, 2);
        ASSERT_LT (arcadeGame.hitFrames, 20);
    }

    EXPECT_GT (arcadeGame.score, 0);
}
