#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// Reading menus: as built (a PopupMenu object) and as shown on screen.
namespace GuiTestSupport
{
    // One row of a popup menu as built.
    struct MenuRow
    {
        juce::String text;
        int id = 0;
        bool isHeader = false;
        bool isSeparator = false;
        bool isTicked = false;
        bool isEnabled = false;
        bool hasImage = false;
        juce::Colour colour;
        const juce::PopupMenu* subMenu = nullptr;
    };

    // The rows of a menu, top to bottom (submenus not opened); they point
    // into the menu, which must outlive them.
    std::vector<MenuRow> rowsOf (const juce::PopupMenu& menu);

    // The popup menu on screen, or null.
    juce::Component* findOpenMenu();

    // What a shown popup menu offers, item by item (headers and separators left out).
    struct ShownItem
    {
        juce::String text;
        bool ticked;
    };

    std::vector<ShownItem> getShownItems (juce::Component& menu);
}
