/*
 * Shared frame arithmetic for the strip-drawn controls: measureFilmstrip splits a strip's height
 * into equal frames, and drawFilmstripFrame copies one such frame, scaled, into a destination
 * rectangle.
 */
#include "FilmstripFrame.h"

void drawFilmstripFrame (juce::Graphics& g, const juce::Image& strip, int frame,
                         int frameWidth, int frameHeight, juce::Rectangle<int> destination)
{
    if (! strip.isValid() || frame < 0 || frameHeight <= 0)
        return;

    // Frame 3 of a strip with 50-pixel frames starts at y 150.
    const auto sourceY = frame * frameHeight;

    if (sourceY + frameHeight > strip.getHeight())
        return;

    g.drawImage (strip,
                 destination.getX(), destination.getY(), destination.getWidth(), destination.getHeight(),
                 0, sourceY, frameWidth, frameHeight);
}

void measureFilmstrip (const juce::Image& strip, int frames, int& numFrames, int& frameWidth, int& frameHeight)
{
    jassert (frames > 0);

    if (strip.isValid() && frames > 0)
    {
        numFrames = frames;
        frameWidth = strip.getWidth();
        // Integer division drops any leftover rows at the bottom.
        frameHeight = strip.getHeight() / frames;
    }
    else
    {
        numFrames = 0;
    }
}
