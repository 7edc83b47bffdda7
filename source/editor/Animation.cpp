/*
 * Holds a film strip with its measured frame count and size, plus a frame index that the setters
 * clamp before repainting; paint draws that frame at the stored opacity.
 */
#include "Animation.h"
#include "FilmstripFrame.h"

Animation::Animation() = default;

Animation::~Animation() = default;

void Animation::setImage (const juce::Image& strip, int frames)
{
    if (filmStrip != strip)
        filmStrip = strip;

    measureFilmstrip (filmStrip, frames, numFrames, frameWidth, frameHeight);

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
    // With 10 frames, position 0.5 gives (int) 5.5 = 5, and position 1 gives 10, a frame that
    // paint skips.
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
