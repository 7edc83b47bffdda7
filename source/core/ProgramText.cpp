/*
 * Turns a stored name field into text.
 */
#include "ProgramText.h"

#include <cstring>

juce::String ProgramText::programNameText (const char* field, size_t fieldSize)
{
    const auto length = strnlen (field, fieldSize);

    if (juce::CharPointer_UTF8::isValidString (field, (int) length))
        return juce::String::fromUTF8 (field, (int) length);

    juce::String text;

    // Bytes 0x41 0xE9 are not valid UTF-8 and give "Aé".
    for (size_t i = 0; i < length; ++i)
        text += (juce::juce_wchar) (juce::uint8) field[i];

    return text;
}
