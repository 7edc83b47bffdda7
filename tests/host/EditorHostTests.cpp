#include "../support/DisplayUser.h"
#include "../support/FaceOnDisplay.h"
#include "HostedPlugin.h"
#include "ParameterIndex.h"
#include "../support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <utility>
#include <vector>

namespace
{
    using namespace FaceOnDisplay;

    juce::Image loadArtwork (const char* name)
    {
        return juce::ImageFileFormat::loadFrom (juce::File (ZK417_IMAGES_DIR).getChildFile (name));
    }

    // The plug-in's editor opened as a host opens it: createEditorIfNeeded,
    // then put into a window of the host's own on the display.
    class HostedEditor : public ::testing::Test
    {
    public:
        HostedEditor()
        {
            if (plugin != nullptr)
                editor.reset (plugin->createEditorIfNeeded());

            if (editor != nullptr)
            {
                window = std::make_unique<GuiTestSupport::DesktopHost> (editor->getWidth(), editor->getHeight());
                window->addAndMakeVisible (*editor);
            }
        }

        ~HostedEditor() override
        {
            if (window != nullptr)
                window->removeChildComponent (editor.get());

            window = nullptr;
            editor = nullptr;
        }

        // What the display shows of the host's window.
        juce::Image grab()
        {
            auto* peer = window != nullptr ? window->getPeer() : nullptr;

            if (peer == nullptr)
                return {};

            const int width = window->getWidth(), height = window->getHeight();
            return toImage (DisplayUser::grab ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle(), width, height),
                            width, height);
        }

        bool showsAt (juce::Point<int> where, juce::Colour colour)
        {
            const auto shot = grab();
            return shot.isValid() && sameColour (shot.getPixelAt (where.x, where.y), colour);
        }

        // The plug-in paints through its own run loop, which the host's drives.
        bool waitForTheFace()
        {
            return GuiTestSupport::pumpUntil ([this]
            {
                for (const auto& p : bareBackground)
                    if (! showsAt (p, background.getPixelAt (p.x, p.y)))
                        return false;

                return true;
            }, 10000);
        }

        const juce::Image background = loadArtwork ("background.png");
        std::unique_ptr<juce::AudioPluginInstance> plugin = HostedPlugin::create();
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        std::unique_ptr<GuiTestSupport::DesktopHost> window;
    };
}

TEST_F (HostedEditor, OpensInTheHostsWindowAtItsSizeAndShowsTheFace)
{
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (background.isValid());

    const bool faceShown = waitForTheFace();
    const auto shot = grab();
    GuiTestSupport::saveScreenshot (shot, "host-editor.png");

    EXPECT_TRUE (faceShown) << "the plug-in's face did not appear in the host's window";
    EXPECT_EQ (editor->getWidth(), 1024);
    EXPECT_EQ (editor->getHeight(), 447);
    ASSERT_TRUE (shot.isValid());
    EXPECT_EQ (shot.getWidth(), 1024);
    EXPECT_EQ (shot.getHeight(), 447);

    // The controls are drawn over the background: the lit meter (mains on in
    // program 0) and the knobs differ from the bare face.
    const juce::Point<int> controls[] = { { 200, 125 }, { 125, 262 }, { 435, 208 } };

    for (const auto& p : controls)
        EXPECT_FALSE (sameColour (shot.getPixelAt (p.x, p.y), background.getPixelAt (p.x, p.y))) << p.toString();
}

// The menus run their own modal loop inside the host's call into the plug-in;
// on Linux that loop reads the plug-in's own display connection, so it works
// in a host as in the standalone program.
TEST_F (HostedEditor, TheFileMenuRunsItsOwnLoopInsideTheHostAndAsksItsQuestion)
{
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (waitForTheFace());

    const int windowsBefore = DisplayUser::countTopLevelWindows();
    std::atomic<bool> menuSeen { false };

    // A user at the keyboard: once the menu is up, down to "Reset Program"
    // (the sixth item) and Return. The pointer rests on the face, away from
    // the menu, so the keys go to the plug-in's window.
    std::thread user ([&]
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);

        while (DisplayUser::countTopLevelWindows() <= windowsBefore)
        {
            if (std::chrono::steady_clock::now() > deadline)
                return;

            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }

        menuSeen = true;
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
        DisplayUser::moveTo (950, 420);
        std::this_thread::sleep_for (std::chrono::milliseconds (100));

        for (int i = 0; i < 6; ++i)
            DisplayUser::pressKey ("Down");

        DisplayUser::pressKey ("Return");
    });

    // The file button, then the question on the message panel: the right end
    // of its title bar turns the title's colour.
    DisplayUser::click (366 + 23, 54 + 25);
    const juce::Point<int> titleBar { 212 + 580, 118 + 15 };
    const bool asked = GuiTestSupport::pumpUntil ([&] { return showsAt (titleBar, juce::Colour (0xff2a2a2a)); }, 15000);
    user.join();

    // Faded in fully: the cream of a knob under the panel has gone dark.
    GuiTestSupport::pumpUntil ([&] { const auto shot = grab(); return shot.isValid() && shot.getPixelAt (662, 262).getBrightness() < 0.15f; }, 3000);
    GuiTestSupport::saveScreenshot (grab(), "host-question.png");
    EXPECT_TRUE (menuSeen) << "no menu opened";
    ASSERT_TRUE (asked) << "the question did not appear";

    // NO closes the question.
    DisplayUser::click (212 + 150 + 60, 118 + 160 + 20);
    EXPECT_TRUE (GuiTestSupport::pumpUntil ([&] { return showsAt (titleBar, background.getPixelAt (titleBar.x, titleBar.y)); }, 10000));
}

// Once a host has opened the editor on Linux, the host's message thread is
// the plug-in's, and every report reaches the host at once. Each value the
// host hears of while it picks a program is the program's own, and
// afterwards both hold the same values. Before, the host heard the defaults
// each load started from and, told of the new program before its values,
// read back every old value.
TEST_F (HostedEditor, AProgramPickTellsTheHostOnlyTheProgramsValues)
{
    struct Told : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int index, float value) override { values.push_back ({ index, value }); }
        void parameterGestureChanged (int, bool) override {}
        std::vector<std::pair<int, float>> values;
    };

    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (waitForTheFace());
    const auto& parameters = plugin->getParameters();
    Told told;

    for (int i = 0; i < numParameters; ++i)
        parameters[i]->addListener (&told);

    int interim = 0;

    for (int program : { 1, 5, 9, 0 })
    {
        // An edit that no program holds: the pick must undo it.
        parameters[ParameterIndex::humLevel]->setValueNotifyingHost (0.9f);
        HostedPlugin::settle (*plugin);
        told.values.clear();

        plugin->setCurrentProgram (program);
        HostedPlugin::settle (*plugin);
        EXPECT_EQ (plugin->getCurrentProgram(), program);

        // What the plug-in holds, from its saved state.
        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        const auto document = HostedPlugin::pluginDocument (state);
        ASSERT_NE (document, nullptr);
        HostedPlugin::Values held {};

        for (int i = 0; i < numParameters; ++i)
            held[(size_t) i] = document->getChildElement (i + 1)->getIntAttribute ("ValueMidi");

        bool humLevelTold = false;

        for (const auto& [index, value] : told.values)
        {
            interim += (int) std::trunc ((float) parameterDescriptors[index].max * value) != held[(size_t) index] ? 1 : 0;
            humLevelTold = humLevelTold || index == ParameterIndex::humLevel;
        }

        EXPECT_TRUE (humLevelTold) << program;
        EXPECT_EQ (HostedPlugin::valuesOf (*plugin), held) << program;
    }

    EXPECT_EQ (interim, 0) << "values the host heard that were not the program's";

    for (int i = 0; i < numParameters; ++i)
        parameters[i]->removeListener (&told);
}
