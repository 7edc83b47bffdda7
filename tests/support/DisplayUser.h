#pragma once

#include <cstdint>
#include <vector>

// A user at the (virtual) display, for tests that drive a plug-in's window
// which lies inside the host's and is seen and reached only through the
// display. Each call makes its own connection, so any thread may call.
namespace DisplayUser
{
    // What the display shows of a window, its child windows included, as
    // 0xRRGGBB pixels row by row; empty when it cannot be read.
    std::vector<std::uint32_t> grab (unsigned long window, int width, int height);

    // The whole screen, as grab gives a window; width and height are set.
    std::vector<std::uint32_t> grabScreen (int& width, int& height);

    // Moves the pointer to a point of the screen.
    void moveTo (int x, int y);

    // Moves the pointer there and clicks button 1 (left) or 3 (right).
    void click (int x, int y, unsigned int button = 1);

    // Presses and releases a key, named as X names keys ("Down", "Return").
    void pressKey (const char* keyName);

    // Presses and releases a key while holding a modifier ("Alt_L", "Tab").
    void pressKeyWith (const char* modifierName, const char* keyName);

    // Gives the keyboard to a window, as a window manager does when the
    // window a user worked in closes.
    void giveKeyboardTo (unsigned long window);

    // The number of mapped windows at the top of the screen (menus and
    // dialogs of every program add theirs).
    int countTopLevelWindows();

    // Asks every top-level window of a program to close, as a window
    // manager does when the user closes it (WM_DELETE_WINDOW). Returns how
    // many windows were asked.
    int closeWindowsOf (long processId);
}
