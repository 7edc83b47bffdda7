#pragma once

#include <juce_core/juce_core.h>

#include <limits>

namespace IntegerText
{
    // Reads an integer the way C's atoi does: leading blanks, an optional
    // sign, then digits up to the first other character; 0 when there are no
    // digits. Values beyond the int range are held at its limits, where atoi
    // would overflow.
    inline int read (const juce::String& text) noexcept
    {
        auto p = text.getCharPointer();

        while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
            ++p;

        bool negative = false;

        if (*p == '+' || *p == '-')
        {
            negative = (*p == '-');
            ++p;
        }

        constexpr juce::int64 limit = (juce::int64) std::numeric_limits<int>::max() + 1;
        juce::int64 value = 0;

        for (; *p >= '0' && *p <= '9'; ++p)
            value = juce::jmin (limit, value * 10 + (*p - '0'));

        if (negative)
            value = -value;

        return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                                   (juce::int64) std::numeric_limits<int>::max(),
                                   value);
    }
}
