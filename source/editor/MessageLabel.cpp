#include "MessageLabel.h"

namespace
{
    const juce::String ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);

    bool endsAPiece (juce::juce_wchar c)
    {
        return c == ' ' || c == juce::File::getSeparatorChar();
    }

    // A paragraph cut after each space and path separator.
    juce::StringArray piecesOf (const juce::String& paragraph)
    {
        juce::StringArray pieces;
        juce::String piece;

        for (auto p = paragraph.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            piece += c;

            if (endsAPiece (c))
            {
                pieces.add (piece);
                piece.clear();
            }
        }

        if (piece.isNotEmpty())
            pieces.add (piece);

        return pieces;
    }

    struct Paragraph
    {
        juce::StringArray pieces;
        std::vector<int> cut;   // characters taken from the middle of each piece
        int removed = 0;        // pieces taken from the middle

        explicit Paragraph (juce::StringArray p) : pieces (std::move (p)), cut ((size_t) pieces.size(), 0) {}

        bool isPath() const { return pieces[0].startsWithChar (juce::File::getSeparatorChar()); }
        bool canLoseMiddle() const { return pieces.size() - removed > 2; }

        // A piece with its middle characters given way to an ellipsis; it
        // keeps the space or separator it ends with.
        juce::String showPiece (int index) const
        {
            const auto& piece = pieces[index];
            const auto toCut = cut[(size_t) index];

            if (toCut == 0)
                return piece;

            const bool keepsEnd = endsAPiece (piece.getLastCharacter());
            const auto body = keepsEnd ? piece.dropLastCharacters (1) : piece;
            const auto kept = body.length() - toCut;
            const auto head = (kept + 1) / 2;
            return body.substring (0, head) + ellipsis + body.substring (body.length() - (kept - head))
                 + (keepsEnd ? juce::String::charToString (piece.getLastCharacter()) : juce::String());
        }

        // The pieces shown, the middle ones given way to an ellipsis (that
        // ends in a separator in a path).
        std::vector<int> shownIndices() const
        {
            std::vector<int> indices;
            const int kept = pieces.size() - removed;
            const int head = removed == 0 ? pieces.size() : (kept + 1) / 2;

            for (int i = 0; i < pieces.size(); ++i)
                if (i < head || i >= head + removed)
                    indices.push_back (i);

            return indices;
        }

        juce::StringArray shown() const
        {
            juce::StringArray result;
            const auto indices = shownIndices();

            for (size_t n = 0; n < indices.size(); ++n)
            {
                result.add (showPiece (indices[n]));

                if (removed > 0 && n + 1 < indices.size() && indices[n + 1] != indices[n] + 1)
                    result.add (ellipsis + (isPath() ? juce::String (juce::File::getSeparatorString()) : juce::String (" ")));
            }

            return result;
        }
    };

    struct Fitter
    {
        const juce::Font& font;
        float width;

        bool fits (const juce::String& line) const
        {
            // JUCE breaks a line whose last glyph reaches the width.
            return font.getStringWidthFloat (line.trimEnd()) < width - 1.0f;
        }

        juce::StringArray wrap (const juce::StringArray& pieces) const
        {
            juce::StringArray lines;
            juce::String line;

            for (auto piece : pieces)
            {
                if (fits (line + piece))
                {
                    line += piece;
                    continue;
                }

                if (line.isNotEmpty())
                    lines.add (line.trimEnd());

                // A piece wider than a line breaks where the line is full.
                while (! fits (piece) && piece.length() > 1)
                {
                    int length = 1;

                    while (length < piece.length() && fits (piece.substring (0, length + 1)))
                        ++length;

                    lines.add (piece.substring (0, length));
                    piece = piece.substring (length);
                }

                line = piece;
            }

            lines.add (line.trimEnd());
            return lines;
        }

        juce::StringArray layOut (const std::vector<Paragraph>& paragraphs) const
        {
            juce::StringArray lines;

            for (const auto& paragraph : paragraphs)
                lines.addArray (wrap (paragraph.shown()));

            return lines;
        }

        // Takes one more step off the text, in this order: a folder from the
        // middle of a path that takes more than a line; a character from the
        // middle of a word wider than a line; a word from the middle of the
        // paragraph (not a path) that takes the most lines; a folder from any
        // path; a character from the widest word anywhere. False when nothing
        // is left to take.
        bool shorten (std::vector<Paragraph>& paragraphs) const
        {
            for (auto& paragraph : paragraphs)
            {
                if (paragraph.isPath() && paragraph.canLoseMiddle() && wrap (paragraph.shown()).size() > 1)
                {
                    ++paragraph.removed;
                    return true;
                }
            }

            if (cutWidestWord (paragraphs, false, width))
                return true;

            Paragraph* longest = nullptr;
            int mostLines = 0;

            for (auto& paragraph : paragraphs)
            {
                const auto lines = wrap (paragraph.shown()).size();

                if (! paragraph.isPath() && paragraph.canLoseMiddle() && lines > mostLines)
                {
                    longest = &paragraph;
                    mostLines = lines;
                }
            }

            if (longest == nullptr)
                for (auto& paragraph : paragraphs)
                    if (paragraph.canLoseMiddle())
                        longest = &paragraph;

            if (longest != nullptr)
            {
                ++longest->removed;
                return true;
            }

            return cutWidestWord (paragraphs, true, 0.0f);
        }

        // A character from the middle of the widest word that is wider than
        // atLeast, in paths too or not.
        bool cutWidestWord (std::vector<Paragraph>& paragraphs, bool inPathsToo, float atLeast) const
        {
            Paragraph* widestIn = nullptr;
            int widest = -1;
            float widestWidth = 0.0f;

            for (auto& paragraph : paragraphs)
            {
                if (paragraph.isPath() && ! inPathsToo)
                    continue;

                for (const auto index : paragraph.shownIndices())
                {
                    const auto left = paragraph.pieces[index].trimEnd().length() - paragraph.cut[(size_t) index];
                    const auto pieceWidth = font.getStringWidthFloat (paragraph.showPiece (index));

                    if (left > 2 && pieceWidth > widestWidth && pieceWidth >= atLeast)
                    {
                        widestIn = &paragraph;
                        widest = index;
                        widestWidth = pieceWidth;
                    }
                }
            }

            if (widestIn == nullptr)
                return false;

            ++widestIn->cut[(size_t) widest];
            return true;
        }
    };
}

MessageLabel::MessageLabel (const juce::String& name, const juce::String& labelText)
    : juce::Label (name, labelText)
{
}

void MessageLabel::setRoom (juce::Rectangle<int> newRoom)
{
    room = newRoom;
    repaint();
}

juce::StringArray MessageLabel::fitLines (const juce::String& text, const juce::Font& font, float width, int maxLines)
{
    const Fitter fitter { font, width };
    std::vector<Paragraph> paragraphs;

    for (const auto& line : juce::StringArray::fromLines (text))
    {
        auto pieces = piecesOf (line);

        if (pieces.isEmpty())
            pieces.add ({});

        paragraphs.emplace_back (pieces);
    }

    // A name never breaks in the middle: one wider than a line gives way in
    // its middle instead.
    for (auto& paragraph : paragraphs)
        for (int i = 0; i < paragraph.pieces.size(); ++i)
            while (! fitter.fits (paragraph.showPiece (i)) && paragraph.pieces[i].trimEnd().length() - paragraph.cut[(size_t) i] > 2)
                ++paragraph.cut[(size_t) i];

    maxLines = juce::jmax (1, maxLines);
    auto lines = fitter.layOut (paragraphs);

    while (lines.size() > maxLines)
    {
        if (! fitter.shorten (paragraphs))
        {
            // Nothing left to shorten: the lines that fit, the last one ending short.
            lines.removeRange (maxLines, lines.size());
            auto last = lines[maxLines - 1];

            while (last.isNotEmpty() && ! fitter.fits (last + ellipsis))
                last = last.dropLastCharacters (1);

            lines.set (maxLines - 1, last + ellipsis);
            break;
        }

        lines = fitter.layOut (paragraphs);
    }

    return lines;
}

juce::StringArray MessageLabel::getShownLines() const
{
    const auto area = room.isEmpty() ? getBorderSize().subtractedFrom (getLocalBounds()) : room;
    const auto textFont = getFont();
    return fitLines (getText(), textFont, (float) area.getWidth(), (int) ((float) area.getHeight() / textFont.getHeight()));
}

void MessageLabel::paint (juce::Graphics& g)
{
    g.fillAll (findColour (backgroundColourId));

    if (isBeingEdited())
        return;

    const auto area = (room.isEmpty() ? getBorderSize().subtractedFrom (getLocalBounds()) : room).toFloat();
    const auto textFont = getFont();
    const auto lines = getShownLines();
    const auto lineHeight = textFont.getHeight();
    auto y = area.getCentreY() - lineHeight * (float) lines.size() / 2.0f;

    g.setColour (findColour (textColourId).withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));
    g.setFont (textFont);

    for (const auto& line : lines)
    {
        g.drawText (line, juce::Rectangle<float> (area.getX(), y, area.getWidth(), lineHeight),
                    getJustificationType().getOnlyHorizontalFlags() | juce::Justification::verticallyCentred, false);
        y += lineHeight;
    }
}
