/*
 * Sends Return and Escape to the topmost open panel. The same listener is added to every component
 * of a tree and to the window around it, and findPanelTakingKeys picks the first panel in the
 * given order that is showing and not blocked by another modal component. keyPressed then hands
 * the key to that panel. Listened components are held by safe pointers, so the destructor only
 * detaches from those still alive.
 */
#include "PanelKeys.h"

PanelKeys::PanelKeys (std::vector<juce::Component*> panelsTopmostFirst)
    : panels (std::move (panelsTopmostFirst))
{
}

PanelKeys::~PanelKeys()
{
    for (auto& component : listened)
        if (component != nullptr)
            component->removeKeyListener (this);

    // Passing null removes the listener from the window as well, through the same path a window
    // change takes.
    listenToWindow (nullptr);
}

void PanelKeys::listenTo (juce::Component& root)
{
    listenToTree (root);
}

void PanelKeys::listenToTree (juce::Component& component)
{
    component.addKeyListener (this);
    // Components added to the tree after this call get no listener.
    listened.emplace_back (&component);

    for (auto* child : component.getChildren())
        listenToTree (*child);
}

void PanelKeys::listenToWindow (juce::Component* window)
{
    // Returning early when the window is unchanged keeps the listener from being added to it
    // twice.
    if (window == listenedWindow.getComponent())
        return;

    if (listenedWindow != nullptr)
        listenedWindow->removeKeyListener (this);

    listenedWindow = window;

    if (window != nullptr)
        window->addKeyListener (this);
}

juce::Component* PanelKeys::findPanelTakingKeys() const
{
    for (auto* panel : panels)
        if (panel->isShowing() && ! panel->isCurrentlyBlockedByAnotherModalComponent())
            return panel;

    return nullptr;
}

bool PanelKeys::keyPressed (const juce::KeyPress& key, juce::Component* origin)
{
    // Any other key returns false, so it goes on to the focused component and its parents as
    // usual.
    if (key != juce::KeyPress::returnKey && key != juce::KeyPress::escapeKey)
        return false;

    auto* panel = findPanelTakingKeys();

    if (panel == nullptr)
        return false;

    // Return presses the panel's own button that has the focus.
    if (key == juce::KeyPress::returnKey && dynamic_cast<juce::Button*> (origin) != nullptr && panel->isParentOf (origin))
        return false;

    // Taken even when the panel does nothing with it: no control behind may.
    panel->keyPressed (key);
    return true;
}
