/*
 * Draws a switch from a two-frame strip, frame 0 off and frame 1 on; setImage measures the strip
 * and paint reads the toggle state.
 */
#include "FilmstripToggleButton.h"
#include "FilmstripFrame.h"
#include "SwitchRelease.h"

FilmstripToggleButton::FilmstripToggleButton (const juce::String& name)
    : juce::ToggleButton (name)
{
}

FilmstripToggleButton::~FilmstripToggleButton() = default;

void FilmstripToggleButton::setImage (const juce::Image& strip)
{
    if (filmStrip != strip)
        filmStrip = strip;

    measureFilmstrip (filmStrip, 2, numFrames, frameWidth, frameHeight);

    repaint();
}

void FilmstripToggleButton::mouseUp (const juce::MouseEvent& event)
{
    // The base mouseUp is not called, so the release is handled only here.
    flipSwitchOnRelease (*this, event);
}

void FilmstripToggleButton::paint (juce::Graphics& g)
{
    if (numFrames > 0)
        drawFilmstripFrame (g, filmStrip, getToggleState() ? 1 : 0, frameWidth, frameHeight,
                            { 0, 0, frameWidth, frameHeight });
}
