/*
 * Runs the GUI tests' components on the display and drives them as a user would. The pump helpers
 * run the message loop so painting, timers and async work happen between steps. DesktopHost puts a
 * window on the desktop; Mouse sends events through that window's peer with a clock it advances
 * itself, so the gaps between events decide what the component sees: a long press, a drag or a
 * double click. The painting helpers draw components into images, and coded strips let a single
 * pixel tell which frame was drawn.
 */
#include "GuiTestSupport.h"

namespace GuiTestSupport
{
    void pump (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    // The condition is checked before any pumping, so one that already holds returns true at once;
    // otherwise it is checked again after every 10 ms slice until the deadline passes.
    bool pumpUntil (std::function<bool()> condition, int maxMilliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) maxMilliseconds;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() >= end)
                return false;

            pump (10);
        }

        return true;
    }

    juce::Image paint (juce::Component& component)
    {
        // The size is at least 1 x 1 because an image with a zero side would be invalid; the image
        // starts transparent, which lets codedFrameAt tell untouched pixels (alpha 0) from painted
        // ones.
        juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
        juce::Graphics g (image);
        component.paintEntireComponent (g, true);
        return image;
    }

    juce::Image codedStrip (int frames, int frameWidth, int frameHeight)
    {
        juce::Image strip (juce::Image::RGB, frameWidth, frames * frameHeight, true);
        juce::Graphics g (strip);

        for (int k = 0; k < frames; ++k)
        {
            // The frame number goes into red through a uint8, so frames are only told apart below
            // 256; frame 3, for example, is filled with (3, 252, 77).
            g.setColour (juce::Colour ((juce::uint8) k, (juce::uint8) (255 - k), (juce::uint8) 77));
            g.fillRect (0, k * frameHeight, frameWidth, frameHeight);
        }

        return strip;
    }

    int codedFrameAt (const juce::Image& painting, int x, int y)
    {
        const auto pixel = painting.getPixelAt (x, y);

        // Only a painting from paint(), which starts transparent, gives -1 here; a pixel of an
        // opaque image always returns its red value.
        if (pixel.getAlpha() == 0)
            return -1;

        return pixel.getRed();
    }

    void saveScreenshot (const juce::Image& image, const juce::String& name)
    {
        const juce::File folder (ZK417_SCREENSHOT_DIR);
        folder.createDirectory();
        const auto file = folder.getChildFile (name);
        // Deleted first because a JUCE FileOutputStream on an existing file writes at its end,
        // which would leave the old bytes in front of the new PNG.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }

    DesktopHost::DesktopHost (int width, int height)
    {
        setOpaque (true);
        setBounds (0, 0, width, height);
        // No style flags, so the window is plain; the pump that follows lets the display map it
        // and deliver its first paint before a test looks at it.
        addToDesktop (0);
        setVisible (true);
        pump (50);
    }

    DesktopHost::~DesktopHost()
    {
        removeFromDesktop();
    }

    void DesktopHost::paint (juce::Graphics& g)
    {
        g.fillAll (juce::Colours::darkgrey);

        // The grey fill is laid down first so a test's painter draws over a known background.
        if (painter)
            painter (g);
    }

    bool DesktopHost::takeFocus()
    {
        if (auto* peer = getPeer())
        {
            peer->toFront (true);
            peer->grabFocus();
            pump (100);
        }

        // The result comes from the process's own state, so it is false when the window manager
        // declined to bring the window forward.
        return juce::Process::isForegroundProcess();
    }

    // The clock starts at the real time and then only moves forward by each send's own delay, so
    // event times follow the pattern each method asks for, not how fast the test runs.
    Mouse::Mouse (juce::Component& windowToUse)
        : window (windowToUse), time (juce::Time::currentTimeMillis())
    {
    }

    void Mouse::send (juce::Component& target, juce::Point<int> where, juce::ModifierKeys buttons, int millisecondsLater)
    {
        auto* peer = window.getPeer();
        // The window must be on the desktop: events only reach components through its peer.
        jassert (peer != nullptr);
        // Callers give points relative to the target; the peer expects them relative to the
        // window, so the point is converted through the component tree.
        const auto position = window.getLocalPoint (&target, where).toFloat();
        // Set as well as passed in, so code that asks ModifierKeys for the current buttons during
        // the event sees the same state.
        juce::ModifierKeys::currentModifiers = buttons;
        time += millisecondsLater;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, buttons,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    }

    void Mouse::press (juce::Component& target, juce::Point<int> where, juce::ModifierKeys buttons)
    {
        // A move without buttons comes first, so the press happens where the pointer already
        // rests, and the one-second gaps keep this press from joining any earlier click.
        send (target, where, {}, 1000);
        send (target, where, buttons, 1000);
    }

    void Mouse::release (juce::Component& target, juce::Point<int> where)
    {
        send (target, where, {}, 1000);
    }

    void Mouse::move (juce::Component& target, juce::Point<int> where)
    {
        send (target, where, {}, 1000);
    }

    void Mouse::click (juce::Component& target, juce::ModifierKeys buttons)
    {
        const auto centre = target.getLocalBounds().getCentre();
        press (target, centre, buttons);
        release (target, centre);
    }

    void Mouse::drag (juce::Component& target, juce::Point<int> from, juce::Point<int> to, juce::ModifierKeys buttons)
    {
        press (target, from, buttons);

        constexpr int steps = 8;

        // Integer steps from start to end with the buttons held; from (0, 0) to (80, 40) the first
        // step lands at (10, 5) and the eighth exactly at the end point.
        for (int i = 1; i <= steps; ++i)
            send (target, from + (to - from) * i / steps, buttons, 1000);

        release (target, to);
    }

    void Mouse::down (juce::Component& target, juce::Point<int> where, juce::ModifierKeys buttons)
    {
        // Remembered so dragTo keeps the same buttons down until up clears them.
        held = buttons;
        send (target, where, {}, 1000);
        send (target, where, held, 10);
    }

    void Mouse::dragTo (juce::Component& target, juce::Point<int> where)
    {
        send (target, where, held, 20);
    }

    void Mouse::up (juce::Component& target, juce::Point<int> where)
    {
        held = {};
        send (target, where, {}, 20);
    }

    void Mouse::doubleClick (juce::Component& target, juce::Point<int> where, juce::ModifierKeys buttons)
    {
        down (target, where, buttons);
        up (target, where);
        // After down and up, the second press comes 50 ms after the first release and about 70 ms
        // after the first press, so it counts as the second click of a pair; the release 20 ms
        // later ends it.
        send (target, where, buttons, 50);
        send (target, where, {}, 20);
    }

    ScopedHover::ScopedHover (juce::Component& window, juce::Component& target, juce::Point<int> where)
    {
        // The display's pointer is moved as well as sending the event, since JUCE reads the mouse
        // position back from the display.
        juce::Desktop::setMousePosition (target.localPointToGlobal (where));
        Mouse (window).move (target, where);
    }

    ScopedHover::~ScopedHover()
    {
        // The windows of these tests sit at the top-left; this corner is clear of them.
        const auto display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
        // Two pixels in from the bottom-right corner of the primary display, then a short pump so
        // the components handle the mouse leaving.
        juce::Desktop::setMousePosition (display.getBottomRight() - juce::Point<int> (2, 2));
        pump (50);
    }

    juce::MouseEvent makeMouseEvent (juce::Component& component, juce::ModifierKeys buttons)
    {
        const auto position = component.getLocalBounds().getCentre().toFloat();
        const auto now = juce::Time::getCurrentTime();
        // Both the event component and the originator are the component itself, at its centre,
        // with one click and no drag.
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, buttons,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, 1, false);
    }

    juce::Component* frontModal()
    {
        auto* manager = juce::ModalComponentManager::getInstance();
        // Null when nothing is modal, so callers can test for a dialog without checking the count
        // first.
        return manager->getNumModalComponents() > 0 ? manager->getModalComponent (0) : nullptr;
    }

    juce::Button* findButton (juce::Component& root, const juce::String& text)
    {
        // The root is tested before its children, depth first, and the text must match exactly;
        // the first match wins.
        if (auto* button = dynamic_cast<juce::Button*> (&root))
            if (button->getButtonText() == text)
                return button;

        for (auto* child : root.getChildren())
            if (auto* found = findButton (*child, text))
                return found;

        return nullptr;
    }
}
