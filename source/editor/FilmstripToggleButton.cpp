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

    if (filmStrip.isValid())
    {
        numFrames = 2;
        frameWidth = filmStrip.getWidth();
        frameHeight = filmStrip.getHeight() / 2;
    }
    else
    {
        numFrames = 0;
    }

    repaint();
}

void FilmstripToggleButton::mouseUp (const juce::MouseEvent& event)
{
    flipSwitchOnRelease (*this, event);
}

void FilmstripToggleButton::paint (juce::Graphics& g)
{
    if (numFrames > 0)
        drawFilmstripFrame (g, filmStrip, getToggleState() ? 1 : 0, frameWidth, frameHeight,
                            { 0, 0, frameWidth, frameHeight });
}
