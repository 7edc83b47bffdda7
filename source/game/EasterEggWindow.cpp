#include "EasterEggWindow.h"

#include <algorithm>
#include <vector>

// Owns the one game window. Deleted with JUCE's other shut-down objects, so
// the window and its display timer are gone before the module can unload.
// JUCE deletes those objects newest first, so the keeper is only made once a
// window exists: the desktop and windowing objects that a window needs on its
// way out are older, and still there when the keeper deletes it.
class EasterEggWindow::Keeper : private juce::DeletedAtShutdown,
                                private juce::ComponentListener
{
public:
    Keeper() = default;

    ~Keeper() override
    {
        closeWindow();
        clearSingletonInstance();
    }

    EasterEggWindow* getWindow() const noexcept { return window.get(); }

    void adopt (std::unique_ptr<EasterEggWindow> newWindow)
    {
        closeWindow();
        window = std::move (newWindow);
    }

    void watch (juce::Component* opener)
    {
        if (opener == nullptr)
            return;

        for (auto& watched : openers)
            if (watched == opener)
                return;

        openers.emplace_back (opener);
        opener->addComponentListener (this);
    }

    void closeWindow()
    {
        for (auto& opener : openers)
            if (opener != nullptr)
                opener->removeComponentListener (this);

        openers.clear();
        window.reset();
    }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (Keeper)

private:
    // The window goes with the last about screen (and so the last editor)
    // that asked for it.
    void componentBeingDeleted (juce::Component& component) override
    {
        component.removeComponentListener (this);

        openers.erase (std::remove_if (openers.begin(), openers.end(),
                                       [&] (auto& watched) { return watched == nullptr || watched == &component; }),
                       openers.end());

        if (openers.empty())
            closeWindow();
    }

    std::unique_ptr<EasterEggWindow> window;
    std::vector<juce::Component::SafePointer<juce::Component>> openers;
};

JUCE_IMPLEMENT_SINGLETON (EasterEggWindow::Keeper)

EasterEggWindow* EasterEggWindow::open (juce::Component* opener)
{
    if (auto* window = getOpenWindow())
    {
        // Escape hides a dialog window when the display lacks the focus;
        // the next click brings it back.
        window->setMinimised (false);
        window->setVisible (true);
        window->toFront (true);
    }
    else
    {
        std::unique_ptr<EasterEggWindow> newWindow (new EasterEggWindow ("ZK-417 Ex9", juce::Colour (0xff000000)));
        newWindow->setUsingNativeTitleBar (true);
        newWindow->centreWithSize (newWindow->getWidth(), newWindow->getHeight());
        newWindow->setVisible (true);
        newWindow->toFront (true);
        newWindow->setAlwaysOnTop (true);
        newWindow->addToDesktop();
        Keeper::getInstance()->adopt (std::move (newWindow));
    }

    auto* keeper = Keeper::getInstance();
    keeper->watch (opener);
    return keeper->getWindow();
}

EasterEggWindow* EasterEggWindow::getOpenWindow()
{
    if (auto* keeper = Keeper::getInstanceWithoutCreating())
        return keeper->getWindow();

    return nullptr;
}

void EasterEggWindow::closeOpenWindow()
{
    if (auto* keeper = Keeper::getInstanceWithoutCreating())
        keeper->closeWindow();
}

EasterEggWindow::EasterEggWindow (const juce::String& title, juce::Colour backgroundColour)
    : juce::DialogWindow (title, backgroundColour, true, true)
{
    setTitleBarButtonsRequired (juce::DocumentWindow::closeButton, false);

    // The window itself never holds the keys: whenever it is brought to the
    // front or activated, JUCE hands the focus on to the display (unless a
    // modal component has it).
    setWantsKeyboardFocus (false);

    display = std::make_unique<LCD_Simulator>();
    setSize (display->getWidth(), display->getHeight());
    setContentNonOwned (display.get(), false);
    resized();
}

EasterEggWindow::~EasterEggWindow()
{
    clearContentComponent();
    display.reset();
}

void EasterEggWindow::closeButtonPressed()
{
    // Deletes this window: nothing may touch it afterwards.
    closeOpenWindow();
}
