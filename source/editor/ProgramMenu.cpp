/*
 * Builds the program button's popup menu in four headed sections. Its item ids come from
 * ProgramMenuItem, and performProgramMenuItem dispatches on them. Also gives the file extensions
 * that the file browser filters and appends.
 */
#include "ProgramMenu.h"

namespace
{
    // Opaque ARGB colours: plain items, the undo item, and the two resetting items.
    const juce::Colour plainText { 0xfff0f0f0 };
    const juce::Colour greenText { 0xff11ee00 };
    const juce::Colour redText { 0xffee1100 };
}

juce::PopupMenu buildProgramMenu()
{
    juce::PopupMenu menu;

    menu.addSectionHeader ("PROGRAM FILES");
    menu.addColouredItem (importProgramFile, "Import Program", plainText);
    menu.addColouredItem (exportProgramFile, "Export Program", plainText);
    menu.addSeparator();

    menu.addSectionHeader ("BANK FILES");
    menu.addColouredItem (importBankFile, "Import Bank", plainText);
    menu.addColouredItem (exportBankFile, "Export Bank", plainText);
    menu.addSeparator();

    menu.addSectionHeader ("PROGRAM FUNCTIONS");
    menu.addColouredItem (undoEditing, "UNDO Editing", greenText);
    menu.addColouredItem (resetProgram, "Reset Program", redText);
    menu.addColouredItem (copyToClipboard, "Copy to clipboard", plainText);
    menu.addColouredItem (pasteFromClipboard, "Paste from clipboard", plainText);
    menu.addSeparator();

    menu.addSectionHeader ("BANK FUNCTIONS");
    menu.addColouredItem (resetWholeBank, "Reset Whole Bank", redText);
    menu.addColouredItem (reloadFactoryBank, "Reload Factory Bank", plainText);

    return menu;
}

juce::String getProgramFileExtension (bool isProgram)
{
    // The leading dot is included, so callers append the result directly and build "*" plus it as
    // a wildcard.
    return isProgram ? ".ZK417Program" : ".ZK417Bank";
}
