/*
 * Implements the location chooser's panel. chooseWriteLocation fills cmbProgram with ids equal to
 * the program index plus one and then runs the panel's modal loop. buttonClicked, reached from
 * either button or from Escape and Return, stores the chosen index in result before it fades the
 * panel and ends the modal state. The caller therefore reads result only after the loop returns.
 */
#include "WriteProgramSelector.h"

namespace
{
    const juce::Colour panelColour { 0xf0101010 };

    // Black buttons with white text and a hand cursor; the on colour is set too.
    void styleButton (juce::TextButton& button)
    {
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff000000));
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff5b5b5b));
        button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffffffff));
        button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    }
}

WriteProgramSelector::WriteProgramSelector()
{
    // Colours the combo box and its popup list through the panel's own look and feel.
    lookAndFeel.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff202020));
    lookAndFeel.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff202020));
    lookAndFeel.setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xf0606060));

    lblTitle = std::make_unique<juce::Label> ("lblTitle", TRANS ("CHOOSE PROGRAM LOCATION"));
    addAndMakeVisible (lblTitle.get());
    lblTitle->setFont (juce::Font (26.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    lblTitle->setJustificationType (juce::Justification::centredLeft);
    lblTitle->setEditable (false, false, false);
    // The layout is fixed for the 600 by 200 panel set at the end; no resized() moves it.
    lblTitle->setBounds (24, 24, 552, 56);

    cmbProgram = std::make_unique<juce::ComboBox> ("cmbProgram");
    addAndMakeVisible (cmbProgram.get());
    cmbProgram->setEditableText (false);
    cmbProgram->setLookAndFeel (&lookAndFeel);
    cmbProgram->setBounds (24, 100, 552, 32);

    cancelButton = std::make_unique<juce::TextButton> ("Cancel");
    addAndMakeVisible (cancelButton.get());
    cancelButton->setButtonText (TRANS ("CANCEL"));
    styleButton (*cancelButton);
    cancelButton->addListener (this);
    cancelButton->setBounds (128, 150, 150, 40);

    writeButton = std::make_unique<juce::TextButton> ("WRITE");
    addAndMakeVisible (writeButton.get());
    styleButton (*writeButton);
    writeButton->addListener (this);
    writeButton->setBounds (320, 150, 150, 40);

    setSize (600, 200);
}

WriteProgramSelector::~WriteProgramSelector()
{
    // The combo box must not point at the look and feel while both go.
    cmbProgram->setLookAndFeel (nullptr);
}

void WriteProgramSelector::paint (juce::Graphics& g)
{
    g.fillAll (panelColour);
}

// Other keys return false and pass on to the parents.
bool WriteProgramSelector::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
        buttonClicked (cancelButton.get());
    else if (key == juce::KeyPress::returnKey)
        buttonClicked (writeButton.get());
    else
        return false;

    return true;
}

void WriteProgramSelector::buttonClicked (juce::Button* button)
{
    int chosen;

    // Clicks from any other button are ignored.
    if (button == cancelButton.get())
        chosen = -1;
    else if (button == writeButton.get())
        chosen = cmbProgram->getSelectedId() - 1;
    else
        return;

    // Set before the modal state ends, so the caller reads the final choice once its loop returns.
    result = chosen;

    animator.fadeOut (this, fadeMilliseconds);
    exitModalState (chosen);
}
