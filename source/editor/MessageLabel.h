#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The message of the dialog: its text is kept whole, and it is drawn within
// the room it is given (clear of the title and the buttons), centred line by
// line. Lines break at spaces and after path separators; a word or folder
// wider than a line gives way to an ellipsis in its middle, and when the
// lines are still too many, so do folders in the middle of a path, then
// characters of the widest word, then words in the middle of the longest
// paragraph.
class MessageLabel : public juce::Label
{
public:
    MessageLabel (const juce::String& name, const juce::String& labelText);

    // The part of the label the lines may take, in the label's coordinates.
    void setRoom (juce::Rectangle<int> newRoom);

    // The lines as drawn.
    juce::StringArray getShownLines() const;

    void paint (juce::Graphics& g) override;

    // The lines of text that fit width, at most maxLines of them (at least one).
    static juce::StringArray fitLines (const juce::String& text, const juce::Font& font, float width, int maxLines);

private:
    juce::Rectangle<int> room;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MessageLabel)
};
