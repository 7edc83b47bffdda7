/*
 * Tests how the editor's write button stores the live sound in the bank. A left click stores it at
 * the current number with the label's text as its name. A right click opens a modal location
 * chooser whose entry ids run one above the program numbers. Failures to save the bank file are
 * checked for their report and for how that report's text fits the dialog. The file also covers
 * the step buttons, holding Next, and an editor destroyed while one of its modal loops runs.
 * Chooser answers are ModalScript steps queued before the click that opens the chooser.
 */
#include "EditorTestSupport.h"
#include "ParameterIndex.h"
#include "../support/ScopedEnvironment.h"

#include <cstring>
#include <functional>
#include <optional>

using EditorTestSupport::EditorTest;
using GuiTestSupport::ModalScript;
using Editor = Zk417_ex9AudioProcessorEditor;

namespace P = ParameterIndex;

namespace
{
    // Modifier sets passed to mouse clicks, so a write can be a left or a right click.
    const auto left = juce::ModifierKeys::leftButtonModifier;
    const auto right = juce::ModifierKeys::rightButtonModifier;

    // What the chooser showed when it was answered: every entry's text and id, the selected id and
    // the selector's alpha. The -1 defaults mean it was never captured.
    struct ShownChooser
    {
        juce::StringArray names;
        juce::Array<int> ids;
        int selectedId = -1;
        float alpha = -1.0f;
    };

    // Answers the location chooser: picks the entry with this id and
    // presses WRITE, or presses CANCEL for id 0 (WRITE without a choice for -1).
    ModalScript::Step answerChooser (EditorTest& test, int id, ShownChooser* shown = nullptr)
    {
        // Returns false until the selector is modal, so the step waits for the chooser to open.
        // Capturing what it shows comes before any selection changes it.
        return [&test, id, shown]
        {
            auto& selector = *test.getEditor().writeProgramSelector;

            if (! selector.isCurrentlyModal (false))
                return false;

            auto& list = *selector.cmbProgram;

            if (shown != nullptr)
            {
                for (int i = 0; i < list.getNumItems(); ++i)
                {
                    shown->names.add (list.getItemText (i));
                    shown->ids.add (list.getItemId (i));
                }

                shown->selectedId = list.getSelectedId();
                shown->alpha = selector.getAlpha();
            }

            // A positive id selects that entry. With -1 the current selection stays, and with 0
            // the step goes straight to CANCEL.
            if (id > 0)
                list.setSelectedId (id);

            test.mouse.click (id == 0 ? *selector.cancelButton : *selector.writeButton);
            return true;
        };
    }

    // Current bytes of the shared default bank file, so they can be compared before and after a
    // write.
    juce::MemoryBlock bankFileBytes (Zk417_ex9AudioProcessor& processor)
    {
        return ProgramTestSupport::fileBytes (ProgramTestSupport::defaultBankFile (processor));
    }
}

TEST_F (EditorTest, ALeftClickOnWriteStoresTheSoundAtTheCurrentNumber)
{
    auto& e = getEditor();
    processor->setCurrentProgram (7);
    // Waits for the editor to show program 7's stored name, so the label edit below is not
    // overwritten by the switch.
    ASSERT_TRUE (GuiTestSupport::pumpUntil ([&] { return e.programLabel.getText() == "Noise from space"; }));
    ProgramTestSupport::setLiveValue (*processor, P::intensity, 100);
    // The label's text, not the stored name, becomes the name that is written.
    e.programLabel.setText ("Lead", juce::dontSendNotification);

    mouse.click (e.buttons[Editor::writeButton], left);

    EXPECT_EQ (storedName (7), "Lead");
    EXPECT_EQ (storedValues (7), ProgramTestSupport::liveValues (*processor));
    EXPECT_EQ (storedValues (7)[P::intensity], 100);
    EXPECT_EQ (processor->getCurrentProgram(), 7);
    // The shared bank file must now match the bank in memory, so the write was saved.
    EXPECT_EQ (bankFileBytes (*processor), ProgramTestSupport::bankImage (ProgramRecordsProbe (*processor).bank));

    EXPECT_TRUE (dialogShows ("Program stored."));
    EXPECT_EQ (e.innerDialog->lblMessage->getText(), "Program <<Lead>> Stored to location n. 7");
    EXPECT_EQ (e.innerDialog->okButton->getButtonText(), "Cool.");
    EXPECT_FALSE (e.innerDialog->cancelButton->isVisible());
    // The success report is not modal, so the test goes on without answering it.
    EXPECT_FALSE (e.innerDialog->isCurrentlyModal (false));
}

// The write reported "Program stored." whatever became of the bank file.
TEST_F (EditorTest, AWriteThatCannotBeSavedSaysSoAndWhere)
{
    auto& e = getEditor();
    const auto settingsFolder = ScratchSettings::folder();
    const auto movedAway = settingsFolder.getSiblingFile ("moved away");

    // A full disk, and a file where the settings folder should be (which
    // stops root as well as anyone else).
    const struct { const char* what; std::function<void()> breakFolder, repairFolder; } cases[] = {
        { "full disk", [] {}, [] {} },
        { "no folder", [&]
            {
                // Moves the real settings folder aside and puts a file in its place. Being
                // assertions inside a lambda, failures here return only from the lambda.
                ASSERT_TRUE (settingsFolder.moveFileTo (movedAway));
                ASSERT_TRUE (settingsFolder.replaceWithText ("not a folder"));
            }, [&]
            {
                settingsFolder.deleteFile();
                movedAway.moveFileTo (settingsFolder);
            } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        processor->setCurrentProgram (7);
        ASSERT_TRUE (GuiTestSupport::pumpUntil ([&] { return e.shownProgramNumber == 7; }));
        e.programLabel.setText ("Lead", juce::dontSendNotification);
        const auto fileBefore = bankFileBytes (*processor);

        c.breakFolder();

        {
            // The full-disk condition applies only to its own case and ends with the click's
            // scope, before the folder is repaired.
            std::optional<ScratchSettings::ShortWrites> fullDisk;

            if (juce::String (c.what) == "full disk")
                fullDisk.emplace (1000);

            mouse.click (e.buttons[Editor::writeButton], left);
        }

        // Repairing before the checks gives the next case and teardown a working settings folder.
        c.repairFolder();

        EXPECT_TRUE (dialogShows ("Program not stored.")) << e.innerDialog->lblTitle->getText();
        const auto message = e.innerDialog->lblMessage->getText();
        EXPECT_TRUE (message.startsWith ("Program <<Lead>> could not be saved to the bank file\n")) << message;
        EXPECT_TRUE (message.contains (ProgramTestSupport::defaultBankFile (*processor).getFullPathName())) << message;
        EXPECT_EQ (e.innerDialog->okButton->getButtonText(), "OK");
        EXPECT_FALSE (e.innerDialog->cancelButton->isVisible());

        // The bank file keeps its earlier bytes, yet the name stays in memory.
        EXPECT_EQ (bankFileBytes (*processor), fileBefore);
        EXPECT_EQ (storedName (7), "Lead") << "the program stays in the bank in memory";
        clickDialogButton ("OK");
    }
}

// With a long program name and a long home folder the text ran over the
// title and under OK, and the folder name broke in the middle.
TEST_F (EditorTest, ProgramNotStoredFitsBetweenTheTitleAndTheButton)
{
    const auto home = scratch.folder;
    // Three nested long folder names, so the bank path under this home runs far wider than the
    // dialog.
    const auto longHome = home.getChildFile (juce::String::repeatedString ("studio-projects-", 4) + "2026")
                              .getChildFile (juce::String::repeatedString ("Someone With A Long Name ", 3))
                              .getChildFile (juce::String::repeatedString ("x", 90));
    // Cut to 127 characters.
    const auto longName = juce::String::repeatedString ("Dub delay with spring ", 6).substring (0, 127);
    // 127 characters with no space, so the name cannot wrap at a word.
    const auto nameWithoutSpaces = juce::String::repeatedString ("W", 127);

    const struct { const char* what; juce::String name; juce::File home; } cases[] = {
        { "short name, short home", "Lead", home },
        { "long name", longName, home },
        { "long home", "Lead", longHome },
        { "long name, long home", longName, longHome },
        { "name without spaces, long home", nameWithoutSpaces, longHome },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (c.home.createDirectory());
        // HOME is set before the processor is constructed, so the processor's defaultBankPath lies
        // under this case's home.
        const ScopedEnvironment atHome ({ { "HOME", c.home.getFullPathName().toStdString() } });

        // A processor of that home, which runs no update check of its own.
        const auto stamp = ScratchSettings::file ("tmp.bin");
        // The stamp is written before the processor is constructed, so the processor finds it at
        // once.
        ASSERT_TRUE (stamp.getParentDirectory().createDirectory());
        ASSERT_TRUE (stamp.replaceWithText (UpdateCheck::getTodayText()));
        Zk417_ex9AudioProcessor owner;
        // This editor belongs to its own processor, not the fixture's, and is destroyed before it
        // at the end of each pass.
        std::unique_ptr<Editor> e (dynamic_cast<Editor*> (owner.createEditor()));
        window.addAndMakeVisible (*e);
        e->programLabel.setText (c.name, juce::dontSendNotification);

        {
            ScratchSettings::ShortWrites fullDisk (1000);
            // Location 3 is arbitrary; only the failure report is examined.
            e->writeProgram (3);
        }

        auto& dialog = *e->innerDialog;
        auto& message = *dialog.lblMessage;
        ASSERT_EQ (dialog.lblTitle->getText(), "Program not stored.");
        const auto path = owner.defaultBankPath;
        EXPECT_TRUE (message.getText().contains (path)) << "the label keeps the whole text";

        // What is drawn lies below the title and above OK.
        const auto painting = GuiTestSupport::paint (message);
        // Scans every row for any pixel that is not fully transparent. The break moves on after
        // the first hit in a row, so top ends as the first drawn row and bottom as the last.
        int top = -1, bottom = -1;

        for (int y = 0; y < painting.getHeight(); ++y)
        {
            for (int x = 0; x < painting.getWidth(); ++x)
            {
                if (painting.getPixelAt (x, y).getAlpha() > 0)
                {
                    top = top < 0 ? y : top;
                    bottom = y;
                    break;
                }
            }
        }

        ASSERT_GE (top, 0) << "nothing drawn";
        // Painting coordinates are local to the label, so adding its y puts them in the dialog's
        // coordinates.
        EXPECT_GE (message.getY() + top, dialog.lblTitle->getBottom()) << "over the title";
        EXPECT_LT (message.getY() + bottom, dialog.okButton->getY()) << "under OK";
        GuiTestSupport::saveScreenshot (dialog.createComponentSnapshot (dialog.getLocalBounds()),
                                        "program-not-stored-" + juce::String (c.what).replace (" ", "-").removeCharacters (",") + ".png");

        // Every line within the dialog; the texts, the file and the start of
        // the path whole; the path broken only after a folder or at a space,
        // and shortened in its middle only when it must be.
        const auto lines = message.getShownLines();
        const auto font = message.getFont();

        // Each shown line must be narrower than the label by more than 10 pixels.
        for (const auto& line : lines)
            EXPECT_LT (font.getStringWidthFloat (line), (float) message.getWidth() - 10.0f) << line;

        const auto shown = lines.joinIntoString ("\n");
        // Removing spaces makes a path broken at a space read as one piece again.
        const auto withoutBreaks = lines.joinIntoString ({}).removeCharacters (" ");
        EXPECT_TRUE (shown.contains ("\nIt is kept only until you close the plug-in.")) << shown;
        EXPECT_TRUE (shown.contains ("ZK417_DefaultBank.ZK417Bank")) << shown;
        // Only the first ten characters of the folder part must survive whole, since the middle
        // may be shortened.
        EXPECT_TRUE (withoutBreaks.contains (path.upToLastOccurrenceOf ("/", true, false).substring (0, 10).removeCharacters (" ")))
            << shown;

        // Only the short name with the short home leaves room for the whole path.
        if (c.name == "Lead" && c.home == home)
        {
            EXPECT_TRUE (withoutBreaks.contains (path.removeCharacters (" "))) << "the path is shown whole:\n" << shown;
        }

        // Where two consecutive lines both hold path text, the text after the first line's last
        // '/' must be followed by a space in the path. An empty remainder means the break fell
        // right after a folder. For example, a line ending "/Someone With" passes only if the path
        // holds "Someone With ".
        for (int i = 0; i + 1 < lines.size(); ++i)
        {
            const auto lastWord = lines[i].fromLastOccurrenceOf ("/", false, false);

            if (lines[i].containsChar ('/') && lines[i + 1].containsChar ('/') && lastWord.isNotEmpty())
            {
                EXPECT_TRUE (path.contains (lastWord + " ")) << "the path broke inside a name:\n" << shown;
            }
        }

        // Detaches the editor before the unique_ptr destroys it at the end of the pass.
        window.removeChildComponent (e.get());
    }
}

TEST_F (EditorTest, ARightClickOnWriteStoresAtTheLocationChosen)
{
    auto& e = getEditor();
    processor->setCurrentProgram (7);
    ASSERT_TRUE (GuiTestSupport::pumpUntil ([&] { return e.shownProgramNumber == 7; }));
    ProgramTestSupport::setLiveValue (*processor, P::repeatRate, 3);
    const auto labelText = e.programLabel.getText();

    ShownChooser shown;
    ModalScript script;
    // Picks entry id 10 and captures what the chooser shows.
    script.then (answerChooser (*this, 10, &shown));
    mouse.click (e.buttons[Editor::writeButton], right);

    EXPECT_TRUE (script.isFinished());
    ASSERT_EQ (shown.names.size(), 128);
    EXPECT_EQ (shown.names[9], "Stereo BBD Chorus");
    EXPECT_EQ (shown.ids[9], 10);
    // Ids are one above program numbers, so current program 7 is entry 8.
    EXPECT_EQ (shown.selectedId, 8) << "the current program is selected";
    EXPECT_FALSE (e.writeProgramSelector->isVisible());

    // The tenth entry is location 9.
    EXPECT_EQ (processor->getCurrentProgram(), 9);
    EXPECT_EQ (storedName (9), labelText);
    EXPECT_EQ (storedValues (9)[P::repeatRate], 3);
    EXPECT_EQ (e.innerDialog->lblMessage->getText(), "Program <<" + labelText + ">> Stored to location n. 9");

    // The new number reaches the editor asynchronously; the label keeps the text that was written.
    EXPECT_TRUE (GuiTestSupport::pumpUntil ([&] { return e.shownProgramNumber == 9; }));
    EXPECT_EQ (e.programLabel.getText(), labelText);

    // The chooser's look.
    auto& selector = *e.writeProgramSelector;
    EXPECT_EQ (selector.getWidth(), 600);
    EXPECT_EQ (selector.getHeight(), 200);
    EXPECT_EQ (selector.lblTitle->getText(), "CHOOSE PROGRAM LOCATION");
    EXPECT_EQ (selector.cmbProgram->getBounds(), juce::Rectangle<int> (24, 100, 552, 32));
    EXPECT_EQ (selector.cancelButton->getBounds(), juce::Rectangle<int> (128, 150, 150, 40));
    EXPECT_EQ (selector.writeButton->getBounds(), juce::Rectangle<int> (320, 150, 150, 40));
    EXPECT_EQ (selector.cancelButton->getButtonText(), "CANCEL");
    EXPECT_EQ (selector.writeButton->getButtonText(), "WRITE");
    EXPECT_EQ (selector.cmbProgram->findColour (juce::ComboBox::backgroundColourId), juce::Colour (0xff202020));
}

TEST_F (EditorTest, CancellingTheChooserWritesNothing)
{
    auto& e = getEditor();
    ProgramTestSupport::setLiveValue (*processor, P::repeatRate, 3);
    const auto fileBefore = bankFileBytes (*processor);
    const auto stored = storedValues (0);

    ModalScript script;
    // Id 0 presses CANCEL.
    script.then (answerChooser (*this, 0));
    mouse.click (e.buttons[Editor::writeButton], right);

    EXPECT_TRUE (script.isFinished());
    EXPECT_EQ (storedValues (0), stored);
    EXPECT_EQ (bankFileBytes (*processor), fileBefore);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_FALSE (e.innerDialog->isVisible());
    EXPECT_FALSE (e.writeProgramSelector->isVisible());
}

TEST_F (EditorTest, ProgramsWithoutANameAreNotOffered)
{
    auto& e = getEditor();
    processor->setCurrentProgram (3);
    ASSERT_TRUE (GuiTestSupport::pumpUntil ([&] { return e.shownProgramNumber == 3; }));

    // Clearing program 3's name removes its entry, id 4, which leaves 127 entries and nothing
    // selected, because the current program has no entry.
    processor->changeProgramName (3, {});

    const auto stored = storedValues (3);
    ShownChooser shown;
    ModalScript script;
    // -1 presses WRITE while nothing is selected.
    script.then (answerChooser (*this, -1, &shown));
    mouse.click (e.buttons[Editor::writeButton], right);

    EXPECT_TRUE (script.isFinished());
    EXPECT_EQ (shown.names.size(), 127);
    EXPECT_FALSE (shown.ids.contains (4));
    EXPECT_EQ (shown.selectedId, 0) << "nothing is selected";
    EXPECT_EQ (storedValues (3), stored) << "WRITE without a choice writes nothing";
    EXPECT_FALSE (e.innerDialog->isVisible());
}

TEST_F (EditorTest, WritingAnEmptyLabelStoresAnEmptyName)
{
    holdTimer();
    auto& e = getEditor();
    // Cleared without notification, so only the label's text changes.
    e.programLabel.setText ({}, juce::dontSendNotification);
    e.writeProgram (12);

    EXPECT_EQ (storedName (12), "");
    EXPECT_EQ (e.innerDialog->lblMessage->getText(), "Program <<>> Stored to location n. 12");
}

TEST_F (EditorTest, StepsStopAtTheEndsAndResetTheLabel)
{
    holdTimer();
    auto& e = getEditor();

    struct Case { int from; bool up; int to; };
    // The first two cases try to step past either end and stay put; the others take one step
    // inward.
    const Case cases[] = { { 0, false, 0 }, { 127, true, 127 }, { 0, true, 1 }, { 127, false, 126 } };

    for (const auto& c : cases)
    {
        processor->setCurrentProgram (c.from);
        // Called directly so the shown number matches the start before the click.
        e.timerCallback();
        e.programLabel.setText ("Edited, not written", juce::dontSendNotification);

        mouse.click (e.buttons[c.up ? Editor::nextButton : Editor::prevButton]);

        EXPECT_EQ (processor->getCurrentProgram(), c.to);
        EXPECT_EQ (e.programLabel.getText(), storedName (c.to)) << "from " << c.from;
        // The shown number still equals the start, because nothing has called timerCallback since
        // the click.
        EXPECT_EQ (e.shownProgramNumber, c.from) << "the timer brings the shown number in line";
        EXPECT_EQ (ProgramTestSupport::liveValues (*processor), storedValues (c.to));
    }
}

TEST_F (EditorTest, HoldingNextRepeatsTheStep)
{
    auto& e = getEditor();
    auto& next = e.buttons[Editor::nextButton];
    const auto centre = next.getLocalBounds().getCentre();

    // The button asks the display where the pointer is while it repeats.
    const GuiTestSupport::ScopedHover hover (window, next, centre);
    // Pressed and held until at least three steps from program 0 have passed.
    mouse.press (next, centre, left);
    EXPECT_TRUE (GuiTestSupport::pumpUntil ([&] { return processor->getCurrentProgram() >= 3; }));
    mouse.release (next, centre);

    const int reached = processor->getCurrentProgram();
    // Waits 400 ms after the release; any further step would show as a different program.
    GuiTestSupport::pump (400);
    EXPECT_EQ (processor->getCurrentProgram(), reached) << "the repeat stops with the release";
}

// A host may close the window while a modal loop of the editor runs: the
// loop ends and nothing of the editor is touched afterwards.
TEST_F (EditorTest, TheWindowMayCloseWhileTheChooserOrAMenuIsOpen)
{
    const auto stored = storedValues (0);

    // Clicks given in the window's coordinates: the button goes during the click.
    auto clickOnWindow = [this] (juce::Component& button, juce::ModifierKeys buttons)
    {
        // The point is taken in window coordinates before the press, because the button is
        // destroyed while the click runs.
        const auto where = window.getLocalPoint (&button, button.getLocalBounds().getCentre());
        mouse.press (window, where, buttons);
        mouse.release (window, where);
    };

    {
        ModalScript script;
        script.then ([this]
        {
            if (! getEditor().writeProgramSelector->isCurrentlyModal (false))
                return false;

            // Destroys the editor from inside the chooser's modal loop.
            editor = nullptr;
            return true;
        });
        clickOnWindow (getEditor().buttons[Editor::writeButton], right);
        EXPECT_TRUE (script.isFinished());
        EXPECT_EQ (editor, nullptr);
    }

    holdTimer();

    {
        ModalScript script;
        script.then ([this]
        {
            if (GuiTestSupport::findOpenMenu() == nullptr)
                return false;

            editor = nullptr;
            return true;
        });
        // Picked after the editor is gone. The checks below show that the item did not reset the
        // bank.
        script.then (GuiTestSupport::pickMenuItem ("Reset Whole Bank"));
        clickOnWindow (getEditor().buttons[Editor::fileButton], left);
        EXPECT_TRUE (script.isFinished());
    }

    EXPECT_EQ (storedValues (0), stored);
    EXPECT_EQ (storedName (0), "ZK-417ex9 Tape Echo");
}
