#pragma once

#include "../support/GuiTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// Helpers for the panel tests beyond the shared GUI support: held drags and
// double clicks, a stand-in user for modal loops, and menu inspection.
namespace paneltest
{
    // Mouse events through the window's peer with the buttons held between
    // them, for drags and double clicks.
    class Pointer
    {
    public:
        explicit Pointer (juce::Component& window);

        void down (juce::Component& target, juce::Point<int> where,
                   juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);
        void dragTo (juce::Component& target, juce::Point<int> where);
        void up (juce::Component& target, juce::Point<int> where);
        void doubleClick (juce::Component& target, juce::Point<int> where,
                          juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);

    private:
        void send (juce::Component& target, juce::Point<int> where, juce::ModifierKeys buttons, int millisecondsLater);

        juce::Component& window;
        juce::ModifierKeys held;
        juce::int64 time;
    };

    // Plays the user's part while the code under test runs a modal loop:
    // each step is retried on a timer until it returns true. When the steps
    // are not done in time, every menu and modal component is dismissed so
    // the loop under test ends and the test can fail instead of hanging.
    class ScriptedUser : private juce::Timer
    {
    public:
        using Step = std::function<bool()>;

        explicit ScriptedUser (std::vector<Step> steps, int timeoutMilliseconds = 15000);
        ~ScriptedUser() override;

        bool finished() const noexcept { return next == steps.size(); }
        bool timedOut() const noexcept { return gaveUp; }

    private:
        void timerCallback() override;

        std::vector<Step> steps;
        size_t next = 0;
        juce::uint32 deadline;
        bool gaveUp = false;
    };

    // The component in front of the modal stack, or null.
    juce::Component* frontModal();

    // The first component of type T at or below root, depth first.
    template <typename T>
    T* findComponent (juce::Component& root)
    {
        if (auto* found = dynamic_cast<T*> (&root))
            return found;

        for (auto* child : root.getChildren())
            if (auto* found = findComponent<T> (*child))
                return found;

        return nullptr;
    }

    // The button of that text at or below root, or null.
    juce::Button* findButton (juce::Component& root, const juce::String& text);

    // One row of a popup menu as built.
    struct MenuRow
    {
        juce::String text;
        int id = 0;
        bool isHeader = false;
        bool isSeparator = false;
        bool isTicked = false;
        bool isEnabled = false;
        juce::Colour colour;
        const juce::PopupMenu* subMenu = nullptr;
    };

    // The rows of a menu, top to bottom (submenus not opened); they point
    // into the menu, which must outlive them.
    std::vector<MenuRow> rowsOf (const juce::PopupMenu& menu);
}
