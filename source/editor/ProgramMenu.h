#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Item ids of the file button's menu.
enum ProgramMenuItem
{
    importProgramFile = 1,
    exportProgramFile,
    importBankFile,
    exportBankFile,
    undoEditing,
    resetProgram,
    copyToClipboard,
    pasteFromClipboard,
    resetWholeBank,
    reloadFactoryBank
};

// The menu's headers, items (each in its own text colour) and separators.
juce::PopupMenu buildProgramMenu();

// The extension of program and bank files.
juce::String getProgramFileExtension (bool isProgram);
