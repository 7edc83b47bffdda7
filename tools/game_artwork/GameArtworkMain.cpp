// Makes the hidden game's title picture and sprites as raw 24-bit RGB files
// for resources/game/, and optionally enlarged PNG previews to look at.
//
//     zk417_game_artwork <resources/game folder> [preview folder]

#include "Sprites.h"
#include "TitlePicture.h"

#include <juce_graphics/juce_graphics.h>

#include <iostream>

namespace
{
    // Writes only the canvas bytes, with no header.
    bool writeRaw (const juce::File& file, const Canvas& canvas)
    {
        auto& bytes = canvas.getBytes();

        if (file.replaceWithData (bytes.data(), bytes.size()))
            return true;

        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        return false;
    }

    // Nearest-neighbour enlargement: x / scale maps each output pixel back to its source, so every
    // canvas pixel becomes a scale x scale block.
    juce::Image toImage (const Canvas& canvas, int scale)
    {
        juce::Image image (juce::Image::RGB, canvas.getWidth() * scale, canvas.getHeight() * scale, false);

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                auto pixel = canvas.get (x / scale, y / scale);
                image.setPixelAt (x, y, juce::Colour (pixel.r, pixel.g, pixel.b));
            }

        return image;
    }

    bool writePng (const juce::File& file, const juce::Image& image)
    {
        // Deleted first because a JUCE FileOutputStream opened on an existing file writes after
        // the old contents.
        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat png;

        if (stream.openedOk() && png.writeImageToStream (image, stream))
            return true;

        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        return false;
    }

    // Every sprite side by side on a grey ground, so the black parts show.
    juce::Image makeSpriteSheet (int scale)
    {
        auto& sprites = getGameSprites();
        // A 4-pixel left margin plus, per sprite, its width and a 4-cell gap, all scaled; at scale
        // 8 a 12-wide sprite takes (12 + 4) * 8 = 128 pixels.
        int sheetWidth = 4;

        for (auto& sprite : sprites)
            sheetWidth += (sprite.getWidth() + 4) * scale;

        // Leaves room for 16 scaled rows, the tallest sprite listed, plus 4 pixels above and
        // below.
        juce::Image sheet (juce::Image::RGB, sheetWidth, 16 * scale + 8, true);
        juce::Graphics g (sheet);
        g.fillAll (juce::Colours::grey);

        int x = 4;

        for (auto& sprite : sprites)
        {
            g.drawImageAt (toImage (renderSprite (sprite), scale), x, 4);
            x += (sprite.getWidth() + 4) * scale;
        }

        return sheet;
    }
}

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: zk417_game_artwork <resources/game folder> [preview folder]\n";
        return 2;
    }

    // A relative argument is resolved against the working directory.
    juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    if (! output.createDirectory())
    {
        std::cerr << "cannot create " << output.getFullPathName() << "\n";
        return 1;
    }

    const auto title = renderTitlePicture();
    bool ok = writeRaw (output.getChildFile ("title.rgb"), title);

    // Putting ok last in each && stops a failed write from short-circuiting the rest. Every file
    // is still attempted, and the exit code still reports any failure.
    for (auto& sprite : getGameSprites())
        ok = writeRaw (output.getChildFile (sprite.fileName), renderSprite (sprite)) && ok;

    if (argc > 2)
    {
        juce::File previews (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
        ok = previews.createDirectory() && ok;
        // Previews are enlarged: the title twice, the sprites eight times.
        ok = writePng (previews.getChildFile ("title.png"), toImage (title, 2)) && ok;
        ok = writePng (previews.getChildFile ("sprites.png"), makeSpriteSheet (8)) && ok;
    }

    return ok ? 0 : 1;
}
