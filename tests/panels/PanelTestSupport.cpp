/*
 * Drives synthetic mouse input and stands in for the user during modal loops in panel tests.
 * Pointer feeds each event straight to the window's peer and stamps it with its own clock, which
 * moves forward by a fixed step per event, so presses, drags and releases arrive in order with the
 * buttons held between them. ScriptedUser runs on a 50 ms timer on the message thread and calls
 * its current step until that step returns true. Once its deadline passes, it closes menus and
 * modal components. The free functions find components, the front modal component and the rows of
 * a popup menu.
 */
#include "PanelTestSupport.h"

namespace paneltest
{
    Pointer::Pointer (juce::Component& windowToUse)
        : window (windowToUse), time (juce::Time::currentTimeMillis())
    {
    }

    // Converts the target-relative point into window coordinates and sets the global modifier
    // state first, so components that read currentModifiers see the same buttons as the event. The
    // window must already be on the desktop, or the peer is null.
    void Pointer::send (juce::Component& target, juce::Point<int> where, juce::ModifierKeys buttons, int millisecondsLater)
    {
        auto* peer = window.getPeer();
        jassert (peer != nullptr);
        juce::ModifierKeys::currentModifiers = buttons;
        time += millisecondsLater;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                window.getLocalPoint (&target, where).toFloat(), buttons,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    }

    // A buttonless move a full second after the previous event comes first, so this press is far
    // from any earlier click and is not counted with it; the press itself follows 10 ms later.
    void Pointer::down (juce::Component& target, juce::Point<int> where, juce::ModifierKeys buttons)
    {
        held = buttons;
        send (target, where, {}, 1000);
        send (target, where, held, 10);
    }

    void Pointer::dragTo (juce::Component& target, juce::Point<int> where)
    {
        send (target, where, held, 20);
    }

    void Pointer::up (juce::Component& target, juce::Point<int> where)
    {
        // Cleared before sending, so a dragTo after up carries no buttons.
        held = {};
        send (target, where, {}, 20);
    }

    void Pointer::doubleClick (juce::Component& target, juce::Point<int> where, juce::ModifierKeys buttons)
    {
        down (target, where, buttons);
        up (target, where);
        // The second press comes only 50 ms after the release, close enough that the peer counts
        // it as the second click of a double click.
        send (target, where, buttons, 50);
        send (target, where, {}, 20);
    }

    // The deadline uses the 32-bit millisecond counter; the timeout is added once here, not per
    // step.
    ScriptedUser::ScriptedUser (std::vector<Step> stepsToRun, int timeoutMilliseconds)
        : steps (std::move (stepsToRun)),
          deadline (juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds)
    {
        startTimer (50);
    }

    ScriptedUser::~ScriptedUser()
    {
        stopTimer();
    }

    void ScriptedUser::timerCallback()
    {
        // Completion is checked before the deadline, so a script that finishes on time never sets
        // gaveUp.
        if (finished())
        {
            stopTimer();
            return;
        }

        if (juce::Time::getMillisecondCounter() > deadline)
        {
            gaveUp = true;
            stopTimer();
            juce::PopupMenu::dismissAllActiveMenus();

            // exitModalState takes the front component off the stack, so this repeats until the
            // stack is empty and the loop under test can return.
            while (auto* modal = frontModal())
                modal->exitModalState (0);

            return;
        }

        // A step is called once per tick; a false result means it is tried again on the next tick.
        // finished() above guarantees next is in range.
        if (steps[next]())
            ++next;
    }

    juce::Component* frontModal()
    {
        auto* manager = juce::ModalComponentManager::getInstance();
        // Index 0 of the manager's list is the front-most modal component.
        return manager->getNumModalComponents() > 0 ? manager->getModalComponent (0) : nullptr;
    }

    juce::Button* findButton (juce::Component& root, const juce::String& text)
    {
        // Root is tested before its children, and children are searched in order, so the first
        // match depth-first wins.
        if (auto* button = dynamic_cast<juce::Button*> (&root))
            if (button->getButtonText() == text)
                return button;

        for (auto* child : root.getChildren())
            if (auto* found = findButton (*child, text))
                return found;

        return nullptr;
    }

    std::vector<MenuRow> rowsOf (const juce::PopupMenu& menu)
    {
        std::vector<MenuRow> rows;

        // The false argument keeps the iterator at this menu's own level; submenu rows appear only
        // through the borrowed subMenu pointer.
        for (juce::PopupMenu::MenuItemIterator items (menu, false); items.next();)
        {
            const auto& item = items.getItem();
            MenuRow row;
            row.text = item.text;
            row.id = item.itemID;
            row.isHeader = item.isSectionHeader;
            row.isSeparator = item.isSeparator;
            row.isTicked = item.isTicked;
            row.isEnabled = item.isEnabled;
            row.colour = item.colour;
            row.subMenu = item.subMenu.get();
            rows.push_back (row);
        }

        return rows;
    }
}
