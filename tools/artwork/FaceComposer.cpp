/*
 * Renders a preview of the whole face. It draws the background strip first, then, for each entry
 * of editorControls, the frame that the state picks, and finally the program name. frameFor maps
 * the state to a frame index, using knobValue for knob positions. composeFace then copies that
 * frame from the control's strip as the slice that starts at frame * frameHeight.
 */
#include "FaceComposer.h"
#include "ArtworkCommon.h"
#include "EditorControls.h"
#include "FaceGeometry.h"

namespace artwork
{
    namespace
    {
        float knobValue (const FaceState& state, int parameter)
        {
            // The parameters whose knobs show state.knobValues, in that order.
            namespace P = ParameterIndex;
            // A linear search. A parameter that is not in this list gives 0, so its knob shows
            // frame 0.
            const int parameters[] = { P::inputLeft, P::inputRight, P::dryLevel, P::repeatRate, P::intensity,
                                       P::echoVolume, P::bass, P::treble, P::reverbVolume };

            for (int i = 0; i < 9; ++i)
                if (parameters[i] == parameter)
                    return state.knobValues[i];

            return 0.0f;
        }

        // The frame each control shows for the state, -1 for none.
        int frameFor (const EditorControl& c, const FaceState& state)
        {
            const juce::String name (c.control);

            if (name.endsWith ("button"))      return 0;
            if (name == "meter lamp")          return state.mainsOn ? 1 : -1;
            if (name == "meter overlay")       return 1;
            if (name == "peak-level LED")      return 0;
            // The needle never shows frame 0. With 97 frames, a level of 0.55 gives (int) (96 *
            // 0.55 + 1) = 53, and the clamp at 0.99 caps the frame at 96.
            if (name == "VU needle")           return (int) ((float) (c.frames - 1) * juce::jlimit (0.0f, 0.99f, state.level) + 1.0f);
            if (name == "mode_sel")            return state.mode;
            if (name == "dry_sw")              return state.dryOn ? 1 : 0;
            if (name == "mains")               return state.mainsOn ? 1 : 0;
            if (name == "sync_sw")             return state.syncOn ? 1 : 0;

            // Every other control is treated as a knob. A value of 0.5 over 97 frames gives frame
            // 48.
            return (int) (knobValue (state, c.parameter) * (float) (c.frames - 1));
        }
    }

    juce::Image composeFace (const StripSet& strips, const FaceState& state)
    {
        auto face = makeImage (editorWidth, editorHeight, false);
        juce::Graphics g (face);
        // std::map::at throws if a name is missing, so the background and every strip named in
        // editorControls must be present in strips.
        g.drawImageAt (strips.at ("background.png"), 0, 0);

        for (const auto& c : editorControls)
        {
            const auto frame = frameFor (c, state);

            // A -1 from frameFor, or a frame past the end of the strip, draws nothing for that
            // control.
            if (frame < 0 || frame >= c.frames)
                continue;

            const auto level = juce::jlimit (0.0f, 1.0f, state.level);
            // Restoring the state after each control keeps the LED's opacity from carrying over to
            // later controls.
            juce::Graphics::ScopedSaveState saved (g);

            if (juce::String (c.control) == "peak-level LED")
                g.setOpacity (level * level * level);

            g.drawImage (strips.at (c.strip), c.x, c.y, c.frameWidth, c.frameHeight,
                         0, frame * c.frameHeight, c.frameWidth, c.frameHeight);
        }

        g.setColour (colours::displayText);
        g.setFont (sansFont (14.0f, true));
        g.drawText (state.programName, juce::Rectangle<int> (programLabelArea.x, programLabelArea.y,
                                                             programLabelArea.width, programLabelArea.height).reduced (5, 0),
                    juce::Justification::centredLeft, true);
        return face;
    }
}
