/*
 * Keeps a right-button gesture away from the slider's own mouse handling. mouseDown records which
 * button began the gesture, and the drag, release and double click handlers pass events on to
 * juce::Slider only when that flag is clear.
 */
#include "ParameterSlider.h"

ParameterSlider::ParameterSlider (const juce::String& name)
    : juce::Slider (name)
{
}

ParameterSlider::~ParameterSlider() = default;

void ParameterSlider::mouseDown (const juce::MouseEvent& event)
{
    rightButtonGesture = event.mods.isRightButtonDown();

    if (! rightButtonGesture)
        juce::Slider::mouseDown (event);
}

void ParameterSlider::mouseDrag (const juce::MouseEvent& event)
{
    if (! rightButtonGesture)
        juce::Slider::mouseDrag (event);
}

void ParameterSlider::mouseUp (const juce::MouseEvent& event)
{
    if (! rightButtonGesture)
        juce::Slider::mouseUp (event);
}

void ParameterSlider::mouseDoubleClick (const juce::MouseEvent& event)
{
    // This tests the event's own buttons as well as the flag, so a right-button double click is
    // dropped even when no right press set the flag.
    if (! rightButtonGesture && ! event.mods.isRightButtonDown())
        juce::Slider::mouseDoubleClick (event);
}
