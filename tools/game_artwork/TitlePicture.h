#pragma once

#include "Canvas.h"

// The 320 x 240 picture the game's display shows before the first game.
Canvas renderTitlePicture();
