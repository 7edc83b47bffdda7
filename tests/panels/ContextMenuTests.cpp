/*
 * Tests of CContextMenu, the MIDI menu of one parameter. They cover the rows buildMenu makes and
 * how handleResult carries out an item id on the processor's midiMap and midiLearnTarget. They
 * also cover the menu on real controls and with real modal prompts. The MidiMenu fixture replaces
 * each of menu.prompts with a lambda that records what was asked and returns an answer set by the
 * test, so most tests open no window. MidiMenuOnControls adds controls whose mouse events go to
 * the menu, and MidiMenuRealPrompts puts back JUCE's modal prompts, answered by a ModalScript.
 * MidiMenuOfAClosingPanel deletes the owning EditPanel while a menu or box is open. Item ids: 1
 * starts learning, 200 + cc, 400 + channel, 600 + min, 800 + max, and 1001..1006 for the actions.
 */
#include "CContextMenu.h"
#include "EditPanel.h"
#include "ParameterIndex.h"
#include "PluginProcessor.h"
#include "../support/GuiTestSupport.h"
#include "../support/MenuReader.h"
#include "../support/ModalScript.h"
#include "../support/ScratchSettings.h"

#include <gtest/gtest.h>

using GuiTestSupport::MenuRow;
using GuiTestSupport::rowsOf;

namespace
{
    // One prompt as it was shown; messages from tell use it too and leave secondButton empty.
    struct Question
    {
        juce::MessageBoxIconType icon;
        juce::String title, message, firstButton, secondButton;
    };

    struct Browse
    {
        juce::String title;
        juce::File start;
        int flags;
    };

    // A processor and its MIDI menu, with every prompt answered by the test.
    struct MidiMenu : public ::testing::Test
    {
        MidiMenu()
        {
            // Records the menu's first row, its header, and returns menuAnswer as the chosen id;
            // the default 0 stands for a dismissed menu.
            menu.prompts.showMenu = [this] (juce::PopupMenu& shown)
            {
                shownMenus.push_back (rowsOf (shown).front().text);
                return menuAnswer;
            };

            menu.prompts.askOkCancel = [this] (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                                               const juce::String& first, const juce::String& second)
            {
                // whileAsking runs while the box counts as open, so a test can send controllers
                // during MIDI learn before the answer is given.
                questions.push_back ({ icon, title, message, first, second });

                if (whileAsking)
                    whileAsking();

                // true stands for the first button (OK or YES), false for the second.
                return answer;
            };

            menu.prompts.tell = [this] (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                                        const juce::String& button)
            {
                // tell has only one button, so the second stays empty.
                messages.push_back ({ icon, title, message, button, {} });
            };

            menu.prompts.browse = [this] (const juce::String& title, const juce::File& start, int flags)
            {
                browses.push_back ({ title, start, flags });
                // A default-constructed URL stands for a cancelled browser; the load and save
                // tests rely on this before they set chosenFile.
                return chosenFile;
            };
        }

        // A plain copy of one midiMap entry, so entries can be compared and printed.
        struct Entry
        {
            int cc, channel, min, max;
            bool operator== (const Entry& other) const
            {
                return cc == other.cc && channel == other.channel && min == other.min && max == other.max;
            }
        };

        Entry entry (int index) const
        {
            // The map's fields are atomics and are read one by one with load.
            const auto& e = processor.midiMap[(size_t) index];
            return { e.cc.load(), e.channel.load(), e.min.load(), e.max.load() };
        }

        void setEntry (int index, Entry values)
        {
            auto& e = processor.midiMap[(size_t) index];
            e.cc = values.cc;
            e.channel = values.channel;
            e.min = values.min;
            e.max = values.max;
        }

        void sendController (int channel, int number, int value)
        {
            // Feeds the message straight into the processor, as incoming MIDI would arrive, with
            // no MIDI device.
            processor.handleMidiInput (juce::MidiMessage::controllerEvent (channel, number, value));
        }

        // processor is declared before menu, so it is constructed first and destroyed last; menu
        // keeps a pointer to it.
        Zk417_ex9AudioProcessor processor;
        CContextMenu menu { &processor };

        int menuAnswer = 0;
        bool answer = true;
        std::function<void()> whileAsking;
        juce::URL chosenFile;

        std::vector<juce::String> shownMenus;
        std::vector<Question> questions;
        std::vector<Question> messages;
        std::vector<Browse> browses;
    };

    constexpr int rptRate = ParameterIndex::repeatRate;
    constexpr int hissLevel = ParameterIndex::hissLevel;

    // The entry of a parameter with nothing assigned: controller −1, channel 0 (OMNI), and range
    // 0..127.
    const MidiMenu::Entry unassigned { -1, 0, 0, 127 };

    // The ids of the ticked rows, in menu order, for comparing with the expected ticks.
    std::vector<int> tickedIds (const juce::PopupMenu& menu)
    {
        std::vector<int> ticked;

        for (const auto& row : rowsOf (menu))
            if (row.isTicked)
                ticked.push_back (row.id);

        return ticked;
    }
}

TEST_F (MidiMenu, RowsTextsIdsAndColoursFollowTheLayout)
{
    const auto built = menu.buildMenu (rptRate);
    const auto rows = rowsOf (built);

    enum Kind { header, separator, item, submenu };
    struct Expected { Kind kind; const char* text; int id; juce::uint32 colour; };
    // Row 0 is the parameter's name as a header. Rows without an id have 0 here and are not
    // checked. Colours are ARGB values.
    const Expected expected[] = {
        { header,    "Repeat Rate",             0,    0 },
        { separator, "",                        0,    0 },
        { item,      "Start MIDI Learn",        1,    0xffee1100 },
        { separator, "",                        0,    0 },
        { submenu,   "MIDI CC (Not assigned)",  0,    0 },
        { submenu,   "MIDI Channel (OMNI)",     0,    0 },
        { submenu,   "Min. Value (0)",          0,    0 },
        { submenu,   "Max. Value (127)",        0,    0 },
        { separator, "",                        0,    0 },
        { item,      "Unassign this parameter", 1001, 0xff999900 },
        { item,      "Assign default values",   1002, 0xff999900 },
        { separator, "",                        0,    0 },
        { item,      "Unassign all parameters", 1003, 0xff999900 },
        { item,      "Assign all to default",   1004, 0xff999900 },
        { separator, "",                        0,    0 },
        { item,      "Load MIDI Map from file", 1005, 0xff999900 },
        { item,      "Save MIDI Map to file",   1006, 0xff999900 },
    };

    ASSERT_EQ (rows.size(), std::size (expected));

    for (size_t i = 0; i < rows.size(); ++i)
    {
        SCOPED_TRACE (i);
        const auto& row = rows[i];
        const auto& want = expected[i];
        EXPECT_EQ (row.isHeader, want.kind == header);
        EXPECT_EQ (row.isSeparator, want.kind == separator);
        EXPECT_EQ (row.subMenu != nullptr, want.kind == submenu);
        EXPECT_EQ (row.text, want.text);
        EXPECT_FALSE (row.isTicked);

        // Items and submenus must all be enabled for an entry that is still unassigned.
        if (want.kind == item || want.kind == submenu)
        {
            EXPECT_TRUE (row.isEnabled);
        }

        if (want.kind == item)
        {
            EXPECT_EQ (row.id, want.id);
            EXPECT_EQ (row.colour, juce::Colour (want.colour));
        }
    }
}

TEST_F (MidiMenu, SubmenusListEveryChoiceWithItsIdAndText)
{
    const auto built = menu.buildMenu (rptRate);
    const auto rows = rowsOf (built);

    // By the layout above, rows 4 to 7 are the controller, channel, min and max submenus.
    const auto controllers = rowsOf (*rows[4].subMenu);
    ASSERT_EQ (controllers.size(), 128u);

    for (int n = 0; n < 128; ++n)
    {
        // Controller n has id 200 + n, across all 128 controllers 0..127.
        EXPECT_EQ (controllers[(size_t) n].id, 200 + n);
        EXPECT_TRUE (controllers[(size_t) n].isEnabled);
    }

    // JUCE's controller names follow the number; unnamed ones keep the blank.
    EXPECT_EQ (controllers[3].text, "3 ");
    EXPECT_EQ (controllers[7].text, "7 " + juce::String (juce::MidiMessage::getControllerName (7)));
    EXPECT_TRUE (controllers[7].text.length() > 2);
    EXPECT_EQ (controllers[0].text, "0 " + juce::String (juce::MidiMessage::getControllerName (0)));

    const auto channels = rowsOf (*rows[5].subMenu);
    // OMNI is channel 0 at id 400; channels 1..16 follow at 401..416.
    ASSERT_EQ (channels.size(), 17u);
    EXPECT_EQ (channels[0].text, "OMNI");
    EXPECT_EQ (channels[0].id, 400);

    for (int n = 1; n <= 16; ++n)
    {
        EXPECT_EQ (channels[(size_t) n].text, juce::String (n));
        EXPECT_EQ (channels[(size_t) n].id, 400 + n);
    }

    // The min and max submenus share one layout of 128 values at base + v.
    for (const auto& [subMenu, base] : { std::pair { rows[6].subMenu, 600 }, std::pair { rows[7].subMenu, 800 } })
    {
        const auto values = rowsOf (*subMenu);
        ASSERT_EQ (values.size(), 128u);

        for (int v = 0; v < 128; ++v)
        {
            EXPECT_EQ (values[(size_t) v].text, juce::String (v));
            EXPECT_EQ (values[(size_t) v].id, base + v);
        }
    }
}

TEST_F (MidiMenu, TitlesAndTicksShowTheEntryAsItStands)
{
    struct Case { MidiMenu::Entry entry; const char* cc; const char* channel; const char* min; const char* max;
                  std::vector<int> ccTicks, channelTicks, minTicks, maxTicks; };
    // A value ticks the item base + value. For the unassigned entry, OMNI ticks 400 and max 127
    // ticks 927; a controller of −1 ticks nothing.
    const Case cases[] = {
        { unassigned, "MIDI CC (Not assigned)", "MIDI Channel (OMNI)", "Min. Value (0)", "Max. Value (127)",
          {}, { 400 }, { 600 }, { 927 } },
        { { 22, 5, 100, 20 }, "MIDI CC (22)", "MIDI Channel (5)", "Min. Value (100)", "Max. Value (20)",
          { 222 }, { 405 }, { 700 }, { 820 } },
        { { 0, 16, 127, 0 }, "MIDI CC (0)", "MIDI Channel (16)", "Min. Value (127)", "Max. Value (0)",
          { 200 }, { 416 }, { 727 }, { 800 } },
        // Values no submenu item stands for (from a map file) show in the
        // title and tick nothing.
        { { 300, 17, -5, 200 }, "MIDI CC (300)", "MIDI Channel (17)", "Min. Value (-5)", "Max. Value (200)",
          {}, {}, {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.cc);
        // The menu reads the map each time it is built, so setting the entry first is enough.
        setEntry (rptRate, c.entry);
        const auto built = menu.buildMenu (rptRate);
        const auto rows = rowsOf (built);

        EXPECT_EQ (rows[4].text, c.cc);
        EXPECT_EQ (rows[5].text, c.channel);
        EXPECT_EQ (rows[6].text, c.min);
        EXPECT_EQ (rows[7].text, c.max);
        EXPECT_EQ (tickedIds (*rows[4].subMenu), c.ccTicks);
        EXPECT_EQ (tickedIds (*rows[5].subMenu), c.channelTicks);
        EXPECT_EQ (tickedIds (*rows[6].subMenu), c.minTicks);
        EXPECT_EQ (tickedIds (*rows[7].subMenu), c.maxTicks);
    }
}

TEST_F (MidiMenu, SubmenuChoicesAreStoredAsChosenAndTouchNothingElse)
{
    const auto valueBefore = processor.parameters[rptRate]->getValue();

    struct Case { int result; MidiMenu::Entry after; };
    // The cases run in order on one entry, so each expected entry builds on the one before. 274
    // sets controller 74, 403 then sets channel 3, and 400 sets it back to OMNI. 999 matches no
    // item and changes nothing.
    const Case cases[] = {
        { 0,   unassigned },               // dismissed
        { 274, { 74, 0, 0, 127 } },
        { 200, { 0, 0, 0, 127 } },
        { 327, { 127, 0, 0, 127 } },
        { 403, { 127, 3, 0, 127 } },
        { 416, { 127, 16, 0, 127 } },
        { 400, { 127, 0, 0, 127 } },       // omni
        { 800 + 20, { 127, 0, 0, 20 } },
        { 600 + 100, { 127, 0, 100, 20 } }, // min above max: stored, runs downwards
        { 600, { 127, 0, 0, 20 } },
        { 927, { 127, 0, 0, 127 } },
        { 999, { 127, 0, 0, 127 } },       // no such item
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.result);
        menu.handleResult (rptRate, c.result);
        EXPECT_EQ (entry (rptRate), c.after);
    }

    // None of these items asks anything.
    EXPECT_TRUE (questions.empty());
    // Choosing controllers and ranges must not move the parameter itself.
    EXPECT_EQ (processor.parameters[rptRate]->getValue(), valueBefore);

    for (int i = 0; i < numParameters; ++i)
    {
        if (i != rptRate)
        {
            EXPECT_EQ (entry (i), unassigned) << i;
        }
    }
}

TEST_F (MidiMenu, MinAboveMaxRunsTheParameterDownwards)
{
    // Controller 7 with min 100 and max 20.
    menu.handleResult (rptRate, 200 + 7);
    menu.handleResult (rptRate, 600 + 100);
    menu.handleResult (rptRate, 800 + 20);
    ASSERT_EQ (entry (rptRate), (Entry { 7, 0, 100, 20 }));

    // Controller value 100 equals min and gives the parameter's bottom, 0. Value 20 equals max and
    // gives 127, so min..max maps onto 0..127 even when min is the larger.
    sendController (1, 7, 100);
    EXPECT_EQ (processor.parameters[rptRate]->getIntegerValue(), 0);
    sendController (1, 7, 20);
    EXPECT_EQ (processor.parameters[rptRate]->getIntegerValue(), 127);
}

TEST_F (MidiMenu, LearnAsksWhileLearningAndDoneKeepsTheLastControllerMoved)
{
    // A starting entry whose range (10..90) learning must keep.
    setEntry (hissLevel, { 9, 4, 10, 90 });
    int targetWhileAsking = -2;

    // Two controllers are moved while the learn box is up; the later one, 22 on channel 5, is the
    // one learnt.
    whileAsking = [this, &targetWhileAsking]
    {
        targetWhileAsking = processor.midiLearnTarget.load();
        sendController (3, 21, 50);
        sendController (5, 22, 90);
    };

    menu.handleResult (hissLevel, CContextMenu::startMidiLearn);

    ASSERT_EQ (questions.size(), 1u);
    EXPECT_EQ (questions[0].icon, juce::MessageBoxIconType::InfoIcon);
    EXPECT_EQ (questions[0].title, "MIDI Learn");
    EXPECT_EQ (questions[0].message, "Move any controller on your MIDI device. Close this window when you're done.");
    EXPECT_EQ (questions[0].firstButton, "OK, Done.");
    EXPECT_EQ (questions[0].secondButton, "Abort");

    // While the box was open the processor was learning for this parameter; afterwards the target
    // is back at −1.
    EXPECT_EQ (targetWhileAsking, hissLevel);
    EXPECT_EQ (processor.midiLearnTarget.load(), -1);
    // Controller and channel come from the last message, and min and max stay 10 and 90. Value 90
    // equals max, so the parameter reads 127.
    EXPECT_EQ (entry (hissLevel), (Entry { 22, 5, 10, 90 }));
    // The learnt parameter followed the last controller at once.
    EXPECT_EQ (processor.parameters[hissLevel]->getIntegerValue(), 127);

    // Learning is over: another controller no longer re-assigns.
    sendController (1, 30, 64);
    // Controller 30 arrives after learning has ended and must not change the entry.
    EXPECT_EQ (entry (hissLevel), (Entry { 22, 5, 10, 90 }));
}

TEST_F (MidiMenu, LearnDoneWithoutAControllerLeavesTheEntry)
{
    setEntry (hissLevel, { 9, 4, 10, 90 });
    // With no whileAsking, no controller arrives during learning, and "OK, Done." keeps the entry.
    menu.handleResult (hissLevel, CContextMenu::startMidiLearn);

    EXPECT_EQ (entry (hissLevel), (Entry { 9, 4, 10, 90 }));
    EXPECT_EQ (processor.midiLearnTarget.load(), -1);
}

TEST_F (MidiMenu, LearnAbortedRestoresTheEntryFromBeforeTheLearn)
{
    // Aborting is tried from both an unassigned and an assigned entry.
    const MidiMenu::Entry before[] = { unassigned, { 9, 4, 10, 90 } };

    for (const auto& b : before)
    {
        setEntry (hissLevel, b);
        // false answers the second button, Abort.
        answer = false;
        // Controller 74 on channel 2 is moved during learning and would otherwise be learnt.
        whileAsking = [this] { sendController (2, 74, 10); };

        menu.handleResult (hissLevel, CContextMenu::startMidiLearn);

        EXPECT_EQ (entry (hissLevel), b);
        EXPECT_EQ (processor.midiLearnTarget.load(), -1);
    }

    // Controller 74 on channel 2 no longer reaches the entry.
    sendController (2, 74, 100);
    // The loop ends with before[1] in place, and the aborted controller must not change it.
    EXPECT_EQ (entry (hissLevel), before[1]);
}

TEST_F (MidiMenu, ResetsAskFirstAndOnlyYesChangesTheMap)
{
    // all marks the two items that change every entry rather than only rptRate's.
    struct Case { int result; const char* title; const char* message; bool all; };
    const Case cases[] = {
        { 1001, "Reset parameter?", "Are you sure you want to reset this parameter?", false },
        { 1002, "Assign default values?", "Are you sure you want to restore this parameter to its default values?", false },
        { 1003, "Reset whole map?", "Are you sure you want to reset all parameters?", true },
        { 1004, "Revert to default?", "Are you sure you want to revert all parameters to their default values?", true },
    };

    for (const auto& c : cases)
    {
        for (const bool yes : { false, true })
        {
            SCOPED_TRACE (juce::String (c.result) + (yes ? " YES" : " NO"));

            // Every entry gets a value unlike the default (controller i, a channel 1..16, range
            // 5..100), so any reset shows.
            for (int i = 0; i < numParameters; ++i)
                setEntry (i, { i, 1 + i % 16, 5, 100 });

            questions.clear();
            answer = yes;
            menu.handleResult (rptRate, c.result);

            ASSERT_EQ (questions.size(), 1u);
            EXPECT_EQ (questions[0].icon, juce::MessageBoxIconType::QuestionIcon);
            EXPECT_EQ (questions[0].title, c.title);
            EXPECT_EQ (questions[0].message, c.message);
            EXPECT_EQ (questions[0].firstButton, "YES");
            EXPECT_EQ (questions[0].secondButton, "NO");

            // Every row's default controller is -1: defaults mean unassigned.
            for (int i = 0; i < numParameters; ++i)
            {
                // Only YES changes anything; 1001 and 1002 touch only rptRate's entry.
                const bool reset = yes && (c.all || i == rptRate);
                const MidiMenu::Entry old { i, 1 + i % 16, 5, 100 };
                EXPECT_EQ (entry (i), reset ? unassigned : old) << i;
            }
        }
    }
}

TEST_F (MidiMenu, LoadingAskedForAFileInTheWorkingFolderAndWarnsAboutABadOne)
{
    // A scratch folder under the home directory, deleted before and after the test.
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("zk417-menu-load");
    folder.deleteRecursively();
    folder.createDirectory();
    const auto good = folder.getChildFile ("Good.xml");
    // A map file with CRLF line ends and one PARAM element that sets controller, channel, min and
    // max for rpt_rate.
    good.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ZK417MIDIMAP>\r\n"
                          "  <PARAM ID=\"rpt_rate\" CC=\"21\" Channel=\"2\" Min=\"3\" Max=\"99\">Repeat Rate</PARAM>\r\n"
                          "</ZK417MIDIMAP>\r\n");
    const auto bad = folder.getChildFile ("Bad.xml");
    // A well-formed file whose root tag is not a MIDI map.
    bad.replaceWithText ("<OTHER/>");

    // Cancelled: nothing happens.
    menu.handleResult (hissLevel, CContextMenu::loadMidiMapFile);
    // chosenFile is still empty, so the browser counts as cancelled and only its title, start
    // folder and flags are checked.
    ASSERT_EQ (browses.size(), 1u);
    EXPECT_EQ (browses[0].title, "Open file...");
    EXPECT_EQ (browses[0].start, juce::File::getCurrentWorkingDirectory());
    EXPECT_EQ (browses[0].flags, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles);
    EXPECT_TRUE (messages.empty());

    chosenFile = juce::URL (good);
    menu.handleResult (hissLevel, CContextMenu::loadMidiMapFile);
    // The file is loaded from hissLevel's menu, yet the whole map is loaded, so rptRate's entry is
    // set.
    EXPECT_EQ (entry (rptRate), (Entry { 21, 2, 3, 99 }));
    EXPECT_TRUE (messages.empty());

    // A wrong root tag and a missing file give the same warning, and the map loaded before stays
    // as it was.
    for (const auto& rejected : { bad, folder.getChildFile ("Missing.xml") })
    {
        messages.clear();
        chosenFile = juce::URL (rejected);
        menu.handleResult (hissLevel, CContextMenu::loadMidiMapFile);

        ASSERT_EQ (messages.size(), 1u);
        EXPECT_EQ (messages[0].icon, juce::MessageBoxIconType::WarningIcon);
        EXPECT_EQ (messages[0].title, "MIDI Map");
        EXPECT_EQ (messages[0].message, "This file does not contain a valid MIDI map");
        EXPECT_EQ (messages[0].firstButton, "Ouch...");
        EXPECT_EQ (entry (rptRate), (Entry { 21, 2, 3, 99 }));
    }

    folder.deleteRecursively();
}

TEST_F (MidiMenu, SavingProposesMidiMapXmlInTheWorkingFolderAndWritesTheChosenFile)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("zk417-menu-save");
    folder.deleteRecursively();

    // The first save is cancelled, with chosenFile still empty; it only shows which file the
    // browser proposes.
    menu.handleResult (rptRate, CContextMenu::saveMidiMapFile);
    ASSERT_EQ (browses.size(), 1u);
    EXPECT_EQ (browses[0].title, "Save as...");
    EXPECT_EQ (browses[0].start, juce::File::getCurrentWorkingDirectory().getChildFile ("MidiMap.xml"));
    EXPECT_EQ (browses[0].flags, juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                     | juce::FileBrowserComponent::warnAboutOverwriting);

    setEntry (rptRate, { 21, 2, 3, 99 });
    // The folder and its sub folder do not exist yet; the check below requires that saving still
    // leaves the file.
    const auto target = folder.getChildFile ("sub/Mine.xml");
    chosenFile = juce::URL (target);
    menu.handleResult (rptRate, CContextMenu::saveMidiMapFile);

    ASSERT_TRUE (target.existsAsFile());
    const auto xml = juce::XmlDocument::parse (target);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("ZK417MIDIMAP"));
    // One PARAM element is written for every parameter, whether assigned or not.
    EXPECT_EQ (xml->getNumChildElements(), numParameters);
    const auto* rpt = xml->getChildByAttribute ("ID", "rpt_rate");
    ASSERT_NE (rpt, nullptr);
    EXPECT_EQ (rpt->getIntAttribute ("CC"), 21);
    EXPECT_EQ (rpt->getIntAttribute ("Max"), 99);
    EXPECT_TRUE (messages.empty());

    folder.deleteRecursively();
}

// A failed save said nothing, and the map was gone after a restart.
TEST_F (MidiMenu, SavingToAPlaceThatCannotBeWrittenSaysSoAndWhere)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("zk417-menu-save");
    folder.deleteRecursively();
    ASSERT_TRUE (folder.createDirectory());
    const auto notAFolder = folder.getChildFile ("file");
    ASSERT_TRUE (notAFolder.replaceWithText ("not a folder"));

    // Two ways a save can fail. In the first, an ordinary file stands where the target's folder
    // should be. In the second, writes are cut short by ScratchSettings::ShortWrites.
    const struct { const char* what; juce::File target; bool fullDisk; } cases[] = {
        { "a file where the folder should be", notAFolder.getChildFile ("Mine.xml"), false },
        { "a full disk", folder.getChildFile ("Full.xml"), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        messages.clear();
        chosenFile = juce::URL (c.target);

        {
            // ShortWrites is held only inside this block, so it ends before the checks and the
            // folder's removal.
            std::unique_ptr<ScratchSettings::ShortWrites> fullDisk;

            if (c.fullDisk)
                fullDisk = std::make_unique<ScratchSettings::ShortWrites> (10);

            menu.handleResult (rptRate, CContextMenu::saveMidiMapFile);
        }

        ASSERT_EQ (messages.size(), 1u);
        EXPECT_EQ (messages[0].icon, juce::MessageBoxIconType::WarningIcon);
        EXPECT_EQ (messages[0].title, "MIDI Map");
        // The warning names the full path of the file that could not be written.
        EXPECT_EQ (messages[0].message, "The MIDI map could not be saved to the file\n" + c.target.getFullPathName());
        EXPECT_EQ (messages[0].firstButton, "Ouch...");
    }

    folder.deleteRecursively();
}

namespace
{
    // The MIDI menu listening to controls in a window, as the editor and the
    // edit panel use it.
    struct MidiMenuOnControls : public MidiMenu
    {
        MidiMenuOnControls()
        {
            // Each control sends its own mouse events to the menu (false: not those of nested
            // children). The label has no component ID, so it stands for a control without a
            // parameter.
            for (auto* control : { (juce::Component*) &knob, (juce::Component*) &toggle, (juce::Component*) &label })
            {
                window.addAndMakeVisible (control);
                control->addMouseListener (&menu, false);
            }

            knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 90, 0);
            // The component ID is the parameter's id; the menu finds its parameter from it.
            knob.setComponentID ("rpt_rate");
            knob.setBounds (10, 10, 100, 24);
            toggle.setComponentID ("501_chor");
            toggle.setBounds (10, 50, 100, 24);
            label.setBounds (10, 90, 100, 24);   // no parameter id
        }

        ~MidiMenuOnControls() override
        {
            // The menu is detached from each control in the destructor's body, before the controls
            // themselves are destroyed.
            for (auto* control : { (juce::Component*) &knob, (juce::Component*) &toggle, (juce::Component*) &label })
                control->removeMouseListener (&menu);
        }

        GuiTestSupport::DesktopHost window { 300, 150 };
        juce::Slider knob;
        juce::ToggleButton toggle;
        juce::Label label { {}, "Label" };
        GuiTestSupport::Mouse mouse { window };
    };
}

TEST_F (MidiMenuOnControls, OnlyARightButtonReleaseOnAParameterControlOpensItsMenu)
{
    // Neither a left nor a middle button opens a menu, and neither does a right click on the
    // label, which has no parameter.
    mouse.click (knob, juce::ModifierKeys::leftButtonModifier);
    mouse.click (knob, juce::ModifierKeys::middleButtonModifier);
    mouse.click (label, juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (shownMenus.empty());

    mouse.click (knob, juce::ModifierKeys::rightButtonModifier);
    mouse.click (toggle, juce::ModifierKeys::rightButtonModifier);
    // The header of each menu is the name of that control's parameter.
    EXPECT_EQ (shownMenus, (std::vector<juce::String> { "Repeat Rate", "501 Chorus" }));

    // The menu opens on the release, not on the press.
    mouse.press (knob, { 50, 12 }, juce::ModifierKeys::rightButtonModifier);
    // The press alone has not shown a third menu.
    EXPECT_EQ (shownMenus.size(), 2u);
    mouse.release (knob, { 50, 12 });
    EXPECT_EQ (shownMenus.size(), 3u);
}

TEST_F (MidiMenuOnControls, TheChosenItemIsCarriedOutOnTheParameterOfTheControl)
{
    // 211 chooses controller 11. It must be stored for the toggle's parameter, index 32, and not
    // for rptRate.
    menuAnswer = 200 + 11;
    mouse.click (toggle, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (entry (32).cc, 11);
    EXPECT_EQ (entry (rptRate).cc, -1);
}

namespace
{
    // The same, with JUCE's real modal menu, boxes and file browser, and a
    // stand-in user who looks at them and answers.
    struct MidiMenuRealPrompts : public MidiMenuOnControls
    {
        MidiMenuRealPrompts()
        {
            // The recording lambdas are replaced, so shownMenus, questions and browses stay empty
            // in these tests.
            menu.prompts = CContextMenu::makeModalPrompts();
        }

        // The component in front of the modal stack as T, or null when there is none or it is of
        // another type.
        template <typename T>
        static T* front()
        {
            auto* modal = GuiTestSupport::frontModal();
            return modal != nullptr ? dynamic_cast<T*> (modal) : nullptr;
        }
    };
}

TEST_F (MidiMenuRealPrompts, RightClickShowsTheMenuModallyAndLearnAbortRestores)
{
    setEntry (rptRate, { 9, 4, 10, 90 });
    juce::Component::SafePointer<juce::Component> menuWindow;
    juce::Colour menuBackground;
    juce::String boxTitle;
    juce::StringArray boxButtons;
    int targetWhileBoxOpen = -2;

    // Each step returns false while what it waits for is not in front, and true once it has acted
    // on it.
    GuiTestSupport::ModalScript user ({
        [&]
        {
            // The popup menu is up: move to the first item and take it.
            menuWindow = GuiTestSupport::frontModal();

            // The first step waits for the popup menu, so an alert box in front does not count.
            if (menuWindow == nullptr || dynamic_cast<juce::AlertWindow*> (menuWindow.getComponent()) != nullptr)
                return false;

            menuBackground = menuWindow->findColour (juce::PopupMenu::backgroundColourId);
            GuiTestSupport::saveScreenshot (menuWindow->createComponentSnapshot (menuWindow->getLocalBounds()), "midi-menu.png");
            // Down then Return takes the first item, Start MIDI Learn.
            menuWindow->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
            menuWindow->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            return true;
        },
        [&]
        {
            auto* box = front<juce::AlertWindow>();

            if (box == nullptr)
                return false;

            boxTitle = box->getName();

            // A button is recorded only if the box has it, so the check below shows both buttons
            // are there.
            for (auto* buttonText : { "OK, Done.", "Abort" })
                if (GuiTestSupport::findButton (*box, buttonText) != nullptr)
                    boxButtons.add (buttonText);

            // A controller is moved while the learn box is open, and then Abort is clicked.
            targetWhileBoxOpen = processor.midiLearnTarget.load();
            sendController (3, 21, 64);
            GuiTestSupport::Mouse (*box).click (*GuiTestSupport::findButton (*box, "Abort"));
            return true;
        },
    });

    mouse.click (knob, juce::ModifierKeys::rightButtonModifier);

    EXPECT_FALSE (user.timedOut());
    EXPECT_TRUE (user.isFinished());
    EXPECT_EQ (menuBackground, juce::Colour (0xf0101010));
    EXPECT_EQ (boxTitle, "MIDI Learn");
    EXPECT_EQ (boxButtons, juce::StringArray ("OK, Done.", "Abort"));
    EXPECT_EQ (targetWhileBoxOpen, rptRate);
    // Abort restored the entry from before learning, even though a controller had moved.
    EXPECT_EQ (entry (rptRate), (Entry { 9, 4, 10, 90 }));
    EXPECT_EQ (processor.midiLearnTarget.load(), -1);
    // No menu or box is left open.
    EXPECT_EQ (GuiTestSupport::frontModal(), nullptr);
}

TEST_F (MidiMenuRealPrompts, ConfirmationBoxAnsweredNoChangesNothing)
{
    setEntry (rptRate, { 9, 4, 10, 90 });
    juce::String boxTitle;

    GuiTestSupport::ModalScript user ({
        [&]
        {
            auto* box = front<juce::AlertWindow>();

            // The step waits until a box with a NO button is in front.
            if (box == nullptr || GuiTestSupport::findButton (*box, "NO") == nullptr)
                return false;

            boxTitle = box->getName();
            EXPECT_NE (GuiTestSupport::findButton (*box, "YES"), nullptr);
            GuiTestSupport::Mouse (*box).click (*GuiTestSupport::findButton (*box, "NO"));
            return true;
        },
    });

    // Called directly, with no menu: the YES/NO box is the only modal in this test.
    menu.handleResult (rptRate, CContextMenu::unassignAll);

    EXPECT_TRUE (user.isFinished());
    EXPECT_EQ (boxTitle, "Reset whole map?");
    EXPECT_EQ (entry (rptRate), (Entry { 9, 4, 10, 90 }));
}

TEST_F (MidiMenuRealPrompts, SaveUsesJucesOwnBrowserProposingMidiMapXmlInTheWorkingFolder)
{
    juce::File proposed;
    bool sawOwnBrowser = false;

    GuiTestSupport::ModalScript user ({
        [&]
        {
            // The step waits for JUCE's own FileChooserDialogBox.
            auto* box = front<juce::FileChooserDialogBox>();

            if (box == nullptr)
                return false;

            sawOwnBrowser = true;

            // The file selected in the browser is the one proposed for saving.
            if (auto* browser = GuiTestSupport::findComponent<juce::FileBrowserComponent> (*box))
                proposed = browser->getSelectedFile (0);

            // The button text is looked up through TRANS, as JUCE's dialog labels it.
            GuiTestSupport::Mouse (*box).click (*GuiTestSupport::findButton (*box, TRANS ("Cancel")));
            return true;
        },
    });

    menu.handleResult (rptRate, CContextMenu::saveMidiMapFile);

    EXPECT_TRUE (user.isFinished());
    EXPECT_TRUE (sawOwnBrowser);
    EXPECT_EQ (proposed, juce::File::getCurrentWorkingDirectory().getChildFile ("MidiMap.xml"));
}

namespace
{
    // The menu of a slider of an edit panel, the menu's owner, with JUCE's
    // real menu and boxes: the host may close the panel's window while the
    // menu or one of its boxes is open.
    struct MidiMenuOfAClosingPanel : public MidiMenu
    {
        MidiMenuOfAClosingPanel()
        {
            // The panel works on the fixture's processor, so its slider menus change the same
            // midiMap that entry reads. The fixture's own menu is not used here.
            panel = std::make_unique<EditPanel> (&processor);
            panelWindow.addAndMakeVisible (*panel);
        }

        // Throws if no slider has the id, so the test fails at once instead of clicking nothing.
        juce::Slider& slider (const juce::String& id)
        {
            for (auto* s : panel->getSliders())
                if (s->getComponentID() == id)
                    return *s;

            throw std::runtime_error ("no slider " + id.toStdString());
        }

        // Takes the item of this text in the open menu, as a user would.
        static bool pick (juce::Component& menuWindow, const juce::String& text)
        {
            // The menu item is found by its accessibility role and title and pressed through its
            // accessibility action. The result is false if no item has that text.
            for (auto* child : menuWindow.getChildren())
            {
                auto* handler = child->getAccessibilityHandler();

                if (handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem && handler->getTitle() == text)
                    return handler->getActions().invoke (juce::AccessibilityActionType::press);
            }

            return false;
        }

        // Any front modal that is not an alert box is taken to be the open popup menu.
        static juce::Component* openMenu()
        {
            auto* modal = GuiTestSupport::frontModal();
            return modal != nullptr && dynamic_cast<juce::AlertWindow*> (modal) == nullptr ? modal : nullptr;
        }

        GuiTestSupport::DesktopHost panelWindow { 1024, 340 };
        std::unique_ptr<EditPanel> panel;
        GuiTestSupport::Mouse panelMouse { panelWindow };
    };
}

TEST_F (MidiMenuOfAClosingPanel, ClosedWhileTheMenuIsOpenItsChoiceIsDropped)
{
    setEntry (hissLevel, { 9, 4, 10, 90 });
    bool picked = false;

    GuiTestSupport::ModalScript user ({
        [&]
        {
            auto* menuWindow = openMenu();

            if (menuWindow == nullptr)
                return false;

            // The panel is deleted first; only then is the item picked from its still open menu.
            panel = nullptr;
            picked = pick (*menuWindow, "Start MIDI Learn");
            return true;
        },
    });

    panelMouse.click (slider ("hiss_lev"), juce::ModifierKeys::rightButtonModifier);

    EXPECT_TRUE (user.isFinished());
    EXPECT_FALSE (user.timedOut()) << "no box opened for the closed panel";
    EXPECT_TRUE (picked);
    EXPECT_EQ (GuiTestSupport::frontModal(), nullptr);
    EXPECT_EQ (processor.midiLearnTarget.load(), -1);
    // The choice was dropped: learning never started and the entry is unchanged.
    EXPECT_EQ (entry (hissLevel), (Entry { 9, 4, 10, 90 }));
}

TEST_F (MidiMenuOfAClosingPanel, ClosedWhileABoxIsOpenTheAnswerStillCounts)
{
    struct Case
    {
        const char* item;
        const char* button;
        Entry after;
    };

    // Each case picks an item, moves controller 21 on channel 3 while the box is open, deletes the
    // panel, then clicks the button. The answer must still be carried out.
    const Case cases[] = {
        { "Start MIDI Learn", "Abort", { 9, 4, 10, 90 } },        // the entry from before learning
        { "Start MIDI Learn", "OK, Done.", { 21, 3, 10, 90 } },   // the controller learnt
        { "Unassign this parameter", "YES", unassigned },
        { "Unassign all parameters", "YES", unassigned },
        { "Unassign all parameters", "NO", { 9, 4, 10, 90 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.item) + ", " + c.button);

        // The previous case deleted the panel, so a new one is built for each case.
        if (panel == nullptr)
        {
            panel = std::make_unique<EditPanel> (&processor);
            panelWindow.addAndMakeVisible (*panel);
        }

        setEntry (hissLevel, { 9, 4, 10, 90 });
        // rptRate's entry is a second witness; only "Unassign all parameters" with YES resets it.
        setEntry (rptRate, { 7, 1, 0, 127 });
        int targetWhileBoxOpen = -2;

        GuiTestSupport::ModalScript user ({
            [&]
            {
                auto* menuWindow = openMenu();
                // The first step succeeds only once the menu is up and the item has been pressed.
                return menuWindow != nullptr && pick (*menuWindow, c.item);
            },
            [&]
            {
                auto* box = dynamic_cast<juce::AlertWindow*> (GuiTestSupport::frontModal());

                if (box == nullptr)
                    return false;

                targetWhileBoxOpen = processor.midiLearnTarget.load();
                // This controller is what "OK, Done." learns, giving 21 on channel 3 with the
                // range 10..90 kept.
                sendController (3, 21, 64);
                // The panel goes while its box is still open, before the answer is clicked.
                panel = nullptr;
                GuiTestSupport::Mouse (*box).click (*GuiTestSupport::findButton (*box, c.button));
                return true;
            },
        });

        panelMouse.click (slider ("hiss_lev"), juce::ModifierKeys::rightButtonModifier);

        EXPECT_TRUE (user.isFinished());
        EXPECT_FALSE (user.timedOut());
        EXPECT_EQ (panel, nullptr);
        EXPECT_EQ (entry (hissLevel), c.after);
        EXPECT_EQ (processor.midiLearnTarget.load(), -1);
        EXPECT_EQ (entry (rptRate), juce::String (c.item) == "Unassign all parameters" && juce::String (c.button) == "YES"
                                        ? unassigned : (Entry { 7, 1, 0, 127 }));

        // Only the learn cases set a learn target, so the check is made only for them.
        if (juce::String (c.item) == "Start MIDI Learn")
        {
            EXPECT_EQ (targetWhileBoxOpen, hissLevel);
        }
    }
}
