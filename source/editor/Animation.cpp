#include "Animation.h"
#include "FilmstripFrame.h"

Animation::Animation() = default;

Animation::~Animation() = default;

void Animation::setImage (const juce::Image& strip, int frames)
{
    if (filmStrip != strip)
        filmStrip = strip;

    // A frame count below 1 cannot describe a strip; treat it like a missing one.
    jassert (frames > 0);

    if (filmStrip.isValid() && frames > 0)
    {
        numFrames = frames;
        frameWidth = filmStrip.getWidth();
        frameHeight = filmStrip.getHeight() / frames;
    }
    else
    {
        numFrames = 0;
    }

    currentFrame = 0;
    repaint();
}

void Animation::setOpacity (float newOpacity)
{
    opacity = juce::jlimit (0.0f, 1.0f, newOpacity);
    repaint();
}

void Animation::setPosition (float position)
{
    auto frame = (int) (((float) numFrames - 1.0f) * position + 1.0f);

    if (frame > numFrames)
        frame = numFrames;

    if (frame < 0)
        frame = 0;

    currentFrame = frame;
    repaint();
}

void Animation::paint (juce::Graphics& g)
{
    g.setOpacity (opacity);

    if (numFrames > 0 && currentFrame < numFrames)
        drawFilmstripFrame (g, filmStrip, currentFrame, frameWidth, frameHeight,
                            { 0, 0, frameWidth, frameHeight });
}

void Animation::resized()
{
}
