/*
 * Checks myToolTipWindow's own outline, background and text colours and its starting state
 * (showTips on, no parent), then what getTipFor returns for a FilmstripSlider placed in a desktop
 * test window. A tip is expected only while showTips is true, the component is a tooltip client
 * and no mouse button is held. The last test hovers the knob and pumps the message loop to see the
 * tip window appear only once showTips is on, and go again when it is switched off.
 */
#include "FilmstripSlider.h"
#include "../support/GuiTestSupport.h"
#include "ParameterHelpText.h"
#include "myToolTipWindow.h"

#include <gtest/gtest.h>

TEST (myToolTipWindow, HasItsOwnColoursAndDefaults)
{
    myToolTipWindow tips;

    EXPECT_TRUE (tips.showTips);
    EXPECT_EQ (tips.getParentComponent(), nullptr);
    EXPECT_EQ (tips.findColour (juce::TooltipWindow::outlineColourId), juce::Colour (0xff2d0f02));
    EXPECT_EQ (tips.findColour (juce::TooltipWindow::backgroundColourId), juce::Colour (0xffe2dd20));
    EXPECT_EQ (tips.findColour (juce::TooltipWindow::textColourId), juce::Colour (0xff101010));
}

TEST (myToolTipWindow, TipsFollowTheSettingAndTheMouseButtons)
{
    GuiTestSupport::DesktopHost window (300, 120);
    FilmstripSlider knob;
    knob.setBounds (10, 10, 75, 75);
    knob.setTooltip (getParameterHelpText ("rpt_rate"));
    window.addAndMakeVisible (knob);
    ASSERT_TRUE (window.takeFocus()) << "the test window could not become the foreground window";

    myToolTipWindow tips;
    // currentModifiers is global state, so it is cleared first; a button left held by earlier code
    // would blank every tip below.
    juce::ModifierKeys::currentModifiers = {};

    // The expected text is the help entry for "rpt_rate", so this also ties the help table to the
    // knob's tip.
    EXPECT_EQ (tips.getTipFor (knob), "Adjusts the delay time (delay between repetitions).");

    // A component that is no tooltip client has nothing to say.
    EXPECT_EQ (tips.getTipFor (window), "");

    tips.showTips = false;
    EXPECT_EQ (tips.getTipFor (knob), "");

    tips.showTips = true;
    EXPECT_EQ (tips.getTipFor (knob), "Adjusts the delay time (delay between repetitions).");

    // No tip while a mouse button is held.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys::leftButtonModifier;
    EXPECT_EQ (tips.getTipFor (knob), "");
    // Reset so later tests in the same process start with no button held.
    juce::ModifierKeys::currentModifiers = {};
}

TEST (myToolTipWindow, ATipAppearsOverAControlOnlyWhileTipsAreOn)
{
    GuiTestSupport::DesktopHost window (300, 120);
    FilmstripSlider knob;
    knob.setBounds (10, 10, 75, 75);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 90, 0);
    knob.setTooltip ("Level of the dry signal.");
    window.addAndMakeVisible (knob);
    ASSERT_TRUE (window.takeFocus());

    myToolTipWindow tips;
    // With a 200 ms delay, the 800 ms pump below is well past the time a tip would have shown if
    // allowed.
    tips.setMillisecondsBeforeTipAppears (200);
    tips.showTips = false;
    // The point (40, 40) lies inside the knob's bounds, which run from 10 to 85 on both axes.
    const GuiTestSupport::ScopedHover hover (window, knob, { 40, 40 });
    GuiTestSupport::pump (800);
    EXPECT_FALSE (tips.isVisible());

    tips.showTips = true;
    ASSERT_TRUE (GuiTestSupport::pumpUntil ([&tips] { return tips.isVisible(); }));
    GuiTestSupport::saveScreenshot (tips.createComponentSnapshot (tips.getLocalBounds()), "tooltip.png");

    // Switched off while shown: the tip goes at the next poll.
    tips.showTips = false;
    EXPECT_TRUE (GuiTestSupport::pumpUntil ([&tips] { return ! tips.isVisible(); }));
}
