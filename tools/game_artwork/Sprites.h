#pragma once

#include "Canvas.h"

#include <string>
#include <vector>

// One sprite of the game as rows of text: '#' is a white pixel, anything
// else black. The game draws sprites opaque, so the black matters as well.
struct SpriteArt
{
    std::string fileName;
    std::vector<std::string> rows;

    int getWidth() const   { return (int) rows.front().size(); }
    int getHeight() const  { return (int) rows.size(); }
    bool isLit (int x, int y) const  { return rows[(size_t) y][(size_t) x] == '#'; }
};

// Every sprite in the sizes the game expects: explosion 12 x 10, cannon
// 13 x 8, invaders 12 x 8 (three kinds, two phases), saucer 16 x 8,
// shield 20 x 16.
const std::vector<SpriteArt>& getGameSprites();
const SpriteArt& findSprite (const std::string& fileName);

Canvas renderSprite (const SpriteArt& sprite);
