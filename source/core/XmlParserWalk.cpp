/*
 * Works out ahead of time what JUCE's XML parser would do with a text. walk runs one Walk over the
 * header, the DTD and the first element, recursing through elements, child levels, text blocks and
 * entity expansions with one shared cursor, one outOfData flag and one Result. The walking loops
 * ask stopped(), so once the nesting passes the limit, the text's end would be overrun, or a loop
 * would never end, the recursion unwinds without reading further.
 */
#include "XmlParserWalk.h"

#include <cstring>
#include <functional>
#include <tuple>
#include <utility>

// Each function below is the parser function of the same name with
// everything removed that builds the tree or only records an error: what is
// left moves through the text exactly as the parser does. The recursion here
// mirrors the parser's, but never goes beyond the limit.
namespace XmlParserWalk
{
    namespace
    {
        using juce::juce_wchar;
        using Ascii = juce::CharPointer_ASCII;

        // Characters below 160 (five table words of 32 bits) are looked up by bit, at word c >> 5
        // and bit c & 31, so c = 65 tests bit 1 of word 2. Characters from 160 up fall back to
        // JUCE's letter-or-digit test plus '_', '-', ':' and '.'.
        bool isIdentifierChar (juce_wchar c) noexcept
        {
            static const juce::uint32 legalChars[] = { 0, 0x7ff6000, 0x87fffffe, 0x7fffffe, 0 };

            if ((int) c < (int) juce::numElementsInArray (legalChars) * 32)
                return (legalChars[c >> 5] & (juce::uint32) (1 << (c & 31))) != 0;

            return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
        }

        juce::String::CharPointerType findEndOfToken (juce::String::CharPointerType p) noexcept
        {
            while (isIdentifierChar (*p))
                ++p;

            return p;
        }

        class Walk
        {
        public:
            // input points into text's buffer, so text must outlive the Walk; in walk the Walk
            // ends before the call returns.
            Walk (const juce::String& text, int limitToUse) : input (text.getCharPointer()), limit (limitToUse) {}

            // An empty text, a '<?xml' without '?>' or a DOCTYPE that never closes leaves the
            // Result all zero, since the parser builds no element there.
            Result run()
            {
                // parseDocumentElement
                if (! input.isEmpty() && parseHeader() && parseDtd())
                    readNextElement (true);

                return result;
            }

        private:
            // Any of the three findings ends the walk. deepestNesting > limit means one level past
            // the limit was entered.
            bool stopped() const noexcept
            {
                return result.readsPastEnd || result.neverEnds || result.deepestNesting > limit;
            }

            // At the terminator the cursor steps back onto it, so input never passes the zero and
            // every later read sees the end again; the zero is still returned.
            juce_wchar readNextChar() noexcept
            {
                auto c = input.getAndAdvance();

                if (c == 0)
                {
                    outOfData = true;
                    --input;
                }

                return c;
            }

            // '<?xml' matches in this letter case only; everything up to the first '?>' is stepped
            // over unread. Without '?>' the parser gives up on the document.
            bool parseHeader()
            {
                skipNextWhiteSpace();

                if (juce::CharacterFunctions::compareUpTo (input, Ascii ("<?xml"), 5) == 0)
                {
                    auto headerEnd = juce::CharacterFunctions::find (input, Ascii ("?>"));

                    if (headerEnd.isEmpty())
                        return false;

                    input = headerEnd + 2;
                    skipNextWhiteSpace();
                }

                return true;
            }

            // '<!DOCTYPE' matches in this letter case only; after it, '<' and '>' are counted
            // until they balance. For '<!DOCTYPE r [<!ELEMENT r ANY>]>', n goes 1, then 2 at
            // '<!ELEMENT', 1 at its '>' and 0 at the last '>'. Running out of text first refuses
            // the document.
            bool parseDtd()
            {
                if (juce::CharacterFunctions::compareUpTo (input, Ascii ("<!DOCTYPE"), 9) == 0)
                {
                    input += 9;

                    for (int n = 1; n > 0;)
                    {
                        auto c = readNextChar();

                        if (outOfData)
                            return false;

                        if (c == '<')
                            ++n;
                        else if (c == '>')
                            --n;
                    }
                }

                return true;
            }

            // Steps over whitespace, comments and processing instructions in any number and order,
            // leaving input on the first other character. Reaching the end, or meeting a comment
            // or instruction that never closes, sets outOfData.
            void skipNextWhiteSpace()
            {
                for (;;)
                {
                    input.incrementToEndOfWhitespace();

                    if (input.isEmpty())
                    {
                        outOfData = true;
                        break;
                    }

                    if (*input == '<')
                    {
                        if (input[1] == '!' && input[2] == '-' && input[3] == '-')
                        {
                            input += 4;
                            auto closeComment = input.indexOf (Ascii ("-->"));

                            if (closeComment < 0)
                            {
                                outOfData = true;
                                break;
                            }

                            // The offset counts from after '<!--', so for '<!--ab-->' it is 2 and
                            // input moves 4 + 2 + 3 = 9, the comment's whole length.
                            input += closeComment + 3;
                            continue;
                        }

                        if (input[1] == '?')
                        {
                            input += 2;
                            auto closeBracket = input.indexOf (Ascii ("?>"));

                            if (closeBracket < 0)
                            {
                                outOfData = true;
                                break;
                            }

                            input += closeBracket + 2;
                            continue;
                        }
                    }

                    break;
                }
            }

            // The opening quote is taken as the closing one to look for, so both quote kinds work
            // alike. Plain runs are scanned in the inner loop, and each '&' goes through
            // readEntity with its expansion dropped. Normally input ends just after the closing
            // quote.
            void readQuotedString()
            {
                auto quote = readNextChar();

                while (! outOfData && ! stopped())
                {
                    auto c = readNextChar();

                    if (c == quote)
                        break;

                    // Steps back over c, so that readEntity starts on the '&' and the inner loop
                    // scans from c itself.
                    --input;

                    if (c == '&')
                    {
                        juce::String ignored;
                        readEntity (ignored);
                    }
                    else
                    {
                        for (;;)
                        {
                            auto character = *input;

                            if (character == quote)
                            {
                                ++input;
                                return;
                            }

                            if (character == '&')
                                break;

                            if (character == 0)
                            {
                                outOfData = true;
                                break;
                            }

                            ++input;
                        }
                    }
                }
            }

            // Returns whether the parser would return an element.
            bool readNextElement (bool alsoParseSubElements)
            {
                skipNextWhiteSpace();

                if (outOfData || stopped() || *input != '<')
                    return false;

                ++input;
                auto endOfToken = findEndOfToken (input);

                // A '<' with no name right after it: whitespace is skipped once more and the name
                // tried again, so '< a>' still opens an element a.
                if (endOfToken == input)
                {
                    skipNextWhiteSpace();
                    endOfToken = findEndOfToken (input);

                    if (endOfToken == input)
                        return false;
                }

                input = endOfToken;

                // Attributes are read until '/>' or '>'. Any other character ends the element
                // where it stands, as the parser returns what it has built; only '>' with
                // alsoParseSubElements leads into the children.
                for (;;)
                {
                    skipNextWhiteSpace();
                    auto c = *input;

                    if (c == '/' && input[1] == '>')
                    {
                        input += 2;
                        break;
                    }

                    if (c == '>')
                    {
                        ++input;

                        if (alsoParseSubElements)
                            readChildElements();

                        break;
                    }

                    if (isIdentifierChar (c))
                    {
                        auto attNameEnd = findEndOfToken (input);

                        if (attNameEnd != input)
                        {
                            input = attNameEnd;
                            skipNextWhiteSpace();

                            if (readNextChar() == '=')
                            {
                                skipNextWhiteSpace();
                                auto nextChar = *input;

                                if (nextChar == '"' || nextChar == '\'')
                                {
                                    readQuotedString();

                                    // A stop inside the value ends the element at once instead of
                                    // reading more attributes.
                                    if (stopped())
                                        break;

                                    continue;
                                }
                            }
                            else
                            {
                                break; // "expected '='": the element as it is
                            }
                        }
                    }

                    break;
                }

                // Returns true even when the element ended early, because the parser still returns
                // it; false only where the parser returns none.
                return true;
            }

            // depth counts the open child levels on the current path, entity expansions included,
            // and deepestNesting keeps the maximum. With limit 2, '<a><b><c><d/></c></b></a>'
            // enters levels 1, 2 and 3 for the children of a, b and c; deepestNesting becomes 3,
            // stopped() holds and d is never read.
            void readChildElements()
            {
                const int level = ++depth;
                result.deepestNesting = juce::jmax (result.deepestNesting, level);
                readChildElementsAtThisLevel();
                --depth;
            }

            // Walks one element's content until its end tag, a stop, or a point where the parser
            // returns. An end tag is stepped over through its '>' without its name being checked.
            void readChildElementsAtThisLevel()
            {
                for (;;)
                {
                    if (stopped())
                        return;

                    auto preWhitespaceInput = input;
                    skipNextWhiteSpace();

                    if (outOfData)
                        break;

                    if (*input == '<')
                    {
                        auto c1 = input[1];

                        if (c1 == '/')
                        {
                            auto closeTag = input.indexOf ((juce_wchar) '>');

                            if (closeTag >= 0)
                                input += closeTag + 1;

                            break;
                        }

                        if (c1 == '!' && juce::CharacterFunctions::compareUpTo (input + 2, Ascii ("[CDATA["), 7) == 0)
                        {
                            // '<!' and '[CDATA[' make 2 + 7 = 9 characters; the content is then
                            // scanned to ']]>' or to the end.
                            input += 9;

                            for (;;)
                            {
                                auto c0 = *input;

                                if (c0 == 0)
                                {
                                    outOfData = true;
                                    break;
                                }

                                if (c0 == ']' && input[1] == ']' && input[2] == '>')
                                {
                                    input += 3;
                                    break;
                                }

                                ++input;
                            }
                        }
                        else
                        {
                            if (! readNextElement (true))
                                break;
                        }
                    }
                    else
                    {
                        input = preWhitespaceInput;

                        if (! readCharacterBlock())
                            return;

                        // The parser skips processing instructions before text,
                        // then goes back to read the text, which stops at the
                        // instruction: it goes round here for ever.
                        if (input == preWhitespaceInput)
                        {
                            result.neverEnds = true;
                            return;
                        }
                    }
                }
            }

            // The text between child elements; false where the parser returns
            // from readChildElements.
            bool readCharacterBlock()
            {
                for (;;)
                {
                    if (stopped())
                        return false;

                    auto c = *input;

                    // Comments within text are stepped over; any other '<' ends the block with
                    // input on it.
                    if (c == '<')
                    {
                        if (input[1] == '!' && input[2] == '-' && input[3] == '-')
                        {
                            input += 4;
                            auto closeComment = input.indexOf (Ascii ("-->"));

                            if (closeComment < 0)
                            {
                                outOfData = true;
                                return false;
                            }

                            input += closeComment + 3;
                            continue;
                        }

                        return true;
                    }

                    if (c == 0)
                    {
                        outOfData = true;
                        return false;
                    }

                    if (c == '&')
                    {
                        juce::String entity;
                        readEntity (entity);

                        // The parser reads an expansion that starts with '<' as elements.
                        if (! stopped() && entity.startsWithChar ('<') && entity[1] != 0)
                        {
                            // The cursor and search state are saved and input is pointed at the
                            // expansion, a string local to this call, so its elements count toward
                            // the current depth and Result; '&<a><a>;' adds two levels. The miss
                            // range is restored because a search inside entity records addresses
                            // in that string.
                            auto oldInput = input;
                            auto oldOutOfData = outOfData;
                            const auto oldSearch = std::make_pair (noSemicolonFrom, noSemicolonEnd);

                            input = entity.getCharPointer();
                            outOfData = false;

                            while (readNextElement (true))
                            {
                            }

                            input = oldInput;
                            outOfData = oldOutOfData;
                            std::tie (noSemicolonFrom, noSemicolonEnd) = oldSearch;
                        }
                    }
                    else
                    {
                        // The scan stops on the next '<', '&' or the end. The '\r' step never
                        // moves that point, because '\n' is none of them.
                        for (;; ++input)
                        {
                            auto nextChar = *input;

                            if (nextChar == '\r')
                            {
                                nextChar = '\n';

                                if (input[1] == '\n')
                                    continue;
                            }

                            if (nextChar == '<' || nextChar == '&')
                                break;

                            if (nextChar == 0)
                            {
                                outOfData = true;
                                return false;
                            }
                        }
                    }
                }
            }

            // Starts on '&'. The five built-in names match in any letter case, and '&#' starts a
            // character reference. Any other name runs to the next ';' in the rest of the text and
            // expands to itself, which is how markup inside a name becomes elements.
            void readEntity (juce::String& expansion)
            {
                ++input;

                if (input.compareIgnoreCaseUpTo (Ascii ("amp;"), 4) == 0)
                {
                    input += 4;
                    expansion += '&';
                }
                else if (input.compareIgnoreCaseUpTo (Ascii ("quot;"), 5) == 0)
                {
                    input += 5;
                    expansion += '"';
                }
                else if (input.compareIgnoreCaseUpTo (Ascii ("apos;"), 5) == 0)
                {
                    input += 5;
                    expansion += '\'';
                }
                else if (input.compareIgnoreCaseUpTo (Ascii ("lt;"), 3) == 0)
                {
                    input += 3;
                    expansion += '<';
                }
                else if (input.compareIgnoreCaseUpTo (Ascii ("gt;"), 3) == 0)
                {
                    input += 3;
                    expansion += '>';
                }
                else if (*input == '#')
                {
                    // A character reference gives one character, never elements.
                    ++input;

                    // Up to 8 hex digits are stepped over, stopping early at ';' or any other
                    // character; then one more character is stepped over, whatever it is. '&#x41;'
                    // ends just after the ';', and '&#x41<' just after the '<'.
                    if (*input == 'x' || *input == 'X')
                    {
                        ++input;
                        int numChars = 0;

                        while (input[0] != ';')
                        {
                            if (juce::CharacterFunctions::getHexDigitValue (input[0]) < 0 || ++numChars > 8)
                                break;

                            ++input;
                        }

                        // The parser steps over the character that ended the
                        // digits, even when it is the end of the text.
                        if (*input == 0)
                        {
                            result.readsPastEnd = true;
                            return;
                        }

                        ++input;
                    }
                    else if (input[0] >= '0' && input[0] <= '9')
                    {
                        int numChars = 0;

                        for (;;)
                        {
                            const auto firstChar = input[0];

                            if (firstChar == 0)
                                return;

                            if (firstChar == ';' || ++numChars > 12)
                                break;

                            ++input;
                        }

                        ++input;
                    }
                    else
                    {
                        expansion += '&';
                    }
                }
                else
                {
                    auto entityNameStart = input;
                    auto closingSemiColon = findSemicolon();

                    // No ';' anywhere after: outOfData ends the block as the parser's end of data
                    // would.
                    if (closingSemiColon < 0)
                    {
                        outOfData = true;
                        expansion += '&';
                    }
                    else
                    {
                        input += closingSemiColon + 1;
                        expansion += juce::String (entityNameStart, (size_t) closingSemiColon);
                    }
                }
            }

            // The parser searches the rest of the text for the ';' of every
            // named entity. Once a search found none, none from further on
            // will, so the walk stays linear where the parser is not.
            int findSemicolon()
            {
                const std::less_equal<const char*> notAfter;
                const auto* from = input.getAddress();

                // A recorded miss covers any start from noSemicolonFrom to that text's terminator,
                // since no ';' after an earlier start means none after a later one.
                // std::less_equal orders pointers into different strings too, such as an expansion
                // against the document.
                if (noSemicolonFrom != nullptr && notAfter (noSemicolonFrom, from) && notAfter (from, noSemicolonEnd))
                    return -1;

                const auto index = input.indexOf ((juce_wchar) ';');

                if (index < 0)
                {
                    noSemicolonFrom = from;
                    noSemicolonEnd = from + std::strlen (from);
                }

                return index;
            }

            juce::String::CharPointerType input;
            // The last range known to hold no ';', from the start of a failed search to that
            // text's terminator; nullptr until a search fails.
            const char* noSemicolonFrom = nullptr;
            const char* noSemicolonEnd = nullptr;
            const int limit;
            bool outOfData = false;
            int depth = 0;
            Result result;
        };
    }

    Result walk (const juce::String& text, int limit)
    {
        return Walk (text, limit).run();
    }
}
