// Draws every embedded image of the editor from source and writes them as
// PNG files: `zk417_artwork <output folder> [--preview <face.png>]`.
// The build embeds the committed files; running this is a deliberate act.
// `zk417_artwork --zoom <in.png> x y w h factor <out.png>` enlarges a detail
// of any picture for a closer look.

#include "AboutArtwork.h"
#include "ArtworkCommon.h"
#include "ButtonArtwork.h"
#include "EditorControls.h"
#include "FaceComposer.h"
#include "FaceGeometry.h"
#include "KnobArtwork.h"
#include "MeterArtwork.h"
#include "PanelArtwork.h"
#include "SwitchArtwork.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
    using namespace artwork;

    // Fills the map keyed by output file name. The background is painted first because the button,
    // toggle and mains strips take it as input; the about picture is painted last because it
    // composes the face from strips already in the map.
    StripSet paintAllStrips()
    {
        StripSet strips;
        const auto background = paintBackground();
        strips["background.png"] = background;

        const std::pair<const char*, ButtonSymbol> buttons[] = {
            { "write button", ButtonSymbol::write }, { "file button", ButtonSymbol::file },
            { "prev button", ButtonSymbol::previous }, { "next button", ButtonSymbol::next },
            { "edit button", ButtonSymbol::edit }, { "settings button", ButtonSymbol::settings },
            { "help button", ButtonSymbol::help },
        };

        for (const auto& [name, symbol] : buttons)
        {
            // The control found by name supplies both the geometry for the painter and, through
            // its strip field, the file name the strip is stored under.
            const auto& c = geometry::control (name);
            strips[c.strip] = paintButtonStrip (background, c, symbol);
        }

        strips["dry.png"] = paintToggleStrip (background, geometry::control ("dry_sw"));
        strips["tempo.png"] = paintToggleStrip (background, geometry::control ("sync_sw"));
        strips["power.png"] = paintMainsStrip (background, geometry::control ("mains"));
        strips["knob_small.png"] = paintSmallKnobStrip();
        strips["knob_large.png"] = paintModeSelectorStrip();
        strips["meter.png"] = paintMeterStrip();
        strips["needle.png"] = paintNeedleStrip();
        strips["meterol.png"] = paintGlassStrip();
        strips["ledmeterol_.png"] = paintLedGlow();
        strips["ZK417ex9_About.png"] = paintAboutPicture (strips);
        return strips;
    }

    // Every strip must match the size, frame count and alpha the editor expects.
    bool checkStrips (const StripSet& strips)
    {
        auto ok = true;

        auto expect = [&] (const juce::String& name, int width, int height, bool alpha)
        {
            const auto& image = strips.at (name);

            if (image.getWidth() != width || image.getHeight() != height || image.hasAlphaChannel() != alpha)
            {
                std::cerr << name << ": " << image.getWidth() << " x " << image.getHeight() << " does not match\n";
                ok = false;
            }
        };

        // Only knob strips and the three names listed are expected to have alpha; every other
        // control strip must be opaque. The expected height is the frame height times the frame
        // count, which matches the layout stackFrames produces.
        for (const auto& c : editorControls)
        {
            const juce::String strip (c.strip);
            const auto alpha = strip.startsWith ("knob") || strip == "needle.png" || strip == "meterol.png"
                               || strip == "ledmeterol_.png";
            expect (strip, c.frameWidth, c.frameHeight * c.frames, alpha);
        }

        // The background and the about picture must both be opaque and exactly editor-sized.
        expect ("background.png", editorWidth, editorHeight, false);
        expect ("ZK417ex9_About.png", editorWidth, editorHeight, false);
        return ok;
    }

    bool zoom (const juce::StringArray& args)
    {
        const auto cwd = juce::File::getCurrentWorkingDirectory();
        // Both paths are resolved against the working directory; args[1] is the input and args[7]
        // the output.
        const auto source = juce::ImageFileFormat::loadFrom (cwd.getChildFile (args[1]));
        const juce::Rectangle<int> area (args[2].getIntValue(), args[3].getIntValue(),
                                         args[4].getIntValue(), args[5].getIntValue());
        // A factor of 0 or one that cannot be parsed becomes 1, so the detail is drawn at its own
        // size.
        const auto factor = juce::jmax (1, args[6].getIntValue());

        if (! source.isValid() || area.isEmpty())
            return false;

        auto enlarged = makeImage (area.getWidth() * factor, area.getHeight() * factor, false);
        juce::Graphics g (enlarged);
        // The checkerboard shows through wherever the source is transparent.
        g.fillCheckerBoard (enlarged.getBounds().toFloat(), 8.0f, 8.0f, juce::Colour (0xff808080), juce::Colour (0xffa0a0a0));
        // Low resampling quality keeps each source pixel as a hard-edged block instead of
        // smoothing it.
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImage (source, 0, 0, enlarged.getWidth(), enlarged.getHeight(),
                     area.getX(), area.getY(), area.getWidth(), area.getHeight());
        return writePng (enlarged, cwd.getChildFile (args[7]));
    }
}

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    // The zoom form takes exactly eight arguments: the flag, the input, x, y, w, h, the factor and
    // the output.
    if (args.size() == 8 && args[0] == "--zoom")
        return zoom (args) ? 0 : 1;

    const auto previewIndex = args.indexOf ("--preview");
    juce::File preview;

    if (previewIndex >= 0)
    {
        preview = juce::File::getCurrentWorkingDirectory().getChildFile (args[previewIndex + 1]);
        // The flag and its file name are removed, so the only argument left must be the output
        // folder.
        args.removeRange (previewIndex, 2);
    }

    if (args.size() != 1)
    {
        std::cerr << "usage: zk417_artwork <output folder> [--preview <face.png>]\n";
        return 2;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);
    folder.createDirectory();

    const auto strips = paintAllStrips();

    // No file is written when any strip has the wrong size, so a failed check leaves the folder as
    // it was.
    if (! checkStrips (strips))
        return 1;

    // The files are written one at a time; the loop stops at the first failure, and files written
    // before it have already been replaced.
    for (const auto& [name, image] : strips)
    {
        if (! writePng (image, folder.getChildFile (name)))
        {
            std::cerr << "cannot write " << name << "\n";
            return 1;
        }
    }

    // The preview is the face composed with a default state, and it is written only when --preview
    // was given.
    if (preview != juce::File() && ! writePng (composeFace (strips, {}), preview))
    {
        std::cerr << "cannot write the preview\n";
        return 1;
    }

    std::cout << "wrote " << strips.size() << " images to " << folder.getFullPathName() << "\n";
    return 0;
}
