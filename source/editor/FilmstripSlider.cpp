/*
 * Paints a ParameterSlider as one strip frame: setImage measures the strip into the given frame
 * count, and paint stretches the frame chosen by getFrameForValue over the slider.
 */
#include "FilmstripSlider.h"
#include "FilmstripFrame.h"

FilmstripSlider::FilmstripSlider (const juce::String& name)
    : ParameterSlider (name)
{
}

FilmstripSlider::~FilmstripSlider() = default;

void FilmstripSlider::setImage (const juce::Image& strip, int frames)
{
    if (filmStrip != strip)
        filmStrip = strip;

    measureFilmstrip (filmStrip, frames, numFrames, frameWidth, frameHeight);

    repaint();
}

int FilmstripSlider::getFrameForValue() const
{
    if (numFrames <= 0 || ! filmStrip.isValid())
        return -1;

    const auto proportion = (getValue() - getMinimum()) / (getMaximum() - getMinimum());
    // The cast truncates, so with 97 frames the middle value gives 0.5 × 96 = frame 48, and only
    // the maximum reaches frame 96.
    return (int) (proportion * (double) (numFrames - 1));
}

void FilmstripSlider::paint (juce::Graphics& g)
{
    const auto frame = getFrameForValue();

    if (frame >= 0)
        drawFilmstripFrame (g, filmStrip, frame, frameWidth, frameHeight, getLocalBounds());
}

juce::String FilmstripSlider::getTextFromValue (double)
{
    return getTextValueSuffix();
}
