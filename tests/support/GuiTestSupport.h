#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// Helpers for the GUI tests: real components on a real (virtual) display,
// painted into images and driven with mouse events.
namespace GuiTestSupport
{
    // Lets the message loop run, so timers, animations and async messages happen.
    void pump (int milliseconds);

    // Lets the message loop run until the condition holds, or at most
    // maxMilliseconds (generous, for loaded machines); returns the condition.
    bool pumpUntil (std::function<bool()> condition, int maxMilliseconds = 5000);

    // The component painted into a transparent image of its own size.
    juce::Image paint (juce::Component& component);

    // A strip whose frame k is filled with red = k, green = 255 - k, blue = 77,
    // so a painted pixel tells which frame was drawn.
    juce::Image codedStrip (int frames, int frameWidth, int frameHeight);

    // The frame shown at a point of a painting of a coded strip; -1 where
    // nothing was drawn.
    int codedFrameAt (const juce::Image& painting, int x, int y);

    // Writes an image to the build tree's screenshot folder.
    void saveScreenshot (const juce::Image& image, const juce::String& name);

    // A plain window at the top-left of the display holding test components,
    // away from where the virtual pointer rests.
    class DesktopHost : public juce::Component
    {
    public:
        DesktopHost (int width, int height);
        ~DesktopHost() override;

        void paint (juce::Graphics& g) override;

        // Makes this process the foreground application, as a user's click would.
        bool takeFocus();

        std::function<void (juce::Graphics&)> painter;
    };

    // Mouse presses and releases sent through the window's peer, so they take
    // the same way as a user's: hit testing, modal blocking, button state.
    class Mouse
    {
    public:
        explicit Mouse (juce::Component& window);

        // Each event a second after the one before: two clicks never make a
        // double click, and every press is a long one.
        void press (juce::Component& target, juce::Point<int> where, juce::ModifierKeys buttons);
        void release (juce::Component& target, juce::Point<int> where);
        void move (juce::Component& target, juce::Point<int> where);
        void click (juce::Component& target, juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);

        // A press at from, a move to to in a few steps with the buttons held,
        // and a release there.
        void drag (juce::Component& target, juce::Point<int> from, juce::Point<int> to,
                   juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier);

        // A user's quick hand: the events follow each other within
        // milliseconds, with the buttons held from down to up, for drags a
        // step at a time and for double clicks.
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

    // Rests the mouse over a point of a component, and moves it back out of
    // the way afterwards. The display's pointer is moved too, because JUCE
    // asks the display where the mouse is.
    struct ScopedHover
    {
        ScopedHover (juce::Component& window, juce::Component& target, juce::Point<int> where);
        ~ScopedHover();
    };

    // A mouse event made by hand, for calling a component's handler directly.
    juce::MouseEvent makeMouseEvent (juce::Component& component, juce::ModifierKeys buttons);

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
}
