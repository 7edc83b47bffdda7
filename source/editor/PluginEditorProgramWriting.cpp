#include "PluginEditor.h"

void Zk417_ex9AudioProcessorEditor::writeProgram (int location)
{
    // The label's text is the name: editing the label and writing renames a program.
    const auto name = programLabel.getText();

    // The timer shows the stored name once it sees the new program number.
    if (processor.storeProgram (location, name))
        innerDialog->show ("Program stored.",
                           "Program <<" + name + ">> Stored to location n. " + juce::String (location),
                           "Cool.", "CANCEL", nullptr);
    else
        reportNotSaved ("Program not stored.", "Program <<" + name + ">>");
}

void Zk417_ex9AudioProcessorEditor::reportNotSaved (const juce::String& title, const juce::String& what)
{
    // Why, where the processor knows (the user's file left alone, for one).
    const auto problem = processor.getBankWriteProblem();

    innerDialog->show (title,
                       what + " could not be saved to the bank file\n" + processor.defaultBankPath
                           + (problem.isNotEmpty() ? "\n" + problem : juce::String())
                           + "\nIt is kept only until you close the plug-in.",
                       "OK", "CANCEL", nullptr);
}

int Zk417_ex9AudioProcessorEditor::chooseWriteLocation()
{
    auto& selector = *writeProgramSelector;
    auto& list = *selector.cmbProgram;
    list.clear (juce::dontSendNotification);

    const auto names = processor.getStoredProgramNames();

    // A program without a name gets no entry.
    for (int i = 0; i < numPrograms; ++i)
        if (names[(size_t) i].isNotEmpty())
            list.addItem (names[(size_t) i], i + 1);

    list.setSelectedId (processor.getCurrentProgram() + 1, juce::dontSendNotification);
    selector.result = -1;

    // Above everything, an open message included: it is modal, so whatever
    // covered it could be neither clicked nor closed.
    selector.setAlwaysOnTop (true);
    selector.toFront (true);
    selector.animator.fadeIn (&selector, WriteProgramSelector::fadeMilliseconds);

    const SafePointer<Zk417_ex9AudioProcessorEditor> editor (this);
    selector.runModalLoop();

    // The host may have closed the window while the chooser was open.
    if (editor == nullptr)
        return -1;

    return selector.result;
}

void Zk417_ex9AudioProcessorEditor::stepProgram (bool up)
{
    const int current = processor.getCurrentProgram();

    if (up && current < numPrograms - 1)
        processor.setCurrentProgram (current + 1);
    else if (! up && current > 0)
        processor.setCurrentProgram (current - 1);

    // Also at either end: the stored name replaces a label edit that was not written.
    programLabel.setText (processor.getStoredProgramName (processor.getCurrentProgram()), juce::dontSendNotification);
}
