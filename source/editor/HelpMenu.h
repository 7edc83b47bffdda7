#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Item ids of the help button's menu.
enum HelpMenuItem
{
    usersManual = 1,
    supportAndFaq,
    checkForUpdates,
    about
};

juce::PopupMenu buildHelpMenu();

// Paths and queries of the maker's pages, after the site address.
extern const char* const manualPage;
extern const char* const supportPage;
extern const char* const downloadPage;
