#include "InnerDialog.h"

namespace
{
    const juce::Colour panelColour { 0xf0101010 };
    const juce::Colour textColour { 0xfff0f0f0 };

    void styleButton (juce::TextButton& button)
    {
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff000000));
        button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff5b5b5b));
        button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffffff));
        button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    }
}

InnerDialog::InnerDialog()
{
    lblTitle = std::make_unique<juce::Label> ("lblTitle", TRANS ("TITLE"));
    addAndMakeVisible (lblTitle.get());
    lblTitle->setFont (juce::Font (22.0f, juce::Font::plain).withTypefaceStyle ("Bold"));
    lblTitle->setJustificationType (juce::Justification::centredLeft);
    lblTitle->setEditable (false, false, false);
    lblTitle->setColour (juce::Label::textColourId, textColour);
    lblTitle->setColour (juce::Label::backgroundColourId, juce::Colour (0xff2a2a2a));

    lblMessage = std::make_unique<MessageLabel> ("lblMessage", TRANS ("label text"));
    addAndMakeVisible (lblMessage.get());
    lblMessage->setFont (juce::Font (18.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    lblMessage->setJustificationType (juce::Justification::centred);
    lblMessage->setEditable (false, false, false);
    lblMessage->setColour (juce::Label::textColourId, textColour);
    lblMessage->setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));

    cancelButton = std::make_unique<juce::TextButton> ("Cancel");
    addAndMakeVisible (cancelButton.get());
    cancelButton->setButtonText (TRANS ("CANCEL"));
    cancelButton->addListener (this);

    okButton = std::make_unique<juce::TextButton> ("OK");
    addAndMakeVisible (okButton.get());
    okButton->addListener (this);

    styleButton (*cancelButton);
    styleButton (*okButton);

    setSize (width, height);
}

InnerDialog::~InnerDialog()
{
    cancelButton = nullptr;
    okButton = nullptr;
    lblTitle = nullptr;
    lblMessage = nullptr;
}

void InnerDialog::setLayout (int newWidth, int newHeight, int newButtonMargin)
{
    width = newWidth;
    height = newHeight;
    buttonMargin = newButtonMargin;
    setSize (width, height);

    lblTitle->setBounds (10, 10, width - 10, 30);
    lblMessage->setBounds (10, 35, width - 10, height - 60);

    // The message keeps to the room between the title and the buttons,
    // centred where the label's text is.
    const auto textArea = lblMessage->getBorderSize().subtractedFrom (lblMessage->getBounds());
    const auto halfHeight = juce::jmax (0, juce::jmin (textArea.getCentreY() - lblTitle->getBottom(),
                                                       (height - 50) - textArea.getCentreY()));
    lblMessage->setRoom (textArea.withSizeKeepingCentre (textArea.getWidth(), 2 * halfHeight) - lblMessage->getPosition());
    cancelButton->setBounds (buttonMargin, height - 50, 120, 40);
    okButton->setBounds (width - buttonMargin - 120, height - 50, 120, 40);
}

void InnerDialog::show (juce::String title, juce::String message, juce::String okText, juce::String cancelText,
                        juce::ModalComponentManager::Callback* callback)
{
    // A question still open would keep its callback and take the next answer:
    // it is answered "no" first, so every answer goes to the question shown.
    if (isCurrentlyModal (false))
        exitModalState (0);

    animator.fadeIn (this, fadeMilliseconds);

    lblTitle->setText (title, juce::dontSendNotification);
    lblMessage->setText (message, juce::dontSendNotification);
    okButton->setButtonText (okText);
    cancelButton->setButtonText (cancelText);

    if (callback != nullptr)
    {
        okButton->setBounds (width - buttonMargin - 120, height - 50, 120, 40);
        cancelButton->setVisible (true);
        enterModalState (false, callback, false);
    }
    else
    {
        cancelButton->setVisible (false);
        okButton->setBounds ((width - 120) / 2, height - 50, 120, 40);
    }

    // Brought to the front once, as it is shown, and kept above the panels
    // that the editor brings up later. Never over a modal panel (a question is
    // the modal one itself): that panel must stay answerable.
    if (isCurrentlyBlockedByAnotherModalComponent())
        return;

    setAlwaysOnTop (true);
    toFront (false);

    // Takes the focus only from inside its own window. Asking the window for
    // the keyboard would take it from whichever program the user is in, and
    // the panel needs no focus for its keys: the editor passes them on.
    if (windowHoldsKeyboard())
        grabKeyboardFocus();
}

bool InnerDialog::windowHoldsKeyboard() const
{
    // JUCE's note and the display's: a window whose keys were just taken by
    // another program may not know it yet.
    const auto* peer = getPeer();
    const auto* focused = juce::Component::getCurrentlyFocusedComponent();
    return peer != nullptr && focused != nullptr && focused->getPeer() == peer && peer->isFocused();
}

void InnerDialog::paint (juce::Graphics& g)
{
    g.fillAll (panelColour);
}

bool InnerDialog::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        buttonClicked (cancelButton.get());
        return true;
    }

    // The button that takes the focus when the panel does: OK for a message,
    // the safe answer for a question.
    if (key == juce::KeyPress::returnKey)
    {
        buttonClicked (cancelButton->isVisible() ? cancelButton.get() : okButton.get());
        return true;
    }

    return false;
}

void InnerDialog::buttonClicked (juce::Button* button)
{
    exitModalState (button == okButton.get() ? 1 : 0);
    fadeOut();
}

void InnerDialog::fadeOut()
{
    animator.fadeOut (this, fadeMilliseconds);
}
