/*
 * Turns the text preset table into the raw bytes of a program bank in two passes. tokenise splits
 * the text into numbers, quoted names and id=value words, keeping each word's line number for
 * messages. parseTable groups those words into Preset entries. buildImage checks each preset
 * against parameterDescriptors and writes ProgramRecords into a heap-allocated ProgramBank, then
 * fills the remaining slots with init programs. Each entry point stops at the first problem, puts
 * it in error and returns false, and image is only assigned once everything has passed.
 */
#include "FactoryBankBuilder.h"

#include "ParameterTable.h"
#include "ProgramRecord.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>

namespace FactoryBankBuilder
{
    namespace
    {
        // Written into the version field of every record, both presets and init programs.
        constexpr int32_t factoryVersion = 0x00010000;
        // Copied into record.category; presets get this string and init programs get the next one.
        constexpr const char* presetCategory = "Fx|Delay|Reverb|Stereo";
        constexpr const char* initCategory = "Fx|Delay|Mono|Reverb";

        // One word of the table, with the 1-based line it came from so later errors can point at
        // it.
        struct Token
        {
            enum Kind { number, text, assignment } kind;
            std::string value;
            int line;
        };

        // True only for 1 to 6 decimal digits, so signs, points and empty text fail. The length
        // cap keeps the later std::stoi well inside int range.
        bool isNumber (const std::string& word)
        {
            if (word.empty() || word.size() > 6)
                return false;

            for (auto c : word)
                if (! std::isdigit ((unsigned char) c))
                    return false;

            return true;
        }

        // Whitespace separates words, '#' met between words ends the line, and a quoted name may
        // hold spaces. Any other word must be a number or contain '='. Stops at the first bad
        // word, and tokens already pushed stay in tokens.
        bool tokenise (const std::string& text, std::vector<Token>& tokens, std::string& error)
        {
            std::istringstream lines (text);
            std::string line;
            int lineNumber = 0;

            while (std::getline (lines, line))
            {
                ++lineNumber;
                size_t i = 0;

                while (i < line.size())
                {
                    const char c = line[i];

                    if (std::isspace ((unsigned char) c))
                    {
                        ++i;
                    }
                    else if (c == '#')
                    {
                        break;
                    }
                    else if (c == '"')
                    {
                        // The closing quote must be on the same line, so a name cannot span lines.
                        const auto end = line.find ('"', i + 1);

                        if (end == std::string::npos)
                        {
                            error = "line " + std::to_string (lineNumber) + ": name without closing quote";
                            return false;
                        }

                        tokens.push_back ({ Token::text, line.substr (i + 1, end - i - 1), lineNumber });
                        i = end + 1;
                    }
                    else
                    {
                        // A bare word runs to the next whitespace, so a '#' or quote inside it is
                        // kept as part of the word.
                        auto end = i;
                        while (end < line.size() && ! std::isspace ((unsigned char) line[end]))
                            ++end;

                        const auto word = line.substr (i, end - i);

                        if (isNumber (word))
                        {
                            tokens.push_back ({ Token::number, word, lineNumber });
                        }
                        else if (word.find ('=') != std::string::npos)
                        {
                            // Any word holding '=' is an assignment here; parseTable checks both
                            // of its sides.
                            tokens.push_back ({ Token::assignment, word, lineNumber });
                        }
                        else
                        {
                            error = "line " + std::to_string (lineNumber) + ": unexpected '" + word + "'";
                            return false;
                        }

                        i = end;
                    }
                }
            }

            return true;
        }

        int findParameter (const std::string& id)
        {
            for (int i = 0; i < numParameters; ++i)
                if (id == parameterDescriptors[i].id)
                    return i;

            return -1;
        }

        // Zero-fills the whole field, then copies at most size - 1 bytes, so the text is always
        // terminated and longer text is cut short.
        void setField (char* field, size_t size, const std::string& text)
        {
            std::memset (field, 0, size);
            std::memcpy (field, text.data(), std::min (text.size(), size - 1));
        }

        // Clearing first leaves every field not set here, slot values included, at zero. Slot ids
        // follow parameterDescriptors order, so slot i always belongs to descriptor i.
        void fillRecord (ProgramRecord& record, const std::string& name, const char* category)
        {
            std::memset (&record, 0, sizeof (record));
            record.magic = programMagic;
            record.version = factoryVersion;
            setField (record.name, sizeof (record.name), name);
            setField (record.name2, sizeof (record.name2), name);
            setField (record.category, sizeof (record.category), category);

            for (int i = 0; i < numParameters; ++i)
                setField (record.slots[i].id, sizeof (record.slots[i].id), parameterDescriptors[i].id);
        }
    }

    // Example: the tokens 3, "Hall", id=64 give one Preset numbered 3, named Hall, holding the
    // pair (id, 64). Numbers need not be in order here; buildImage enforces that.
    bool parseTable (const std::string& text, std::vector<Preset>& presets, std::string& error)
    {
        std::vector<Token> tokens;

        if (! tokenise (text, tokens, error))
            return false;

        // Cleared only after tokenising succeeds, so a tokenising error leaves the caller's vector
        // as it was.
        presets.clear();

        for (size_t i = 0; i < tokens.size(); ++i)
        {
            const auto& token = tokens[i];
            const auto where = "line " + std::to_string (token.line) + ": ";

            if (token.kind == Token::number)
            {
                if (i + 1 >= tokens.size() || tokens[i + 1].kind != Token::text)
                {
                    error = where + "a preset number must be followed by its name in quotes";
                    return false;
                }

                Preset preset;
                preset.number = std::stoi (token.value);
                preset.name = tokens[i + 1].value;
                presets.push_back (preset);
                // Skips the name token that was just consumed.
                ++i;
            }
            else if (token.kind == Token::assignment)
            {
                if (presets.empty())
                {
                    error = where + "a value before the first preset";
                    return false;
                }

                // Splits on the first '=', so a=1=2 leaves 1=2 as the value, which then fails the
                // number check.
                const auto equals = token.value.find ('=');
                const auto value = token.value.substr (equals + 1);

                if (! isNumber (value))
                {
                    error = where + "'" + token.value + "' needs a whole number";
                    return false;
                }

                presets.back().values.emplace_back (token.value.substr (0, equals), std::stoi (value));
            }
            else
            {
                // Only a quoted name can reach here, and it had no number before it.
                error = where + "a name without a preset number";
                return false;
            }
        }

        return true;
    }

    bool buildImage (const std::vector<Preset>& presets, std::vector<uint8_t>& image, std::string& error)
    {
        if (presets.size() > (size_t) numPrograms)
        {
            error = "more presets than programs";
            return false;
        }

        auto bank = std::make_unique<ProgramBank>();

        for (size_t n = 0; n < presets.size(); ++n)
        {
            const auto& preset = presets[n];
            const auto where = "preset " + std::to_string (preset.number) + ": ";

            // Each number must equal its position in the list, so gaps, duplicates and
            // out-of-order numbers are all rejected.
            if (preset.number != (int) n)
            {
                error = where + "presets must be numbered 0, 1, 2... in order";
                return false;
            }

            if (preset.name.empty() || preset.name.size() > sizeof (ProgramRecord::name) - 1)
            {
                error = where + "the name must hold 1 to 127 bytes";
                return false;
            }

            // Starts from the defaults, so a preset lists only the values it changes.
            int values[numParameters];
            std::set<int> named;

            for (int i = 0; i < numParameters; ++i)
                values[i] = parameterDescriptors[i].defaultValue;

            for (const auto& [id, value] : preset.values)
            {
                const int index = findParameter (id);

                if (index < 0)
                {
                    error = where + "unknown parameter id '" + id + "'";
                    return false;
                }

                // insert reports false when the index was already named, which catches an id given
                // twice in one preset.
                if (! named.insert (index).second)
                {
                    error = where + "'" + id + "' is given twice";
                    return false;
                }

                if (value < 0 || value > parameterDescriptors[index].max)
                {
                    error = where + "'" + id + "' is outside 0.." + std::to_string (parameterDescriptors[index].max);
                    return false;
                }

                values[index] = value;
            }

            auto& record = (*bank)[(int) n];
            fillRecord (record, preset.name, presetCategory);

            for (int i = 0; i < numParameters; ++i)
            {
                record.slots[i].value = values[i];
                // Stored alongside the whole value as a fraction of the parameter's max; for
                // example, 64 with a max of 127 gives about 0.504.
                record.slots[i].normalised = (float) values[i] / (float) parameterDescriptors[i].max;
            }
        }

        // Slots after the last preset become init programs named by their index; with 20 presets,
        // the first one is "Init Program 20".
        for (int n = (int) presets.size(); n < numPrograms; ++n)
        {
            auto& record = (*bank)[n];
            fillRecord (record, "Init Program " + std::to_string (n), initCategory);

            for (int i = 0; i < numParameters; ++i)
            {
                record.slots[i].value = parameterDescriptors[i].defaultValue;
                record.slots[i].normalised = (float) (parameterDescriptors[i].defaultValue / 127.0);
            }
        }

        // Copies the bank's in-memory bytes as they are, so the image layout is exactly the
        // ProgramBank struct layout.
        const auto* bytes = reinterpret_cast<const uint8_t*> (bank.get());
        image.assign (bytes, bytes + sizeof (ProgramBank));
        return true;
    }

    bool buildImageFromTable (const std::string& text, std::vector<uint8_t>& image, std::string& error)
    {
        std::vector<Preset> presets;
        // && skips building when parsing fails, and both steps report into the same error string.
        return parseTable (text, presets, error) && buildImage (presets, image, error);
    }
}
