/*
 * Runs the program button's menu and the program list, and turns each menu id from ProgramMenuItem
 * into processor calls. File items get their path from chooseProgramOrBankFile. It runs JUCE's
 * browser modally and returns a full path that ends in the right extension, or an empty string
 * when nothing is to be done. Destructive items first ask through innerDialog and act later, from
 * that dialog's callback, through onYes. Every modal loop may outlive the editor, so a SafePointer
 * is checked after each one. updateProgramLabel keeps the label and shownProgramNumber on the same
 * program.
 */
#include "ProgramMenu.h"
#include "MenuLook.h"
#include "PluginEditor.h"

namespace
{
    // Reports go without a callback: only the OK button shows and nothing waits.
    void report (InnerDialog& dialog, const juce::String& title, const juce::String& message)
    {
        // A null callback means no answer is waited for.
        dialog.show (title, message, "OK", "CANCEL", nullptr);
    }

    // Shared by both exports when the processor fails to write the file.
    const char* const writeError = "There was an error trying to write the requested file.";

    // The question of JUCE's file browser, in its words.
    bool askToReplaceFile (const juce::String& path, juce::Component& browserBox)
    {
        // With no callback the box runs modally and returns true for Overwrite. Passing the
        // browser's box as its component places the question over the browser.
        return juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::WarningIcon,
                                                   TRANS ("File already exists"),
                                                   TRANS ("There's already a file called: FLNM").replace ("FLNM", path)
                                                       + "\n\n" + TRANS ("Are you sure you want to overwrite it?"),
                                                   TRANS ("Overwrite"), TRANS ("Cancel"), &browserBox, nullptr);
    }
}

void Zk417_ex9AudioProcessorEditor::showProgramMenu()
{
    MenuLook look;
    auto menu = buildProgramMenu();
    menu.setLookAndFeel (&look);

    const SafePointer<Zk417_ex9AudioProcessorEditor> editor (this);
    const int result = menu.show();

    if (editor != nullptr)
        performProgramMenuItem (result);
}

void Zk417_ex9AudioProcessorEditor::performProgramMenuItem (int itemId)
{
    // Shared by the file cases and by every callback that onYes builds.
    const SafePointer<Zk417_ex9AudioProcessorEditor> editor (this);

    // A question's answer comes later, from the dialog; only YES acts.
    const auto onYes = [editor] (std::function<void (Zk417_ex9AudioProcessorEditor&)> action)
    {
        return juce::ModalCallbackFunction::create ([editor, action] (int result)
        {
            // Zero is NO or a closed dialog. The editor check covers an answer that arrives after
            // the host closed the window.
            if (result != 0 && editor != nullptr)
                action (*editor);
        });
    };

    switch (itemId)
    {
        case importProgramFile:
        {
            // The browser runs a modal loop, so the editor is checked again before it is used.
            const auto path = chooseProgramOrBankFile (true, true);

            if (editor == nullptr || path.isEmpty())
                return;

            // On success the label shows the name that the processor now reports for the current
            // program.
            if (processor.importProgram (path))
                programLabel.setText (processor.getCurrentProgramName(), juce::dontSendNotification);
            else
                report (*innerDialog, "Import Program", "This was not a valid Program file.");

            break;
        }

        case exportProgramFile:
        {
            const auto path = chooseProgramOrBankFile (false, true);

            if (editor == nullptr || path.isEmpty())
                return;

            report (*innerDialog, "Export Program",
                    processor.exportProgram (path) ? "Program exported successfully." : writeError);
            break;
        }

        case importBankFile:
        {
            const auto path = chooseProgramOrBankFile (true, false);

            if (editor == nullptr || path.isEmpty())
                return;

            if (! processor.loadBankFile (path))
            {
                report (*innerDialog, "Import Bank", "This was not a valid Program Bank file.");
                break;
            }

            // Empty text makes updateProgramLabel fetch the stored name of the current program.
            updateProgramLabel ({});

            // The imported bank replaces the one every copy shares.
            if (! processor.saveBankFile (processor.defaultBankPath))
                reportNotSaved ("Import Bank", "The bank");

            break;
        }

        case exportBankFile:
        {
            const auto path = chooseProgramOrBankFile (false, false);

            if (editor == nullptr || path.isEmpty())
                return;

            report (*innerDialog, "Export Bank",
                    processor.saveBankFile (path) ? "Program Bank exported successfully." : writeError);
            break;
        }

        case undoEditing:
            // Runs at once, without a question.
            processor.reloadCurrentProgram();
            break;

        case resetProgram:
            innerDialog->show ("Reset Program?", "Are you sure you want to reset this Program to its default value?",
                               "YES", "NO", onYes ([] (Zk417_ex9AudioProcessorEditor& e)
            {
                // A fresh init record for the current program number is loaded, and the label then
                // shows the resulting name.
                ProgramRecord init;
                e.processor.makeInitProgram (e.processor.getCurrentProgram(), init);
                e.processor.loadProgram (init);
                e.programLabel.setText (e.processor.getCurrentProgramName(), juce::dontSendNotification);
            }));
            break;

        case copyToClipboard:
            processor.copyProgramToClipboard();
            break;

        case pasteFromClipboard:
            // The label changes only when the paste succeeds.
            if (processor.pasteProgramFromClipboard())
                updateProgramLabel (processor.getCurrentProgramName());

            break;

        case resetWholeBank:
            innerDialog->show ("Reset Bank?", "Are you sure you want to reset the whole Bank?",
                               "YES", "NO", onYes ([] (Zk417_ex9AudioProcessorEditor& e)
            {
                // Program 0 becomes current and the label updates even when saving failed; the
                // failure is reported afterwards.
                const bool saved = e.processor.initBank();
                e.processor.makeProgramCurrent (0);
                e.updateProgramLabel ({});

                if (! saved)
                    e.reportNotSaved ("Reset Bank", "The bank");
            }));
            break;

        case reloadFactoryBank:
            innerDialog->show ("Reload Factory Bank?", "Are you sure you want to reload the Factory Bank?",
                               "YES", "NO", onYes ([] (Zk417_ex9AudioProcessorEditor& e)
            {
                // The factory bank's return value says whether it was saved, as with initBank
                // above.
                const bool saved = e.processor.installFactoryBank (true);
                e.processor.makeProgramCurrent (0);
                e.updateProgramLabel ({});

                if (! saved)
                    e.reportNotSaved ("Reload Factory Bank", "The bank");
            }));
            break;

        default:
            break;
    }
}

//==============================================================================
juce::String Zk417_ex9AudioProcessorEditor::chooseProgramOrBankFile (bool forImport, bool isProgram)
{
    // For example, forImport true and isProgram false give "Import Bank File...".
    const auto title = juce::String (forImport ? "Import " : "Export ") + (isProgram ? "Program" : "Bank") + " File...";
    const auto extension = getProgramFileExtension (isProgram);

    // Before any file was chosen the dialog opens in the user's documents folder.
    const auto folder = lastFolder.isNotEmpty() ? juce::File (lastFolder)
                                                : juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    auto start = folder;

    // An export of a program starts on a file named after the label. A label "Pad 1" proposes "Pad
    // 1.ZK417Program" in the folder, and createLegalFileName strips characters the file system
    // rejects.
    if (! forImport && isProgram)
        start = folder.getChildFile (juce::File::createLegalFileName (programLabel.getText() + extension));

    // JUCE's own browser. Its overwrite question would be about the name as
    // typed, and the extension is appended afterwards: the question is asked
    // here instead, about the file that is written, over the browser, which
    // stays open for another name when the answer is no.
    const int browserFlags = (forImport ? juce::FileBrowserComponent::openMode : juce::FileBrowserComponent::saveMode)
                    | juce::FileBrowserComponent::canSelectFiles;
    // Only files with the extension are listed; no filter is applied to folders.
    juce::WildcardFileFilter filter ("*" + extension, {}, {});
    juce::FileBrowserComponent browser (browserFlags, start, &filter, nullptr);
    // The false turns off the box's own overwrite warning; the loop below asks instead.
    juce::FileChooserDialogBox box (title, {}, browser, false, browser.findColour (juce::AlertWindow::backgroundColourId));
    box.centreWithDefaultSize (nullptr);

    const SafePointer<Zk417_ex9AudioProcessorEditor> editor (this);
    juce::String path;

    // The browser and the question run modal loops, in which the host may close the window.
    for (;;)
    {
        // Cancel gives 0. Cancel, a vanished editor or an empty selection each return an empty
        // path.
        if (box.runModalLoop() == 0 || editor == nullptr || browser.getNumSelectedFiles() == 0)
            return {};

        path = browser.getSelectedFile (0).getFullPathName();

        // The comparison is case-sensitive. "bass" becomes "bass.ZK417Program", and
        // "bass.zk417program" also gets the extension appended.
        if (! path.endsWith (extension))
            path += extension;

        // Imports and files that do not exist yet leave the loop without a question.
        if (forImport || ! juce::File (path).exists())
            break;

        const bool replace = askToReplaceFile (path, box);

        if (editor == nullptr)
            return {};

        // No loops back, and the browser runs again for another name.
        if (replace)
            break;
    }

    box.setVisible (false);

    // Noted before the file is tried, so a failed import still moves the next dialog there.
    lastFolder = path.upToLastOccurrenceOf (juce::File::getSeparatorString(), true, false);
    return path;
}

void Zk417_ex9AudioProcessorEditor::updateProgramLabel (juce::String text)
{
    // Read once, so the name fetched and shownProgramNumber refer to the same program.
    const int number = processor.currentProgramNumber.load();

    if (text.isEmpty())
        text = processor.getStoredProgramName (number);

    programLabel.setText (text, juce::dontSendNotification);
    // Recorded so that a later change of the processor's current program can be told apart from
    // the one shown.
    shownProgramNumber = number;
}

void Zk417_ex9AudioProcessorEditor::showProgramList()
{
    const auto names = processor.getStoredProgramNames();

    MenuLook look;
    juce::PopupMenu menu;
    menu.setLookAndFeel (&look);

    const int current = processor.getCurrentProgram();

    // Item ids are the program index plus one, because 0 stands for nothing picked; the current
    // program is ticked.
    for (int i = 0; i < numPrograms; ++i)
        menu.addItem (i + 1, names[(size_t) i], true, i == current);

    const SafePointer<Zk417_ex9AudioProcessorEditor> editor (this);
    const int result = menu.showAt (&programLabel);

    // 0 means the list was dismissed.
    if (editor == nullptr || result == 0)
        return;

    // Maps the id back to the index, and the label takes that program's stored name.
    processor.setCurrentProgram (result - 1);
    programLabel.setText (processor.getStoredProgramName (result - 1), juce::dontSendNotification);
}
