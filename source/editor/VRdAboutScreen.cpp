/*
 * Implements the about overlay. A single version label sits on a fixed picture, and setScreenSize
 * sizes the screen, where 0 stands for the parent's or picture's size. show() refreshes the
 * version text and fades the screen in with the desktop's animator. Clicks, Return and Escape call
 * hide(), and a click in the hot corner opens the game window before the screen fades.
 */
#include "VRdAboutScreen.h"
#include "BinaryData.h"
#include "EasterEggWindow.h"

VRdAboutScreen::VRdAboutScreen()
{
    // The placeholder text is replaced by show() before the label is ever seen.
    versionLabel = std::make_unique<juce::Label> ("lblVersionInfo", TRANS ("label text"));
    versionLabel->setFont (juce::Font (12.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    versionLabel->setJustificationType (juce::Justification::centred);
    versionLabel->setEditable (false, false, false);
    versionLabel->setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000));
    versionLabel->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    addAndMakeVisible (versionLabel.get());

    // The screen has no parent yet, so it starts at the picture's 1024 by 447.
    setScreenSize (0, 0);
}

VRdAboutScreen::~VRdAboutScreen() = default;

void VRdAboutScreen::setScreenSize (int width, int height)
{
    // Without a parent the picture's own size, not the monitor's: a host may
    // build the editor where there is no display and so no monitor at all.
    auto* parent = getParentComponent();

    if (width == 0)
        width = parent != nullptr ? parent->getWidth() : pictureWidth;

    if (height == 0)
        height = parent != nullptr ? parent->getHeight() : pictureHeight;

    setSize (width, height);
    // The 710-pixel label is centred on the width at y 380. With a width of 1024 it starts at x
    // 157.
    versionLabel->setBounds ((width - 710) / 2, 380, 710, 24);
}

juce::String VRdAboutScreen::makeVersionText()
{
    return "Version: " + juce::String (JucePlugin_VersionString) + " - build date: "
         + juce::Time::getCompilationDate().toString (true, false) + " ";
}

void VRdAboutScreen::show()
{
    versionLabel->setText (makeVersionText(), juce::dontSendNotification);
    toFront (true);
    juce::Desktop::getInstance().getAnimator().fadeIn (this, fadeMilliseconds);
}

void VRdAboutScreen::paint (juce::Graphics& g)
{
    // The picture is drawn at its own size from the top-left corner, without scaling.
    g.drawImageAt (juce::ImageCache::getFromMemory (BinaryData::ZK417ex9_About_png, BinaryData::ZK417ex9_About_pngSize), 0, 0);
}

void VRdAboutScreen::mouseDown (const juce::MouseEvent& event)
{
    // Strictly inside the last 20 pixels of both axes. With a width of 1024, x must exceed 1004.
    if (event.x > getWidth() - hotCornerSize && event.y > getHeight() - hotCornerSize)
        EasterEggWindow::open (this);

    // Any button.
    hide();
}

bool VRdAboutScreen::keyPressed (const juce::KeyPress& key)
{
    // Other keys return false, so they pass on to the parent components.
    if (key != juce::KeyPress::returnKey && key != juce::KeyPress::escapeKey)
        return false;

    hide();
    return true;
}

void VRdAboutScreen::hide()
{
    juce::Desktop::getInstance().getAnimator().fadeOut (this, fadeMilliseconds);
}
