/*
 * Reads popup menus two ways: rowsOf walks a built PopupMenu with JUCE's item iterator and copies
 * each item's fields into a MenuRow, while findOpenMenu and getShownItems read the menu on screen
 * through accessibility handlers, the first finding the window that the second reads.
 */
#include "MenuReader.h"

namespace GuiTestSupport
{
    std::vector<MenuRow> rowsOf (const juce::PopupMenu& menu)
    {
        std::vector<MenuRow> rows;

        // False keeps the iterator at this level, so a submenu's items never become rows; the row
        // only points at the submenu.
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
            row.hasImage = item.image != nullptr;
            row.colour = item.colour;
            row.subMenu = item.subMenu.get();
            rows.push_back (row);
        }

        return rows;
    }

    juce::Component* findOpenMenu()
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
        {
            auto* window = desktop.getComponent (i);

            // A menu window is told apart by its accessibility role; the first showing one in
            // desktop order is returned.
            if (window->isShowing())
                if (auto* handler = window->getAccessibilityHandler())
                    if (handler->getRole() == juce::AccessibilityRole::popupMenu)
                        return window;
        }

        return nullptr;
    }

    std::vector<ShownItem> getShownItems (juce::Component& menu)
    {
        std::vector<ShownItem> items;

        // Kept are children with the menuItem role that offer a press action, in child order.
        for (auto* child : menu.getChildren())
            if (auto* handler = child->getAccessibilityHandler())
                if (handler->getRole() == juce::AccessibilityRole::menuItem
                     && handler->getActions().contains (juce::AccessibilityActionType::press))
                    items.push_back ({ handler->getTitle(), handler->getCurrentState().isChecked() });

        return items;
    }
}
