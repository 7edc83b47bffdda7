#include "FilmstripFrame.h"

void drawFilmstripFrame (juce::Graphics& g, const juce::Image& strip, int frame,
                         int frameWidth, int frameHeight, juce::Rectangle<int> destination)
{
    if (! strip.isValid() || frame < 0 || frameHeight <= 0)
        return;

    const auto sourceY = frame * frameHeight;

    if (sourceY + frameHeight > strip.getHeight())
        return;

    g.drawImage (strip,
                 destination.getX(), destination.getY(), destination.getWidth(), destination.getHeight(),
                 0, sourceY, frameWidth, frameHeight);
}
