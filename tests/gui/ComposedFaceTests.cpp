/*
 * Builds the editor's face from editorControls, one real filmstrip control per entry placed over
 * the embedded background. The face is snapshotted in several states for screenshots and pixel
 * checks. embeddedImage maps a file name to its BinaryData resource. FaceStandIn picks a control
 * class for each entry and keeps maps from parameter index or control name to the controls it
 * creates, so the tests can set values and levels. The second test draws both frames of each
 * two-frame strip, one above the other, into a single sheet.
 */
#include "Animation.h"
#include "BinaryData.h"
#include "EditorControls.h"
#include "FilmstripButton.h"
#include "FilmstripSlider.h"
#include "FilmstripToggleButton.h"
#include "ParameterIndex.h"
#include "../support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
    // BinaryData resource names are the file name with every '.' replaced by '_', so "dry.png" is
    // looked up as "dry_png"; an unknown name gives an invalid Image.
    juce::Image embeddedImage (const char* fileName)
    {
        int size = 0;
        const auto resource = juce::String (fileName).replaceCharacter ('.', '_');
        const auto* data = BinaryData::getNamedResource (resource.toRawUTF8(), size);
        return data != nullptr ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
    }

    // The editor's face built from the real controls and embedded strips at
    // their places, as the editor window lays them out.
    class FaceStandIn : public juce::Component
    {
    public:
        FaceStandIn()
        {
            setSize (editorWidth, editorHeight);

            // The class is chosen by the first test that matches: a name ending in "button", then
            // a strip starting with "knob", then the three switch strips; anything else becomes an
            // Animation.
            for (const auto& c : editorControls)
            {
                const juce::String name (c.control), strip (c.strip);
                const auto image = embeddedImage (c.strip);
                std::unique_ptr<juce::Component> control;

                if (name.endsWith ("button"))
                {
                    auto button = std::make_unique<FilmstripButton>();
                    button->setImage (image);
                    control = std::move (button);
                }
                else if (strip.startsWith ("knob"))
                {
                    auto knob = std::make_unique<FilmstripSlider>();
                    knob->setImage (image, c.frames);
                    knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
                    knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 90, 0);
                    // Knobs with 12 frames become a stepped selector from 0 to 11 in steps of 1;
                    // all other knobs run continuously from 0 to 1, since an interval of 0 means
                    // no stepping.
                    knob->setRange (0.0, c.frames == 12 ? 11.0 : 1.0, c.frames == 12 ? 1.0 : 0.0);
                    knobs[c.parameter] = knob.get();
                    control = std::move (knob);
                }
                else if (strip == "dry.png" || strip == "power.png" || strip == "tempo.png")
                {
                    auto toggle = std::make_unique<FilmstripToggleButton>();
                    toggle->setImage (image);
                    toggles[c.parameter] = toggle.get();
                    control = std::move (toggle);
                }
                else
                {
                    auto animation = std::make_unique<Animation>();
                    animation->setImage (image, c.frames);
                    // Keyed by control name. The lookups below and in setLevel and setMains must
                    // use names that appear in editorControls, because operator[] on a missing
                    // name gives a null pointer that is then dereferenced.
                    animations[name] = animation.get();
                    control = std::move (animation);
                }

                control->setBounds (c.x, c.y, c.frameWidth, c.frameHeight);
                addAndMakeVisible (*control);
                controls.push_back (std::move (control));
            }

            programLabel.setBounds (programLabelArea.x, programLabelArea.y, programLabelArea.width, programLabelArea.height);
            programLabel.setFont (juce::Font (14.0f, juce::Font::bold));
            programLabel.setColour (juce::Label::textColourId, juce::Colour (0xffabab2a));
            addAndMakeVisible (programLabel);
            // Starts with the meter overlay on frame 0 and the peak LED invisible.
            animations["meter overlay"]->setPosition (0.0f);
            animations["peak-level LED"]->setOpacity (0.0f);
        }

        void paint (juce::Graphics& g) override
        {
            // Decodes the background through ImageCache on every paint and draws it unscaled at
            // the origin.
            g.drawImageAt (embeddedImage ("background.png"), 0, 0);
        }

        void setLevel (float level)
        {
            animations["VU needle"]->setPosition (level);
            // Cubing the level keeps the LED dim until the level is near full: 0.6 gives about
            // 0.22 and 0.99 about 0.97.
            animations["peak-level LED"]->setOpacity (level * level * level);
        }

        void setMains (bool on)
        {
            toggles[ParameterIndex::mains]->setToggleState (on, juce::dontSendNotification);
            // The lamp's frame runs opposite to the switch: mains on shows frame 0, mains off
            // shows frame 1.
            animations["meter lamp"]->setPosition (on ? 0.0f : 1.0f);
        }

        std::map<int, FilmstripSlider*> knobs;
        std::map<int, FilmstripToggleButton*> toggles;
        std::map<juce::String, Animation*> animations;
        juce::Label programLabel;

    private:
        // Owns every control; the public maps only hold raw pointers into these.
        std::vector<std::unique_ptr<juce::Component>> controls;
    };
}

TEST (ComposedFace, EveryControlDrawsItsStripOverTheBackground)
{
    FaceStandIn face;
    namespace P = ParameterIndex;
    // modeSelect takes 6.0 on its stepped 0 to 11 range; every other knob takes a value within 0
    // to 1.
    const std::pair<int, double> knobValues[] = {
        { P::inputLeft, 0.5 }, { P::inputRight, 0.5 }, { P::dryLevel, 1.0 }, { P::repeatRate, 0.45 }, { P::intensity, 0.62 },
        { P::echoVolume, 0.5 }, { P::bass, 0.4 }, { P::treble, 0.7 }, { P::reverbVolume, 0.2 }, { P::modeSelect, 6.0 },
    };

    for (const auto& [parameter, value] : knobValues)
        face.knobs[parameter]->setValue (value, juce::dontSendNotification);

    face.toggles[P::drySwitch]->setToggleState (true, juce::dontSendNotification);
    face.setMains (true);
    face.setLevel (0.6f);
    face.programLabel.setText ("Classic Slapback", juce::dontSendNotification);

    // Snapshots at scale 1 so that pixel coordinates line up with the background image.
    const auto lit = face.createComponentSnapshot (face.getLocalBounds(), true, 1.0f);
    GuiTestSupport::saveScreenshot (lit, "face.png");

    face.setLevel (0.99f);
    GuiTestSupport::saveScreenshot (face.createComponentSnapshot (face.getLocalBounds(), true, 1.0f), "face-peak.png");

    face.setMains (false);
    face.setLevel (0.0f);
    face.programLabel.setText ("Init", juce::dontSendNotification);
    const auto dark = face.createComponentSnapshot (face.getLocalBounds(), true, 1.0f);
    GuiTestSupport::saveScreenshot (dark, "face-mains-off.png");

    // With the mains off the lamp draws nothing: the unlit meter of the
    // background shows. With the mains on the lit face covers it.
    const auto background = embeddedImage ("background.png");
    // A point offset into the meter face from its top-left corner.
    const juce::Point<int> onTheMeterFace { 158 + 100, 112 + 50 };
    EXPECT_EQ (dark.getPixelAt (onTheMeterFace.x, onTheMeterFace.y), background.getPixelAt (onTheMeterFace.x, onTheMeterFace.y));
    EXPECT_NE (lit.getPixelAt (onTheMeterFace.x, onTheMeterFace.y), background.getPixelAt (onTheMeterFace.x, onTheMeterFace.y));

    // The opaque strips are cut from the panel they sit on: off and up, they
    // match the background at their edges.
    for (const auto& c : editorControls)
    {
        const juce::String name (c.control);

        // Only buttons and the two switches are checked: in the off or up state, their top-left
        // pixel must equal the background.
        if (! (name.endsWith ("button") || name == "dry_sw" || name == "sync_sw"))
            continue;

        EXPECT_EQ (dark.getPixelAt (c.x, c.y), background.getPixelAt (c.x, c.y)) << c.control;
    }
}

TEST (ComposedFace, ControlsScreenshotShowsEveryFrameKind)
{
    // Each button up and held, each switch off and on, side by side.
    const char* strips[] = { "write.png", "file.png", "prev.png", "next.png", "edit.png", "settings.png", "help.png",
                             "dry.png", "tempo.png", "power.png" };
    juce::Image sheet (juce::Image::RGB, 760, 260, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff303030));
    auto x = 4;

    for (auto* strip : strips)
    {
        const auto image = embeddedImage (strip);
        ASSERT_TRUE (image.isValid()) << strip;
        // Each of these strips holds two frames stacked vertically, so half the height is one
        // frame.
        const auto frameHeight = image.getHeight() / 2;
        g.drawImage (image, x, 4, image.getWidth(), frameHeight, 0, 0, image.getWidth(), frameHeight);
        g.drawImage (image, x, 8 + frameHeight, image.getWidth(), frameHeight, 0, frameHeight, image.getWidth(), frameHeight);
        x += image.getWidth() + 6;
    }

    GuiTestSupport::saveScreenshot (sheet, "controls.png");
}
