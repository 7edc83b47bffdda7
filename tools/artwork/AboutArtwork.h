#pragma once

#include "FaceComposer.h"

// The about picture: the machine's front, dimmed, under a dark panel with
// the product's name and the credit lines. The version line is drawn by the
// about screen itself, inside the panel at y 380.
namespace artwork
{
    juce::Image paintAboutPicture (const StripSet& strips);
}
