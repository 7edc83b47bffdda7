/*
 * Tests the editor's program menu, opened from the file button: its rows and colours, the
 * questions asked before a reset or reload, undo and the clipboard, and importing and exporting
 * program and bank files through JUCE's own file browser. Each test queues a ModalScript before
 * the click that opens the menu, and the steps answer the menu, the questions and the file browser
 * as each one comes up. After the click the test expects the script to be finished. Results are
 * read from four places: the processor's live values, its in-memory records through
 * ProgramRecordsProbe, the default bank file that every copy shares, and the editor's inner
 * dialog, which shows a report without being modal.
 */
#include "EditorTestSupport.h"
#include "ParameterIndex.h"
#include "ProgramMenu.h"

#include <cstring>

using EditorTestSupport::EditorTest;
using GuiTestSupport::ModalScript;
using GuiTestSupport::ShownFileDialog;
using Editor = Zk417_ex9AudioProcessorEditor;
using namespace ProgramTestSupport;

namespace P = ParameterIndex;

namespace
{
    // The file is replaced outright. Because this is a fatal gtest assertion inside a helper, a
    // failure returns only from this function, and the calling test carries on.
    void writeBytes (const juce::File& file, const void* data, size_t size)
    {
        ASSERT_TRUE (file.replaceWithData (data, size));
    }

    // Builds a full record from the default values with one parameter changed and the given name.
    // The name plus its terminator must fit in record.name.
    ProgramRecord programWithValue (const char* name, int index, int value)
    {
        auto values = defaultValues();
        values[(size_t) index] = value;
        auto record = makeFullRecord (values);
        // Zeroing the whole name field first leaves every byte after the terminator zero, so the
        // record's bytes are fixed by the name alone when they are compared with file or bank
        // bytes.
        std::memset (record.name, 0, sizeof (record.name));
        std::strcpy (record.name, name);
        return record;
    }

    // Tells whether the host heard of a program change.
    struct HostDisplay : public juce::AudioProcessorListener
    {
        // Parameter changes are ignored; only notifications that report a program change are
        // counted.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            // Each notification with programChanged set counts once. The tests only check for zero
            // against at least one, so repeated notifications do not matter.
            if (details.programChanged)
                ++programChanges;
        }

        int programChanges = 0;
    };

    // Ends every modal loop once its time is up, and says so.
    struct Watchdog : private juce::Timer
    {
        // The countdown starts as soon as the guard is constructed. It only fires while messages
        // are being dispatched, for example inside a modal loop.
        explicit Watchdog (int milliseconds) { startTimer (milliseconds); }
        // Stopping the timer here keeps a callback from reaching a guard whose scope has ended.
        ~Watchdog() override { stopTimer(); }

        // Stops first so the guard fires at most once, then cancels every modal component, which
        // lets a modal loop that nothing would answer return to the test.
        void timerCallback() override
        {
            stopTimer();
            fired = true;
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        }

        // Set only when the time ran out. If it is checked right after the click, it tells whether
        // the click's modal loops outlasted the timeout.
        bool fired = false;
    };

    // Fixture that adds menu helpers to the editor test, each working on the one editor and
    // processor the fixture owns.
    class ProgramMenuTest : public EditorTest
    {
    public:
        // Opens the file button's menu with a click and picks an item; the
        // steps after it answer what the item opens.
        void runItem (const juce::String& item, std::initializer_list<ModalScript::Step> then = {})
        {
            ModalScript script;
            script.then (GuiTestSupport::pickMenuItem (item));

            // The caller's steps follow the menu pick in the order given, for example choose a
            // file, then answer an overwrite question.
            for (auto& step : then)
                script.then (step);

            // The click opens the menu. The item's name goes with the failure so a stuck script
            // can be traced to its item.
            mouse.click (getEditor().buttons[Editor::fileButton]);
            EXPECT_TRUE (script.isFinished()) << item;
        }

        // Answers a confirmation question: YES or NO from the inner dialog, which must be showing
        // modally.
        void answer (bool yes)
        {
            // As an assertion inside a helper, a failure here skips the click but not the rest of
            // the test.
            ASSERT_TRUE (getEditor().innerDialog->isCurrentlyModal (false));
            clickDialogButton (yes ? "YES" : "NO");
            EXPECT_FALSE (getEditor().innerDialog->isVisible());

            // The answer reaches its callback through the modal manager's next message.
            GuiTestSupport::runPostedMessages();
        }

        // Checks a report rather than a question: a single OK button, CANCEL hidden, and not
        // modal. The report stays visible, so the test must click OK itself before the next step.
        void expectReport (const juce::String& title, const juce::String& message)
        {
            auto& dialog = *getEditor().innerDialog;
            // On failure the actual title is printed beside the expected one.
            EXPECT_TRUE (dialogShows (title)) << dialog.lblTitle->getText();
            EXPECT_EQ (dialog.lblMessage->getText(), message);
            EXPECT_EQ (dialog.okButton->getButtonText(), "OK");
            EXPECT_EQ (dialog.cancelButton->getButtonText(), "CANCEL");
            EXPECT_FALSE (dialog.cancelButton->isVisible());
            EXPECT_FALSE (dialog.isCurrentlyModal (false));
        }

        // The editor learns of the new program asynchronously, so this waits until its shown
        // number catches up before the test goes on.
        void selectProgram (int number)
        {
            processor->setCurrentProgram (number);
            ASSERT_TRUE (GuiTestSupport::pumpUntil ([&] { return getEditor().shownProgramNumber == number; }));
        }

        // Bytes of the whole in-memory bank, in the same layout as a bank file, so they can be
        // compared with file contents directly.
        juce::MemoryBlock bankBytes()
        {
            return bankImage (ProgramRecordsProbe (*processor).bank);
        }

        // Bytes of the record applied last, which is the one undo returns to, as distinct from the
        // live values and the stored bank.
        juce::MemoryBlock currentBytes()
        {
            return bytesOf (&ProgramRecordsProbe (*processor).currentProgram, sizeof (ProgramRecord));
        }
    };
}

//==============================================================================
TEST (ProgramMenu, ItemsHeadersAndColours)
{
    // Id 0 marks headers and separators; only rows with an id are checked for colour and state.
    struct Row { int id; const char* text; juce::uint32 colour; bool header; bool separator; };
    const Row rows[] = {
        { 0, "PROGRAM FILES", 0, true, false },
        { 1, "Import Program", 0xfff0f0f0, false, false },
        { 2, "Export Program", 0xfff0f0f0, false, false },
        { 0, "", 0, false, true },
        { 0, "BANK FILES", 0, true, false },
        { 3, "Import Bank", 0xfff0f0f0, false, false },
        { 4, "Export Bank", 0xfff0f0f0, false, false },
        { 0, "", 0, false, true },
        { 0, "PROGRAM FUNCTIONS", 0, true, false },
        { 5, "UNDO Editing", 0xff11ee00, false, false },
        { 6, "Reset Program", 0xffee1100, false, false },
        { 7, "Copy to clipboard", 0xfff0f0f0, false, false },
        { 8, "Paste from clipboard", 0xfff0f0f0, false, false },
        { 0, "", 0, false, true },
        { 0, "BANK FUNCTIONS", 0, true, false },
        { 9, "Reset Whole Bank", 0xffee1100, false, false },
        { 10, "Reload Factory Bank", 0xfff0f0f0, false, false },
    };

    // Built without an editor, so the layout is checked apart from any click.
    const auto menu = buildProgramMenu();
    size_t row = 0;

    for (const auto& item : GuiTestSupport::rowsOf (menu))
    {
        // Stops before reading past the table if the menu has extra rows. The check after the loop
        // catches a menu with too few rows.
        ASSERT_LT (row, std::size (rows));
        const auto& expected = rows[row++];

        EXPECT_EQ (item.id, expected.id) << expected.text;
        EXPECT_EQ (item.text, expected.text);
        EXPECT_EQ (item.isHeader, expected.header) << expected.text;
        EXPECT_EQ (item.isSeparator, expected.separator) << expected.text;

        // Headers and separators carry no colour or enabled state worth checking.
        if (expected.id != 0)
        {
            EXPECT_EQ (item.colour, juce::Colour (expected.colour)) << expected.text;
            EXPECT_TRUE (item.isEnabled) << expected.text;
            EXPECT_FALSE (item.isTicked) << expected.text;
            EXPECT_FALSE (item.hasImage) << expected.text;
        }
    }

    EXPECT_EQ (row, std::size (rows));
    // The exported ids must match the table, so the numbering runs from 1 for Import Program to 10
    // for Reload Factory Bank.
    EXPECT_EQ (importProgramFile, 1);
    EXPECT_EQ (reloadFactoryBank, 10);
}

TEST_F (ProgramMenuTest, TheMenuOpensOnTheFileButtonInItsOwnLookAndADismissalDoesNothing)
{
    const auto values = liveValues (*processor);
    const auto bank = bankBytes();
    std::vector<GuiTestSupport::ShownItem> shown;
    juce::Colour background;

    ModalScript script;
    // Returning false leaves this step pending until the menu is actually open. It then copies
    // what the menu shows before the dismissal step runs.
    script.then ([&]
    {
        auto* menu = GuiTestSupport::findOpenMenu();

        if (menu == nullptr)
            return false;

        shown = GuiTestSupport::getShownItems (*menu);
        background = menu->findColour (juce::PopupMenu::backgroundColourId);
        return true;
    });
    script.then (GuiTestSupport::dismissMenu());
    mouse.click (getEditor().buttons[Editor::fileButton]);

    EXPECT_TRUE (script.isFinished());
    // Ten items with ids are shown; the four headers and three separators are not listed as shown
    // items.
    ASSERT_EQ (shown.size(), 10u);
    EXPECT_EQ (shown.front().text, "Import Program");
    EXPECT_EQ (shown.back().text, "Reload Factory Bank");
    EXPECT_EQ (background, juce::Colour (0xf0101010));

    // A dismissed menu must leave the live sound, the bank and the dialog as they were.
    EXPECT_EQ (liveValues (*processor), values);
    EXPECT_EQ (bankBytes(), bank);
    EXPECT_FALSE (getEditor().innerDialog->isVisible());
}

//==============================================================================
TEST_F (ProgramMenuTest, ResetProgramAsksFirst)
{
    // NO runs first, then YES. Each pass selects program 3 and makes an edit again, so the two
    // passes start alike.
    for (const bool yes : { false, true })
    {
        selectProgram (3);
        // Without an edit, answering NO could not be told apart from a reset to the same values.
        setLiveValue (*processor, P::echoVolume, 5);
        const auto before = liveValues (*processor);
        const auto stored = storedValues (3);

        runItem ("Reset Program");

        auto& dialog = *getEditor().innerDialog;
        EXPECT_TRUE (dialogShows ("Reset Program?"));
        EXPECT_EQ (dialog.lblMessage->getText(), "Are you sure you want to reset this Program to its default value?");
        EXPECT_EQ (dialog.okButton->getButtonText(), "YES");
        EXPECT_EQ (dialog.cancelButton->getButtonText(), "NO");
        EXPECT_TRUE (dialog.cancelButton->isVisible());
        answer (yes);

        EXPECT_EQ (liveValues (*processor), yes ? defaultValues() : before);
        // A reset program is renamed after its number, while NO keeps the label of the selected
        // program.
        EXPECT_EQ (getEditor().programLabel.getText(), yes ? "Init Program 3" : "Just springs");
        EXPECT_EQ (storedValues (3), stored) << "the bank keeps its record until one is written";
        EXPECT_EQ (storedName (3), "Just springs");
    }
}

TEST_F (ProgramMenuTest, ResetWholeBankAsksFirstAndAppliesProgramZeroEvenWhenItIsCurrent)
{
    for (const bool yes : { false, true })
    {
        setLiveValue (*processor, P::echoVolume, 5);
        const auto before = liveValues (*processor);
        const auto bank = bankBytes();
        // The listener covers only this pass, from just before the item until just after the
        // answer.
        HostDisplay host;
        processor->addListener (&host);

        runItem ("Reset Whole Bank");
        EXPECT_TRUE (dialogShows ("Reset Bank?"));
        EXPECT_EQ (getEditor().innerDialog->lblMessage->getText(), "Are you sure you want to reset the whole Bank?");
        answer (yes);
        processor->removeListener (&host);

        if (yes)
        {
            // YES renames every one of the numPrograms records after its own number, for example
            // "Init Program 0" up to the last.
            for (int n = 0; n < numPrograms; ++n)
                EXPECT_EQ (storedName (n), "Init Program " + juce::String (n));

            EXPECT_EQ (processor->getCurrentProgram(), 0);
            EXPECT_EQ (liveValues (*processor), defaultValues());
            EXPECT_EQ (getEditor().programLabel.getText(), "Init Program 0");
            // The reset bank is also written to the shared default bank file.
            EXPECT_EQ (fileBytes (defaultBankFile (*processor)), bankBytes());
            EXPECT_GE (host.programChanges, 1) << "the host is told";
        }
        else
        {
            EXPECT_EQ (bankBytes(), bank);
            EXPECT_EQ (liveValues (*processor), before);
            EXPECT_EQ (host.programChanges, 0);
        }
    }
}

TEST_F (ProgramMenuTest, ReloadFactoryBankAsksFirstAndMakesProgramZeroCurrent)
{
    for (const bool yes : { false, true })
    {
        // Overwriting program 2 and moving to program 5 make both the bank reload and the switch
        // to program 0 visible.
        processor->storeProgram (2, "Overwritten");
        selectProgram (5);
        const auto bank = bankBytes();
        const auto before = liveValues (*processor);

        runItem ("Reload Factory Bank");
        EXPECT_TRUE (dialogShows ("Reload Factory Bank?"));
        EXPECT_EQ (getEditor().innerDialog->lblMessage->getText(), "Are you sure you want to reload the Factory Bank?");
        answer (yes);

        if (yes)
        {
            // The bank in memory and the default file must both equal the factory image as it
            // looks when chosen.
            EXPECT_EQ (bankBytes(), chosenFactoryImage());
            EXPECT_EQ (fileBytes (defaultBankFile (*processor)), chosenFactoryImage());
            EXPECT_EQ (processor->getCurrentProgram(), 0);
            EXPECT_EQ (liveValues (*processor), storedValues (0));
            EXPECT_EQ (getEditor().programLabel.getText(), "ZK-417ex9 Tape Echo");
            EXPECT_EQ (getEditor().shownProgramNumber, 0);
        }
        else
        {
            EXPECT_EQ (bankBytes(), bank);
            EXPECT_EQ (processor->getCurrentProgram(), 5);
            EXPECT_EQ (liveValues (*processor), before);
        }
    }
}

TEST_F (ProgramMenuTest, UndoReturnsToTheRecordAppliedLast)
{
    // The record applied here is what undo must bring back.
    selectProgram (1);
    const auto applied = liveValues (*processor);
    const auto record = currentBytes();

    // Written values are not what undo returns to.
    setLiveValue (*processor, P::repeatRate, 99);
    // The write shows a "Cool." report, which is dismissed before the second edit.
    getEditor().writeProgram (1);
    clickDialogButton ("Cool.");
    setLiveValue (*processor, P::intensity, 1);

    runItem ("UNDO Editing");

    // Undo skips over the written values and returns to those applied when program 1 was selected.
    EXPECT_EQ (liveValues (*processor), applied);
    EXPECT_EQ (currentBytes(), record);
    // Undo changes the live sound only; the stored program keeps the value written before it.
    EXPECT_EQ (storedValues (1)[P::repeatRate], 99);
    EXPECT_FALSE (getEditor().innerDialog->isVisible()) << "nothing is reported";
}

TEST_F (ProgramMenuTest, PasteBeforeCopyDoesNothing)
{
    // With nothing copied yet, the clipboard is not valid and paste must be ignored without a
    // report.
    const auto values = liveValues (*processor);
    const auto record = currentBytes();

    runItem ("Paste from clipboard");

    EXPECT_EQ (liveValues (*processor), values);
    EXPECT_EQ (currentBytes(), record);
    EXPECT_FALSE (getEditor().innerDialog->isVisible());
}

TEST_F (ProgramMenuTest, CopyTakesTheStoredProgramAndPasteSoundsItUnderTheCurrentNumber)
{
    selectProgram (4);
    // This edit is not in the bank, so the copy test can show that copy reads the stored record.
    setLiveValue (*processor, P::repeatRate, 77); // an edit that is not stored
    runItem ("Copy to clipboard");

    {
        const ProgramRecordsProbe records (*processor);
        EXPECT_TRUE (records.clipboardValid);
        // The clipboard must hold exactly the stored record of program 4, byte for byte, and not
        // the edited live sound.
        EXPECT_EQ (bytesOf (&records.clipboardProgram, sizeof (ProgramRecord)), bytesOf (&records.bank[4], sizeof (ProgramRecord)));
    }

    selectProgram (10);
    const auto bank = bankBytes();
    runItem ("Paste from clipboard");

    EXPECT_EQ (processor->getCurrentProgram(), 10);
    // Paste applies program 4's values and name while program 10 stays current. The host keeps the
    // name stored at 10, and the bank does not change.
    EXPECT_EQ (liveValues (*processor), storedValues (4));
    EXPECT_EQ (getEditor().programLabel.getText(), "Tedious blues");
    EXPECT_EQ (processor->getProgramName (10), "Bad junction") << "the host still shows the stored name";
    EXPECT_EQ (bankBytes(), bank);

    // A later program switch discards what was pasted.
    getEditor().stepProgram (true);
    getEditor().stepProgram (false);
    EXPECT_EQ (liveValues (*processor), storedValues (10));
}

//==============================================================================
TEST_F (ProgramMenuTest, ImportProgramAppliesAValidFileWithoutTouchingTheBank)
{
    // Index 5 carries the value 42; it is read back below as P::repeatRate.
    const auto file = scratch.file ("Lead.ZK417Program");
    const auto record = programWithValue ("Imported lead", 5, 42);
    writeBytes (file, &record, sizeof (record));
    const auto bank = bankBytes();

    ShownFileDialog shown;
    // chooseFile picks the file in the browser and records how the browser was opened.
    runItem ("Import Program", { GuiTestSupport::chooseFile (file, &shown) });

    EXPECT_FALSE (shown.native) << "JUCE's own file browser";
    EXPECT_FALSE (shown.saving);
    EXPECT_EQ (shown.title, "Import Program File...");
    EXPECT_EQ (liveValues (*processor)[P::repeatRate], 42);
    EXPECT_EQ (getEditor().programLabel.getText(), "Imported lead");
    EXPECT_EQ (bankBytes(), bank);
    // An imported program sounds under the current number, 0 here, and no bank slot is written.
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_FALSE (getEditor().innerDialog->isVisible()) << "a successful import reports nothing";
    // The folder is kept with a trailing slash.
    EXPECT_EQ (getEditor().lastFolder, scratch.folder.getFullPathName() + "/");
}

TEST_F (ProgramMenuTest, ImportProgramRefusesFilesOfTheWrongSizeOrMagic)
{
    const auto valid = programWithValue ("Valid", 5, 42);
    auto wrongMagic = valid;
    // Overwrites the first four bytes of the record, where the magic is checked, while the size
    // stays valid.
    std::memcpy (&wrongMagic, "WPL4", 4);

    struct Case { const char* name; juce::MemoryBlock bytes; };
    const Case cases[] = {
        { "short.ZK417Program", bytesOf (&valid, sizeof (valid) - 1) },
        { "long.ZK417Program", [&] { auto b = bytesOf (&valid, sizeof (valid)); b.append ("x", 1); return b; }() },
        { "magic.ZK417Program", bytesOf (&wrongMagic, sizeof (wrongMagic)) },
        { "valid.txt", bytesOf (&valid, sizeof (valid)) }, // looked for as valid.txt.ZK417Program
    };

    for (const auto& c : cases)
    {
        // Each case writes its own file and takes a fresh snapshot, so the earlier cases do not
        // affect later ones.
        const auto file = scratch.file (c.name);
        writeBytes (file, c.bytes.getData(), c.bytes.getSize());
        const auto values = liveValues (*processor);
        const auto record = currentBytes();
        const auto bank = bankBytes();
        const auto label = getEditor().programLabel.getText();

        runItem ("Import Program", { GuiTestSupport::chooseFile (file) });

        expectReport ("Import Program", "This was not a valid Program file.");
        EXPECT_EQ (liveValues (*processor), values) << c.name;
        EXPECT_EQ (currentBytes(), record) << c.name;
        EXPECT_EQ (bankBytes(), bank) << c.name;
        EXPECT_EQ (getEditor().programLabel.getText(), label) << c.name;
        EXPECT_EQ (getEditor().lastFolder, scratch.folder.getFullPathName() + "/") << "moved even though the import failed";
        // Closes the report left visible by expectReport before the next case opens the menu.
        clickDialogButton ("OK");
    }
}

TEST_F (ProgramMenuTest, ACancelledFileDialogChangesNothingAndShowsNothing)
{
    const auto values = liveValues (*processor);
    const auto bank = bankBytes();

    // Export items are included because cancelling a save browser must also change nothing.
    for (const auto* item : { "Import Program", "Export Program", "Import Bank", "Export Bank" })
    {
        ShownFileDialog shown;
        runItem (item, { GuiTestSupport::cancelFileDialog (&shown) });

        // Each browser is titled after its item, for example "Import Bank File...".
        EXPECT_EQ (shown.title, juce::String (item) + " File...");
        EXPECT_FALSE (shown.native);
        EXPECT_FALSE (getEditor().innerDialog->isVisible()) << item;
        // The fixture starts with no folder remembered, and a cancelled browser leaves it empty.
        EXPECT_EQ (getEditor().lastFolder, "") << item;
    }

    EXPECT_EQ (liveValues (*processor), values);
    EXPECT_EQ (bankBytes(), bank);
}

TEST_F (ProgramMenuTest, ExportProgramWritesTheStoredRecordUnderTheProposedName)
{
    selectProgram (6);
    setLiveValue (*processor, P::repeatRate, 99); // heard, not stored
    // The label holds characters that a file name cannot hold. In the proposed name, ':', '/' and
    // '?' are dropped, so "Dirty: Sound/on?Sound" becomes "Dirty SoundonSound".
    getEditor().programLabel.setText ("Dirty: Sound/on?Sound", juce::dontSendNotification);

    // The first dialog opens in the documents folder and proposes the label's text.
    ShownFileDialog first;
    // This first browser is only inspected and then cancelled.
    runItem ("Export Program", { GuiTestSupport::cancelFileDialog (&first) });
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    EXPECT_TRUE (first.saving);
    EXPECT_EQ (first.proposed, documents.getChildFile ("Dirty SoundonSound.ZK417Program"));

    const auto file = scratch.file ("Dirty.ZK417Program");
    runItem ("Export Program", { GuiTestSupport::chooseFile (file) });

    expectReport ("Export Program", "Program exported successfully.");
    // The file holds stored program 6, not the repeat rate of 99 that was only heard.
    EXPECT_EQ (fileBytes (file), bytesOf (&ProgramRecordsProbe (*processor).bank[6], sizeof (ProgramRecord)));
    clickDialogButton ("OK");

    // The next dialog starts in the folder of the file chosen last.
    ShownFileDialog next;
    runItem ("Export Program", { GuiTestSupport::cancelFileDialog (&next) });
    // Same proposed name, now in the scratch folder where the last file was chosen.
    EXPECT_EQ (next.proposed, scratch.file ("Dirty SoundonSound.ZK417Program"));
}

TEST_F (ProgramMenuTest, ExportReportsAFileThatCannotBeWritten)
{
    // A plain file named like a folder, so any path beneath it cannot be written.
    const auto blocker = scratch.file ("not a folder");
    blocker.replaceWithText ("x");

    const std::pair<const char*, const char*> cases[] = { { "Export Program", "Program" }, { "Export Bank", "Bank" } };

    for (const auto& [item, kind] : cases)
    {
        // The extension is built from the kind, giving x.ZK417Program and x.ZK417Bank.
        runItem (item, { GuiTestSupport::chooseFile (blocker.getChildFile (juce::String ("x.ZK417") + kind)) });
        expectReport (item, "There was an error trying to write the requested file.");
        clickDialogButton ("OK");
    }
}

TEST_F (ProgramMenuTest, ImportBankReplacesTheBankAndAppliesItsFirstProgram)
{
    ProgramBank other;
    // Starts from a copy of the factory data, which must be at least as large as a ProgramBank.
    std::memcpy (&other, FactoryBank::getData(), sizeof (other));
    // Index 6 carries 11; it is read back below as P::intensity.
    other[0] = programWithValue ("First of another bank", 6, 11);
    const auto file = scratch.file ("Other.ZK417Bank");
    writeBytes (file, &other, sizeof (other));
    const auto defaultFile = fileBytes (defaultBankFile (*processor));

    // Program 0 is already current, so the import has to apply the new record even without a
    // change of number.
    selectProgram (0);
    runItem ("Import Bank", { GuiTestSupport::chooseFile (file) });

    // Its factory records as chosen ones, which every copy takes up.
    FactoryBank::markAsChosen (other);
    EXPECT_EQ (bankBytes(), bankImage (other));
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_EQ (liveValues (*processor)[P::intensity], 11) << "program 0 of the new bank sounds, though 0 was current";
    EXPECT_EQ (getEditor().programLabel.getText(), "First of another bank");
    EXPECT_EQ (fileBytes (defaultBankFile (*processor)), bankBytes()) << "the imported bank is the bank every copy shares";
    // The default file differs from its earlier contents, so the import really rewrote it.
    EXPECT_NE (fileBytes (defaultBankFile (*processor)), defaultFile);
    EXPECT_FALSE (getEditor().innerDialog->isVisible());
}

// Resetting, reloading or importing the bank reported nothing when the bank
// file could not be written.
TEST_F (ProgramMenuTest, BankOperationsThatCannotBeSavedSaySo)
{
    const auto file = scratch.file ("Other.ZK417Bank");
    writeBytes (file, FactoryBank::getData(), FactoryBank::getSize());

    // A null step marks the items that ask a question first; Import Bank answers with a file
    // instead.
    const struct { const char* item; ModalScript::Step answer; const char* title; const char* program0; } cases[] = {
        { "Reset Whole Bank", nullptr, "Reset Bank", "Init Program 0" },
        { "Reload Factory Bank", nullptr, "Reload Factory Bank", "ZK-417ex9 Tape Echo" },
        { "Import Bank", GuiTestSupport::chooseFile (file), "Import Bank", "ZK-417ex9 Tape Echo" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.item);
        // Storing a name before each operation shows whether the bank in memory was replaced even
        // though the save failed.
        processor->storeProgram (0, "Stored before");
        const auto fileBefore = fileBytes (defaultBankFile (*processor));

        {
            // The full-disk condition covers only the operation; its scope ends before the checks
            // and before OK is clicked.
            const ScratchSettings::ShortWrites fullDisk (1000);

            if (c.answer != nullptr)
            {
                runItem (c.item, { c.answer });
            }
            else
            {
                runItem (c.item);
                answer (true);
            }
        }

        auto& dialog = *getEditor().innerDialog;
        EXPECT_TRUE (dialogShows (c.title)) << dialog.lblTitle->getText();
        const auto message = dialog.lblMessage->getText();
        EXPECT_TRUE (message.startsWith ("The bank could not be saved to the bank file\n")) << message;
        // The message names the full path of the default bank file.
        EXPECT_TRUE (message.contains (defaultBankFile (*processor).getFullPathName())) << message;
        EXPECT_FALSE (dialog.cancelButton->isVisible());

        // A failed save leaves the default file exactly as it was before.
        EXPECT_EQ (fileBytes (defaultBankFile (*processor)), fileBefore);
        EXPECT_EQ (storedName (0), c.program0) << "the bank stays in memory";
        EXPECT_EQ (getEditor().programLabel.getText(), c.program0);
        clickDialogButton ("OK");
    }
}

TEST_F (ProgramMenuTest, ImportBankRefusesFilesOfTheWrongSizeOrMagic)
{
    // Two invalid variants of the factory image: one with the first four bytes overwritten, and
    // one a single byte short.
    auto image = factoryImage();
    auto wrongMagic = image;
    std::memcpy (wrongMagic.getData(), "WPL4", 4);
    auto shorter = image;
    shorter.setSize (image.getSize() - 1);

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "short.ZK417Bank", shorter }, { "magic.ZK417Bank", wrongMagic },
    };

    // A current program other than 0, with a stored name, shows that a refused import neither
    // switches to 0 nor rewrites anything.
    selectProgram (3);
    processor->storeProgram (3, "Mine");
    const auto label = getEditor().programLabel.getText();

    for (const auto& [name, bytes] : cases)
    {
        const auto file = scratch.file (name);
        writeBytes (file, bytes.getData(), bytes.getSize());
        const auto bank = bankBytes();
        const auto values = liveValues (*processor);

        runItem ("Import Bank", { GuiTestSupport::chooseFile (file) });

        expectReport ("Import Bank", "This was not a valid Program Bank file.");
        EXPECT_EQ (bankBytes(), bank) << name;
        EXPECT_EQ (liveValues (*processor), values) << name;
        EXPECT_EQ (processor->getCurrentProgram(), 3) << name;
        EXPECT_EQ (getEditor().programLabel.getText(), label) << name;
        clickDialogButton ("OK");
    }
}

TEST_F (ProgramMenuTest, ExportBankAppendsTheExtensionUnlessTheNameEndsWithItExactly)
{
    // The check for the extension is case-sensitive, so "other.zk417bank" gets ".ZK417Bank" added,
    // while "third.ZK417Bank" is written as typed.
    const std::pair<const char*, const char*> cases[] = {
        { "mine", "mine.ZK417Bank" },
        { "other.zk417bank", "other.zk417bank.ZK417Bank" },
        { "third.ZK417Bank", "third.ZK417Bank" },
    };

    for (const auto& [typed, written] : cases)
    {
        runItem ("Export Bank", { GuiTestSupport::chooseFile (scratch.file (typed)) });

        expectReport ("Export Bank", "Program Bank exported successfully.");
        // The expected file name is checked by reading it back and comparing its bytes with the
        // bank.
        EXPECT_EQ (fileBytes (scratch.file (written)), bankBytes()) << typed;
        clickDialogButton ("OK");
    }
}

TEST_F (ProgramMenuTest, ExportAsksBeforeReplacingAFile)
{
    const auto file = scratch.file ("existing.ZK417Bank");
    // Text contents that no bank export could produce, so any overwrite shows.
    file.replaceWithText ("keep me");

    // Declining returns to the browser, which is then cancelled.
    runItem ("Export Bank", { GuiTestSupport::chooseFile (file), GuiTestSupport::answerOverwrite (false),
                              GuiTestSupport::cancelFileDialog() });
    EXPECT_EQ (file.loadFileAsString(), "keep me");
    EXPECT_FALSE (getEditor().innerDialog->isVisible());

    // Second attempt on the same file: agreeing to the question replaces "keep me" with the bank
    // and ends in a success report.
    runItem ("Export Bank", { GuiTestSupport::chooseFile (file), GuiTestSupport::answerOverwrite (true) });
    EXPECT_EQ (fileBytes (file), bankBytes());
    expectReport ("Export Bank", "Program Bank exported successfully.");
}

TEST_F (ProgramMenuTest, ExportAsksAboutTheFileWrittenNotTheNameTyped)
{
    struct Case
    {
        const char* item;
        const char* typed;
        const char* existing;   // a file there before, holding "keep me"
        const char* written;
        bool asked;
    };

    // In the first two cases the typed name gains the extension and hits an existing file, so the
    // question is asked. In the last two, a file with the bare typed name exists, but the file
    // written gets the extension and is new.
    const Case cases[] = {
        { "Export Bank", "mine", "mine.ZK417Bank", "mine.ZK417Bank", true },
        { "Export Program", "lead", "lead.ZK417Program", "lead.ZK417Program", true },
        { "Export Bank", "plain", "plain", "plain.ZK417Bank", false },
        { "Export Program", "solo", "solo", "solo.ZK417Program", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.item) + " as " + c.typed);
        const auto typed = scratch.file (c.typed);
        const auto existing = scratch.file (c.existing);
        const auto written = scratch.file (c.written);
        // Each case places its "keep me" file before the export.
        existing.replaceWithText ("keep me");

        if (c.asked)
        {
            // Declining keeps the file and the browser, which is then cancelled.
            juce::String question;
            runItem (c.item, { GuiTestSupport::chooseFile (typed), GuiTestSupport::answerOverwrite (false, &question),
                               GuiTestSupport::cancelFileDialog() });
            EXPECT_EQ (existing.loadFileAsString(), "keep me");
            EXPECT_FALSE (getEditor().innerDialog->isVisible());
            // The question names the path that will be written, extension included, not the typed
            // one.
            EXPECT_TRUE (question.contains ("There's already a file called: " + written.getFullPathName())) << question;
            EXPECT_TRUE (question.contains ("Are you sure you want to overwrite it?"));

            runItem (c.item, { GuiTestSupport::chooseFile (typed), GuiTestSupport::answerOverwrite (true) });
        }
        else
        {
            // A question here would never be answered: the guard closes it.
            Watchdog guard (3000);
            runItem (c.item, { GuiTestSupport::chooseFile (typed) });
            EXPECT_FALSE (guard.fired) << "a question was asked";
            EXPECT_EQ (existing.loadFileAsString(), "keep me") << "only the file written counts";
        }

        // The size of the written file shows which kind of export produced it, bank or program.
        EXPECT_EQ (written.getSize(), juce::String (c.item) == "Export Bank" ? 857088 : 6696);
        // Both branches end in a visible report, which OK then closes.
        EXPECT_TRUE (getEditor().innerDialog->isVisible());
        clickDialogButton ("OK");
    }
}
