#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class Zk417_ex9AudioProcessor;

// The MIDI menu of a parameter control: learn a controller, choose the
// controller, channel and range by hand, reset entries, load or save a map.
//
// It is never shown itself. Each parameter control adds it as a mouse
// listener and carries its parameter id as its component ID; a mouse-up with
// the right button down on such a control opens that parameter's menu.
class CContextMenu : public juce::Component
{
public:
    // Item ids of the menu.
    enum MidiMenuItem
    {
        startMidiLearn = 1,
        controllerBase = 200,
        channelBase = 400,
        minValueBase = 600,
        maxValueBase = 800,
        unassignParameter = 1001,
        assignDefaultValues = 1002,
        unassignAll = 1003,
        assignAllToDefault = 1004,
        loadMidiMapFile = 1005,
        saveMidiMapFile = 1006
    };

    explicit CContextMenu (Zk417_ex9AudioProcessor* processor);
    ~CContextMenu() override;

    void mouseUp (const juce::MouseEvent& event) override;

    // Shows the menu of a parameter index and carries out the choice;
    // returns once the menu and every box or dialog it opened are closed.
    void showMenu (int index);

    // The menu of a parameter as its map entry stands now.
    juce::PopupMenu buildMenu (int index) const;

    // Carries out a chosen item id (0: the menu was dismissed).
    void handleResult (int index, int result);

    void loadMidiMapFromFile();
    void saveMidiMapToFile();

    // How the menu, the questions and the file browsers reach the user. By
    // default each runs modally and returns the user's answer; tests answer
    // in the user's place.
    struct Prompts
    {
        // The chosen item id, 0 when dismissed.
        std::function<int (juce::PopupMenu& menu)> showMenu;

        // True for the first button, false for the second.
        std::function<bool (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                            const juce::String& firstButton, const juce::String& secondButton)> askOkCancel;

        std::function<void (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                            const juce::String& buttonText)> tell;

        // The chosen file or location, an empty URL when cancelled.
        std::function<juce::URL (const juce::String& title, const juce::File& start, int browserFlags)> browse;
    };

    // The modal prompts of JUCE: popup menu, alert boxes and JUCE's own file browser.
    static Prompts makeModalPrompts();

    Prompts prompts;

private:
    struct MidiMapEntryValues
    {
        int cc, channel, min, max;
    };

    // What follows a choice runs on the processor and a copy of the prompts,
    // never on this object: the owner may close while a box is open.
    static void runMidiLearn (Zk417_ex9AudioProcessor& owner, const Prompts& ask, int index);
    static void resetEntry (Zk417_ex9AudioProcessor& owner, int index, int cc);
    static juce::String chooseFile (const Prompts& ask, const juce::String& title, const juce::File& start, int browserFlags);
    static void loadMidiMapFromFile (Zk417_ex9AudioProcessor& owner, const Prompts& ask);
    static void saveMidiMapToFile (Zk417_ex9AudioProcessor& owner, const Prompts& ask);

    Zk417_ex9AudioProcessor* processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CContextMenu)
};
