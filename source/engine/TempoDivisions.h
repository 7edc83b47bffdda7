#pragma once

// Bar divisions that the repeat rate selects while tempo sync is on.
struct TempoDivision
{
    char name[12];
    float divisionsPerBar;
};

constexpr int numTempoDivisions = 16;

// The dotted values are the decimal literals, not exact thirds.
constexpr TempoDivision tempoDivisions[numTempoDivisions] = {
    { "1 Bar", 1.0f },      { "1/2 D", 1.333f },  { "1/1 T", 1.5f },   { "Half Bar", 2.0f },
    { "1/4 D", 2.666f },    { "1/2 T", 3.0f },    { "1/4", 4.0f },     { "1/8 D", 5.333f },
    { "1/4 T", 6.0f },      { "1/8", 8.0f },      { "1/16 D", 10.666f }, { "1/8 T", 12.0f },
    { "1/16", 16.0f },      { "1/32 D", 21.333f }, { "1/16 T", 24.0f }, { "1/32", 32.0f },
};
