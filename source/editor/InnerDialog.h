#pragma once

#include "MessageLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The editor's message and question panel: a hidden child that fades in over
// the face with a title, a message and one or two buttons. A question hands
// in a callback, which later gets 1 for OK and 0 for CANCEL. While it is
// up it keeps the keyboard: Return presses the focused button, Escape answers
// CANCEL.
class InnerDialog : public juce::Component,
                    public juce::Button::Listener
{
public:
    InnerDialog();
    ~InnerDialog() override;

    // The owner's one-time layout: panel size, labels and buttons.
    void setLayout (int newWidth, int newHeight, int newButtonMargin);

    // Without a callback the message is informational (one centred OK button,
    // nothing waits); with one the panel becomes modal until a button is hit.
    void show (juce::String title, juce::String message, juce::String okText, juce::String cancelText,
               juce::ModalComponentManager::Callback* callback);

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void buttonClicked (juce::Button* button) override;

    std::unique_ptr<juce::Label> lblTitle;
    std::unique_ptr<MessageLabel> lblMessage;
    std::unique_ptr<juce::TextButton> cancelButton;
    std::unique_ptr<juce::TextButton> okButton;
    juce::ComponentAnimator animator;
    int width = 320;
    int height = 160;
    int buttonMargin = 20;

    static constexpr int fadeMilliseconds = 150;

private:
    bool windowHoldsKeyboard() const;
    void fadeOut();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InnerDialog)
};
