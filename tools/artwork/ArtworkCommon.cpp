/*
 * Shared drawing helpers for the artwork painters: angle and font helpers, image creation, copying
 * and stacking, in-place pixel filters for blur, grain and darkening, a PNG writer and a screw
 * painter. Images are created as software images, and the filters change the image passed in
 * rather than returning a new one. stackFrames lays equal-sized frames top to bottom, the layout
 * that the callers' size checks expect.
 */
#include "ArtworkCommon.h"

namespace artwork
{
    juce::Point<float> pointOnCircle (juce::Point<float> centre, float radius, float angle)
    {
        // Using sin for x and minus cos for y puts angle 0 straight up and turns clockwise,
        // because screen y grows downward; angle pi/2 with radius 10 around (0,0) gives (10, 0).
        return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
    }

    juce::Font sansFont (float height, bool bold)
    {
        return juce::Font (juce::Font::getDefaultSansSerifFontName(), height,
                           bold ? juce::Font::bold : juce::Font::plain);
    }

    juce::Font labelFont (float height)
    {
        return sansFont (height, true).withExtraKerningFactor (0.09f);
    }

    juce::Image makeImage (int width, int height, bool withAlpha)
    {
        // The true argument clears the new image, so an ARGB image starts fully transparent and an
        // RGB image starts black.
        return juce::Image (withAlpha ? juce::Image::ARGB : juce::Image::RGB, width, height, true,
                            juce::SoftwareImageType());
    }

    juce::Image copyArea (const juce::Image& source, juce::Rectangle<int> area, bool withAlpha)
    {
        auto image = makeImage (area.getWidth(), area.getHeight(), withAlpha);
        juce::Graphics g (image);
        // Drawing the source at the negative area origin shifts the wanted region to 0,0; any part
        // of the area that falls outside the source stays cleared.
        g.drawImageAt (source, -area.getX(), -area.getY());
        return image;
    }

    juce::Image stackFrames (const std::vector<juce::Image>& frames, bool withAlpha)
    {
        // Every frame must match the first; the strip is the frame height times the count, so 3
        // frames of 40 px give 120 px, with frame i at y = i * 40.
        jassert (! frames.empty());
        const auto width = frames.front().getWidth();
        const auto frameHeight = frames.front().getHeight();
        auto strip = makeImage (width, frameHeight * (int) frames.size(), withAlpha);
        juce::Graphics g (strip);

        for (size_t i = 0; i < frames.size(); ++i)
        {
            jassert (frames[i].getWidth() == width && frames[i].getHeight() == frameHeight);
            g.drawImageAt (frames[i], 0, (int) i * frameHeight);
        }

        return strip;
    }

    void gaussianBlur (juce::Image& image, float radius)
    {
        // The kernel covers about two radii on each side and stays odd so that it has a centre
        // pixel: a radius of 2.2 gives ceil(4.4) = 5, so a size of 11.
        const auto size = 2 * (int) std::ceil (radius * 2.0f) + 1;
        juce::ImageConvolutionKernel kernel (size);
        kernel.createGaussianBlur (radius);
        // The kernel reads from a copy, because reading and writing the same image would mix
        // already blurred pixels into the ones still to be done.
        const auto copy = image.createCopy();
        kernel.applyToImage (image, copy, image.getBounds());
    }

    void addNoise (juce::Image& image, juce::Rectangle<int> area, int amplitude, juce::int64 seed)
    {
        juce::Random random (seed);
        // Clipping the area to the image first keeps BitmapData inside the image; an area wholly
        // outside the image leaves the loops empty.
        area = area.getIntersection (image.getBounds());
        juce::Image::BitmapData pixels (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                        juce::Image::BitmapData::readWrite);

        for (int y = 0; y < area.getHeight(); ++y)
        {
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto colour = pixels.getPixelColour (x, y);
                // A single delta in the range -amplitude to +amplitude shifts all three channels
                // of a pixel, so the grain changes brightness without tinting; the same seed
                // repeats the same pattern.
                const auto delta = random.nextInt (2 * amplitude + 1) - amplitude;
                auto shift = [delta] (juce::uint8 c) { return (juce::uint8) juce::jlimit (0, 255, (int) c + delta); };
                pixels.setPixelColour (x, y, juce::Colour (shift (colour.getRed()), shift (colour.getGreen()),
                                                           shift (colour.getBlue()), colour.getAlpha()));
            }
        }
    }

    void multiplyImage (juce::Image& image, float factor)
    {
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto colour = pixels.getPixelColour (x, y);
                // Each channel is scaled and rounded while alpha is kept, so transparent pixels
                // stay transparent.
                auto scale = [factor] (juce::uint8 c) { return (juce::uint8) juce::roundToInt ((float) c * factor); };
                pixels.setPixelColour (x, y, juce::Colour (scale (colour.getRed()), scale (colour.getGreen()),
                                                           scale (colour.getBlue()), colour.getAlpha()));
            }
        }
    }

    void drawLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                    float height, juce::Colour colour, juce::Justification justification)
    {
        g.setFont (labelFont (height));
        g.setColour (colour);
        g.drawText (text, area, justification, false);
    }

    bool writePng (const juce::Image& image, const juce::File& file)
    {
        // The PNG goes into a temporary file beside the target; the inner block closes the stream
        // before the swap, and any early return leaves the target untouched.
        juce::TemporaryFile temporary (file);

        {
            juce::FileOutputStream out (temporary.getFile());

            if (! out.openedOk())
                return false;

            juce::PNGImageFormat png;

            if (! png.writeImageToStream (image, out))
                return false;

            out.flush();

            // The status check after flush catches write errors that writeImageToStream alone did
            // not report.
            if (out.getStatus().failed())
                return false;
        }

        return temporary.overwriteTargetFileWithTemporary();
    }

    void drawScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float slotAngle)
    {
        const auto head = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);

        g.setColour (juce::Colours::black.withAlpha (0.55f));
        // The shadow is offset down and right and drawn slightly larger than the head, so it shows
        // below the chrome.
        g.fillEllipse (head.translated (0.6f, 1.0f).expanded (0.8f));

        g.setGradientFill (juce::ColourGradient (colours::chromeLight, head.getX(), head.getY(),
                                                 colours::chromeDark, head.getRight(), head.getBottom(), false));
        g.fillEllipse (head);

        // The slot runs through the centre across 80 percent of the diameter, with a width of at
        // least 1 px.
        const auto a = pointOnCircle (centre, radius * 0.8f, slotAngle);
        const auto b = pointOnCircle (centre, radius * 0.8f, slotAngle + juce::MathConstants<float>::pi);
        g.setColour (juce::Colour (0xff24221f));
        g.drawLine ({ a, b }, juce::jmax (1.0f, radius * 0.28f));
    }
}
