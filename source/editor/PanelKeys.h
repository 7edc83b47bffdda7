#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// Return and Escape for the panel that lies open over the face: they reach
// it wherever the keyboard focus is in the plug-in's window, and no control
// behind it sees them. JUCE gives a key to the focused component's key
// listeners before the component itself, and then to its parents in turn;
// this listener sits on every component of the editor and on the window
// around it, and hands the two keys to the panel instead.
//
// The panel's own buttons keep Return (it presses the one that has the
// focus), and a text being typed keeps both keys: its editor is made only
// while the name is edited, so it never gets this listener.
class PanelKeys : public juce::KeyListener
{
public:
    // The panels that take the keys, topmost first. The first one that is
    // showing and not held behind another modal component takes them.
    explicit PanelKeys (std::vector<juce::Component*> panelsTopmostFirst);
    ~PanelKeys() override;

    // Listens to this component and every one inside it now.
    void listenTo (juce::Component& root);

    // Listens to the window's own component only, which gets the keys when
    // nothing inside has the focus; the window listened to before is let go.
    void listenToWindow (juce::Component* window);

    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;

    // The panel that takes Return and Escape now, or null.
    juce::Component* findPanelTakingKeys() const;

private:
    using Listened = juce::Component::SafePointer<juce::Component>;

    void listenToTree (juce::Component& component);

    std::vector<juce::Component*> panels;
    std::vector<Listened> listened;
    Listened listenedWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelKeys)
};
