/*
 * Tests InnerDialog, a panel that fades in over the editor face to show a message or a question,
 * and MessageLabel's fitting of text into lines. The DialogOnFace fixture paints the face image
 * into a window. It adds the dialog hidden, sets its layout from the width, height and 150 passed
 * to setLayout, and centres it, with one other button to probe whether clicks reach the face.
 * Passing a callback to show makes the dialog modal, and the callback gets 1 for OK and 0 for
 * cancel or for being replaced. Passing nullptr gives a non-modal message with one centred button.
 * The tests pump the message loop so fades can finish and callbacks can arrive.
 */
#include "BinaryData.h"
#include "../support/GuiTestSupport.h"
#include "InnerDialog.h"
#include "MessageLabel.h"

#include <gtest/gtest.h>

namespace
{
    // The editor's arrangement: the dialog as its lowest, hidden child,
    // laid out for 600 x 210 and centred on the face.
    struct DialogOnFace : public ::testing::Test
    {
        DialogOnFace()
        {
            // The face image is loaded once into the lambda's capture and drawn at the origin on
            // each window paint, so screenshots show the dialog over the real background.
            window.painter = [face = juce::ImageCache::getFromMemory (BinaryData::background_png, BinaryData::background_pngSize)]
                             (juce::Graphics& g) { g.drawImageAt (face, 0, 0); };
            window.addChildComponent (dialog);
            dialog.setLayout (600, 210, 150);
            dialog.setCentrePosition (window.getLocalBounds().getCentre());
            // Added after the dialog, so it starts above it; the click-through and stacking tests
            // depend on this.
            window.addAndMakeVisible (otherControl);
            otherControl.setBounds (10, 10, 80, 30);
            otherControl.onClick = [this] { ++otherClicks; };
        }

        // The caller's counters are captured by reference, so they must outlive the callback.
        juce::ModalComponentManager::Callback* recordAnswer (int& answer, int& calls)
        {
            return juce::ModalCallbackFunction::create ([&answer, &calls] (int result)
            {
                answer = result;
                ++calls;
            });
        }

        // The window's centre is (512, 223), so centring the 600 x 210 dialog puts its origin at
        // (512 - 300, 223 - 105) = (212, 118).
        GuiTestSupport::DesktopHost window { 1024, 447 };
        InnerDialog dialog;
        juce::TextButton otherControl { "other" };
        int otherClicks = 0;
        GuiTestSupport::Mouse mouse { window };
    };
}

TEST (InnerDialog, ConstructionLeavesAHiddenPanelWithItsParts)
{
    // Defaults before any setLayout: 320 x 160, hidden, with placeholder texts and fixed fonts and
    // colours.
    InnerDialog dialog;

    EXPECT_FALSE (dialog.isVisible());
    EXPECT_EQ (dialog.getWidth(), 320);
    EXPECT_EQ (dialog.getHeight(), 160);
    EXPECT_EQ (dialog.lblTitle->getName(), "lblTitle");
    EXPECT_EQ (dialog.lblTitle->getText(), "TITLE");
    EXPECT_EQ (dialog.lblMessage->getName(), "lblMessage");
    EXPECT_EQ (dialog.lblMessage->getText(), "label text");
    EXPECT_EQ (dialog.cancelButton->getName(), "Cancel");
    EXPECT_EQ (dialog.cancelButton->getButtonText(), "CANCEL");
    EXPECT_EQ (dialog.okButton->getName(), "OK");
    EXPECT_EQ (dialog.okButton->getButtonText(), "OK");
    EXPECT_EQ (dialog.lblTitle->getFont().getHeight(), 22.0f);
    EXPECT_TRUE (dialog.lblTitle->getFont().isBold());
    EXPECT_EQ (dialog.lblMessage->getFont().getHeight(), 18.0f);
    EXPECT_EQ (dialog.lblTitle->findColour (juce::Label::backgroundColourId), juce::Colour (0xff2a2a2a));
    EXPECT_EQ (dialog.okButton->findColour (juce::TextButton::textColourOffId), juce::Colour (0xff5b5b5b));
}

TEST_F (DialogOnFace, LayoutFollowsWidthHeightAndMargin)
{
    EXPECT_EQ (dialog.getBounds(), juce::Rectangle<int> (212, 118, 600, 210));
    // The title and message are 590 wide, inset 10 from the left. The buttons sit 10 above the
    // bottom edge (210 - 40 - 10 = 160): cancel at x 150 and OK at 600 - 150 - 120 = 330.
    EXPECT_EQ (dialog.lblTitle->getBounds(), juce::Rectangle<int> (10, 10, 590, 30));
    EXPECT_EQ (dialog.lblMessage->getBounds(), juce::Rectangle<int> (10, 35, 590, 150));
    EXPECT_EQ (dialog.cancelButton->getBounds(), juce::Rectangle<int> (150, 160, 120, 40));
    EXPECT_EQ (dialog.okButton->getBounds(), juce::Rectangle<int> (330, 160, 120, 40));
}

TEST_F (DialogOnFace, AMessageShowsOneCentredButtonAndReportsNothing)
{
    // A null callback makes this a message, so the cancel button is hidden and OK is centred at
    // (600 - 120) / 2 = 240.
    dialog.show ("Program stored", "The program was written to location 12.", "OK", "CANCEL", nullptr);

    EXPECT_TRUE (dialog.isVisible());
    // show starts the fade at alpha 0; alpha reaches 1 only after the message loop has run.
    EXPECT_EQ (dialog.getAlpha(), 0.0f);
    EXPECT_FALSE (dialog.isCurrentlyModal (false));
    EXPECT_FALSE (dialog.cancelButton->isVisible());
    EXPECT_EQ (dialog.okButton->getBounds(), juce::Rectangle<int> (240, 160, 120, 40));
    EXPECT_EQ (dialog.lblTitle->getText(), "Program stored");
    EXPECT_EQ (dialog.lblMessage->getText(), "The program was written to location 12.");

    EXPECT_TRUE (GuiTestSupport::pumpUntil ([this] { return dialog.getAlpha() == 1.0f; }));
    GuiTestSupport::saveScreenshot (window.createComponentSnapshot (window.getLocalBounds()), "dialog-message.png");

    // Nothing waits: the rest of the face still takes clicks.
    mouse.click (otherControl);
    EXPECT_EQ (otherClicks, 1);

    // Clicking OK hides the message.
    mouse.click (*dialog.okButton);
    EXPECT_FALSE (dialog.isVisible());
}

TEST_F (DialogOnFace, AQuestionAnswersOneForOkAndZeroForCancel)
{
    const std::pair<bool, int> cases[] = { { true, 1 }, { false, 0 } };

    for (const auto& [clickOk, expected] : cases)
    {
        int answer = -1, calls = 0;
        dialog.show ("Reset bank", "Reset all 128 programs?", "YES", "NO", recordAnswer (answer, calls));

        // A callback makes the dialog modal and keeps both buttons in their normal places,
        // labelled with the texts that were passed in.
        EXPECT_TRUE (dialog.isCurrentlyModal (false));
        EXPECT_TRUE (dialog.cancelButton->isVisible());
        EXPECT_EQ (dialog.okButton->getBounds(), juce::Rectangle<int> (330, 160, 120, 40));
        EXPECT_EQ (dialog.okButton->getButtonText(), "YES");
        EXPECT_EQ (dialog.cancelButton->getButtonText(), "NO");
        GuiTestSupport::pumpUntil ([this] { return dialog.getAlpha() == 1.0f; });

        if (clickOk)
            GuiTestSupport::saveScreenshot (window.createComponentSnapshot (window.getLocalBounds()), "dialog-question.png");

        // While the question is open the rest of the face takes no clicks.
        mouse.click (otherControl);
        EXPECT_EQ (otherClicks, 0);

        mouse.click (clickOk ? *dialog.okButton : *dialog.cancelButton);
        EXPECT_FALSE (dialog.isVisible()) << "hidden at once";
        // The dialog hides at once, but the answer arrives later from the message loop, so the
        // loop is pumped until the callback has run; it must have run exactly once.
        GuiTestSupport::pumpUntil ([&calls] { return calls > 0; });

        EXPECT_EQ (calls, 1);
        EXPECT_EQ (answer, expected);
        EXPECT_FALSE (dialog.isCurrentlyModal (false));
    }
}

TEST_F (DialogOnFace, ShowingAgainWhileFullyVisibleDoesNotFadeAgain)
{
    dialog.show ("One", "first", "OK", "CANCEL", nullptr);
    ASSERT_TRUE (GuiTestSupport::pumpUntil ([this] { return dialog.getAlpha() == 1.0f; }));

    // A second show while the dialog is fully faded in replaces the texts and labels but keeps
    // alpha at 1.
    dialog.show ("Two", "second", "Fine", "CANCEL", nullptr);
    EXPECT_EQ (dialog.getAlpha(), 1.0f);
    EXPECT_EQ (dialog.lblTitle->getText(), "Two");
    EXPECT_EQ (dialog.okButton->getButtonText(), "Fine");

    // After a click it is hidden; the next show fades in from nothing.
    mouse.click (*dialog.okButton);
    // Once the click has hidden it, show starts over at alpha 0.
    dialog.show ("Three", "third", "OK", "CANCEL", nullptr);
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_EQ (dialog.getAlpha(), 0.0f);
}

TEST_F (DialogOnFace, ANewMessageDismissesAnOpenQuestionWithZero)
{
    int firstAnswer = -1, firstCalls = 0, secondAnswer = -1, secondCalls = 0;
    dialog.show ("Reload factory bank", "Overwrite every program?", "YES", "NO", recordAnswer (firstAnswer, firstCalls));
    // Showing over an open question ends that question with 0 and makes the new one the modal one.
    dialog.show ("Update available", "Download it now?", "Yes", "No", recordAnswer (secondAnswer, secondCalls));
    GuiTestSupport::pumpUntil ([&firstCalls] { return firstCalls > 0; });

    EXPECT_EQ (firstCalls, 1);
    EXPECT_EQ (firstAnswer, 0);
    EXPECT_EQ (secondCalls, 0);
    EXPECT_TRUE (dialog.isCurrentlyModal (false));
    EXPECT_EQ (dialog.lblTitle->getText(), "Update available");

    mouse.click (*dialog.okButton);
    GuiTestSupport::pumpUntil ([&secondCalls] { return secondCalls > 0; });
    EXPECT_EQ (firstCalls, 1);
    EXPECT_EQ (secondCalls, 1);
    EXPECT_EQ (secondAnswer, 1);

    // A plain message dismisses an open question the same way.
    dialog.show ("Reset bank", "Reset all 128 programs?", "YES", "NO", recordAnswer (firstAnswer, firstCalls));
    dialog.show ("Network error", "No answer from the server.", "OK", "CANCEL", nullptr);
    // firstCalls is already 1, so this waits for the second call.
    GuiTestSupport::pumpUntil ([&firstCalls] { return firstCalls > 1; });
    EXPECT_EQ (firstCalls, 2);
    EXPECT_EQ (firstAnswer, 0);
    // A message is not modal, so once the question is dismissed nothing is modal.
    EXPECT_FALSE (dialog.isCurrentlyModal (false));
}

TEST_F (DialogOnFace, AnOpenMessageStaysAboveWhatComesToTheFrontAfterIt)
{
    dialog.show ("Message", "text", "OK", "CANCEL", nullptr);
    GuiTestSupport::pumpUntil ([this] { return dialog.getAlpha() == 1.0f; });
    // show brought the dialog to the end of the window's children, which is the front.
    ASSERT_EQ (window.getChildren().getLast(), &dialog);

    // Bringing another child to the front must not lift it above an open message.
    otherControl.toFront (true);
    EXPECT_EQ (window.getChildren().getLast(), &dialog);
}

TEST_F (DialogOnFace, AMessageShownUnderAModalPanelStaysBehindIt)
{
    // A modal panel of the face, such as the location chooser.
    juce::Component modalPanel;
    window.addAndMakeVisible (modalPanel);
    modalPanel.setBounds (window.getLocalBounds());
    modalPanel.setAlwaysOnTop (true);
    // The panel is always on top and modal, so a message shown later must stay behind it.
    modalPanel.enterModalState (false);

    dialog.show ("Message", "text", "OK", "CANCEL", nullptr);
    GuiTestSupport::pump (100);
    // After pumping, the panel is still frontmost and the message has not taken keyboard focus.
    EXPECT_EQ (window.getChildren().getLast(), &modalPanel);
    EXPECT_FALSE (dialog.hasKeyboardFocus (true));

    // A question is modal itself, over the panel.
    int answer = -1, calls = 0;
    // A question enters its own modal state and comes to the front over the panel.
    dialog.show ("Question", "text", "YES", "NO", recordAnswer (answer, calls));
    EXPECT_EQ (window.getChildren().getLast(), &dialog);

    // Both modal states are ended, so the question's callback runs and the panel leaves the modal
    // stack before the test finishes.
    dialog.exitModalState (0);
    modalPanel.exitModalState (0);
    GuiTestSupport::pump (50);
    EXPECT_EQ (calls, 1);
}

// The message is drawn in the lines that fit the dialog: broken at spaces and
// after folders, and shortened in the middle only when the lines are too many.
TEST (MessageLabel, LinesBreakAtSpacesAndAfterFoldersAndAreShortenedOnlyWhenTheyMust)
{
    // An 18-high regular font with a width of 580 for the lines to fit into.
    const juce::Font font (juce::Font (18.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    const float width = 580.0f;
    // U+2026 is the ellipsis character that marks a shortened line.
    const juce::String ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);
    // The path repeats a 26-character folder eight times; the sentence repeats a phrase ten times;
    // the word is 400 W's with no place to break.
    const auto folders = "/home/" + juce::String::repeatedString ("a-rather-long-folder-name/", 8) + "ZK417_DefaultBank.ZK417Bank";
    const auto sentence = juce::String::repeatedString ("a tape echo with a spring reverb ", 10).trimEnd();
    const auto word = juce::String::repeatedString ("W", 400);

    const struct
    {
        const char* what;
        juce::String text;
        int maxLines;
        bool shortened;
    } cases[] = {
        { "one line", "Program exported successfully.", 5, false },
        { "two paragraphs", "Unable to establish a connection to the server.\nPlease check your Internet connection and retry later.", 5, false },
        { "a long sentence", sentence, 5, false },
        { "a long path", folders, 5, false },
        { "a long path in one line", folders, 1, true },
        { "a long sentence in two lines", sentence, 2, true },
        { "a word wider than two lines", word, 2, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto lines = MessageLabel::fitLines (c.text, font, width, c.maxLines);

        // A result may have fewer lines than maxLines but never more, and each line must fit the
        // width.
        EXPECT_LE (lines.size(), c.maxLines);

        for (const auto& line : lines)
            EXPECT_LT (font.getStringWidthFloat (line), width) << line;

        const auto shown = lines.joinIntoString ("\n");
        EXPECT_EQ (shown.contains (ellipsis), c.shortened) << shown;

        // Shortened results lose text to the ellipsis, so the round-trip checks below do not apply
        // to them.
        if (c.shortened)
            continue;

        // Nothing lost: the breaks took only the spaces they fell on.
        if (c.text.containsChar ('\n'))
            EXPECT_EQ (shown, c.text);
        else if (c.text.containsChar ('/'))
            EXPECT_EQ (lines.joinIntoString ({}), c.text);
        else
            EXPECT_EQ (lines.joinIntoString (" "), c.text);

        // A path breaks after its folders.
        if (c.text.startsWithChar ('/'))
        {
            // Every line except the last must end with a slash.
            for (int i = 0; i + 1 < lines.size(); ++i)
                EXPECT_TRUE (lines[i].endsWithChar ('/')) << lines[i];
        }
    }

    // Shortened, a path keeps its start and its file.
    const auto line = MessageLabel::fitLines (folders, font, width, 1)[0];
    EXPECT_TRUE (line.startsWith ("/home/")) << line;
    EXPECT_TRUE (line.endsWith ("/ZK417_DefaultBank.ZK417Bank")) << line;
    // The ellipsis sits right before a slash, so the cut falls inside the folders, between the
    // start and the file name.
    EXPECT_TRUE (line.contains (ellipsis + "/")) << line;
}
