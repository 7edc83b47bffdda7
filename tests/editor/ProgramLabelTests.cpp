/*
 * Tests the editor's program label: a left click lists the 128 stored programs as a menu and
 * switches to the one picked, and a right click opens the label for a new name. The name stays
 * only on Enter, and it reaches the bank only once the program is written. The helpers type into
 * and confirm the label's open text editor. Menus are answered by a ModalScript set up before the
 * click that opens them.
 */
#include "EditorTestSupport.h"

using EditorTestSupport::EditorTest;
using GuiTestSupport::ModalScript;

namespace
{
    const auto left = juce::ModifierKeys::leftButtonModifier;
    const auto right = juce::ModifierKeys::rightButtonModifier;

    // Types into the label's open text editor, as the keyboard would.
    void type (juce::Label& label, const juce::String& text)
    {
        auto* editor = label.getCurrentTextEditor();
        // An ASSERT here ends only this helper, not the test that calls it.
        ASSERT_NE (editor, nullptr);
        // Selecting all first makes the typed text replace the shown name instead of adding to it.
        editor->selectAll();
        editor->insertTextAtCaret (text);
        GuiTestSupport::pump (20);
    }

    void pressEnter (juce::Label& label)
    {
        auto* editor = label.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        // Return goes straight to the text editor, and the wait below covers the label closing its
        // edit later.
        editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_TRUE (GuiTestSupport::pumpUntil ([&] { return ! label.isBeingEdited(); }));
    }
}

TEST_F (EditorTest, ALeftClickOnTheLabelListsThe128ProgramsAndSwitchesToTheChosenOne)
{
    auto& e = getEditor();
    processor->setCurrentProgram (2);
    // The editor picks up the processor's program on its own time, so the test waits for it before
    // opening the list, or the tick could be on the wrong row.
    GuiTestSupport::pumpUntil ([&] { return e.shownProgramNumber == 2; });

    std::vector<GuiTestSupport::ShownItem> shown;
    ModalScript script;
    // Once the menu is up, this step notes every row it shows into shown and picks the row with
    // this text.
    script.then (GuiTestSupport::pickMenuItem ("Stereo BBD Chorus", &shown));
    mouse.click (e.programLabel, left);

    EXPECT_TRUE (script.isFinished());
    ASSERT_EQ (shown.size(), 128u);

    for (size_t i = 0; i < shown.size(); ++i)
    {
        EXPECT_EQ (shown[i].text, storedName ((int) i));
        // Only the current program's row, 2, carries a tick.
        EXPECT_EQ (shown[i].ticked, i == 2) << i;
    }

    // The tenth row is program 9.
    EXPECT_EQ (processor->getCurrentProgram(), 9);
    EXPECT_EQ (e.programLabel.getText(), "Stereo BBD Chorus");
    EXPECT_EQ (ProgramTestSupport::liveValues (*processor), storedValues (9));
}

TEST_F (EditorTest, DismissingTheProgramListChangesNothing)
{
    auto& e = getEditor();
    const auto values = ProgramTestSupport::liveValues (*processor);

    ModalScript script;
    script.then (GuiTestSupport::dismissMenu());
    mouse.click (e.programLabel, left);

    EXPECT_TRUE (script.isFinished());
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_EQ (e.programLabel.getText(), "ZK-417ex9 Tape Echo");
    EXPECT_EQ (ProgramTestSupport::liveValues (*processor), values);
}

TEST_F (EditorTest, ARightClickEditsTheLabelOnlyUntilEnterOrAClickElsewhere)
{
    auto& e = getEditor();
    auto& label = e.programLabel;

    mouse.click (label, right);
    ASSERT_TRUE (label.isBeingEdited());
    type (label, "My Lead");
    pressEnter (label);

    EXPECT_EQ (label.getText(), "My Lead");
    EXPECT_EQ (storedName (0), "ZK-417ex9 Tape Echo") << "the bank keeps its name until the program is written";
    EXPECT_EQ (processor->getProgramName (0), "ZK-417ex9 Tape Echo");

    // A change that loses the focus is dropped.
    mouse.click (label, right);
    ASSERT_TRUE (label.isBeingEdited());
    type (label, "Scratch");
    EXPECT_TRUE (label.isBeingEdited());
    // The knob takes the focus, and the label drops the unconfirmed text.
    mouse.click (e.knobs[0], left);

    EXPECT_TRUE (GuiTestSupport::pumpUntil ([&] { return ! label.isBeingEdited(); }));
    EXPECT_EQ (label.getText(), "My Lead");
}

TEST_F (EditorTest, AnEditedNameLastsOnlyUntilAnotherProgramIsShownUnlessItWasWritten)
{
    holdTimer();
    auto& e = getEditor();
    auto& label = e.programLabel;

    auto rename = [&] (const juce::String& name)
    {
        mouse.click (label, right);
        type (label, name);
        pressEnter (label);
    };

    rename ("Not written");
    // Next then Prev shows program 0 again, which reloads its name from the bank.
    mouse.click (e.buttons[Zk417_ex9AudioProcessorEditor::nextButton]);
    mouse.click (e.buttons[Zk417_ex9AudioProcessorEditor::prevButton]);
    EXPECT_EQ (label.getText(), "ZK-417ex9 Tape Echo");

    rename ("Written");
    mouse.click (e.buttons[Zk417_ex9AudioProcessorEditor::writeButton], left);
    EXPECT_EQ (storedName (0), "Written");

    mouse.click (e.buttons[Zk417_ex9AudioProcessorEditor::nextButton]);
    mouse.click (e.buttons[Zk417_ex9AudioProcessorEditor::prevButton]);
    EXPECT_EQ (label.getText(), "Written");
}

TEST_F (EditorTest, NamesWithAccentsSurviveWritingAgainAndAgain)
{
    holdTimer();
    auto& e = getEditor();
    // Built from UTF-8 bytes, so the accented letters do not depend on the source file's encoding.
    const auto name = juce::String::fromUTF8 ("\xc3\x89" "cho d\xc3\xa9j\xc3\xa0 vu");
    e.programLabel.setText (name, juce::dontSendNotification);

    for (int round = 0; round < 3; ++round)
    {
        // Each round writes slot 4 and runs the timer once by hand, so a name that loses letters
        // on a round trip would show here.
        e.writeProgram (4);
        e.timerCallback();
        EXPECT_EQ (e.programLabel.getText(), name) << "round " << round;
    }

    EXPECT_EQ (storedName (4), name);
}
