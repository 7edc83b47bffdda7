#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's background: the whole 1024 x 447 face as it looks with the
// mains off and every control taken away, labels and scales printed on it.
namespace artwork
{
    juce::Image paintBackground();
}
