#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Every strip holds equal frames stacked top to bottom, frame 0 on top.
// Draws frame `frame` into `destination`; a frame that lies outside the strip
// (or an invalid strip) draws nothing.
void drawFilmstripFrame (juce::Graphics& g, const juce::Image& strip, int frame,
                         int frameWidth, int frameHeight, juce::Rectangle<int> destination);

// Takes the frame layout of a strip of `frames` equal frames: the frame count,
// the strip's width and height / frames. An invalid strip, or a count below 1
// (which cannot describe a strip), gives 0 frames and leaves the sizes alone.
void measureFilmstrip (const juce::Image& strip, int frames, int& numFrames, int& frameWidth, int& frameHeight);
