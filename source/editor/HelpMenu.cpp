/*
 * Builds the help button's popup menu, its items carrying the HelpMenuItem ids, and defines the
 * page paths declared in the header.
 */
#include "HelpMenu.h"

const char* const manualPage = "/?a=downloads&d=pdf&PID=";
const char* const supportPage = "/?a=support";
const char* const downloadPage = "/?a=downloads&d=zip&PID=";

juce::PopupMenu buildHelpMenu()
{
    // Every item gets the same light text colour.
    const juce::Colour text (0xfff0f0f0);
    juce::PopupMenu menu;

    menu.addSectionHeader ("HELP");
    menu.addColouredItem (usersManual, "User's manual", text);
    menu.addColouredItem (supportAndFaq, "Support and F.A.Q.", text);
    menu.addColouredItem (checkForUpdates, "Check for updates", text);
    menu.addSeparator();
    menu.addColouredItem (about, "About", text);

    return menu;
}
