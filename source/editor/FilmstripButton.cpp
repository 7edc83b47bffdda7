/*
 * Paints a push button from a strip of two equal frames: setImage measures the strip, then
 * paintButton draws frame 0 up and frame 1 held down.
 */
#include "FilmstripButton.h"
#include "FilmstripFrame.h"

FilmstripButton::FilmstripButton (const juce::String& name)
    : juce::Button (name)
{
}

FilmstripButton::~FilmstripButton() = default;

void FilmstripButton::setImage (const juce::Image& strip)
{
    if (filmStrip != strip)
        filmStrip = strip;

    measureFilmstrip (filmStrip, 2, numFrames, frameWidth, frameHeight);

    repaint();
}

void FilmstripButton::paintButton (juce::Graphics& g, bool, bool isDown)
{
    // Stays blank until a valid strip has been set.
    if (numFrames > 0)
        drawFilmstripFrame (g, filmStrip, isDown ? 1 : 0, frameWidth, frameHeight,
                            { 0, 0, frameWidth, frameHeight });
}
