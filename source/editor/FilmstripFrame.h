#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Every strip holds equal frames stacked top to bottom, frame 0 on top.
// Draws frame `frame` into `destination`; a frame that lies outside the strip
// (or an invalid strip) draws nothing.
void drawFilmstripFrame (juce::Graphics& g, const juce::Image& strip, int frame,
                         int frameWidth, int frameHeight, juce::Rectangle<int> destination);
