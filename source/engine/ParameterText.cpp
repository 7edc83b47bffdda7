/*
 * Turns a parameter's normalised value x into display text, switching on the parameter index:
 * switches, mode names, head delays or tempo divisions, scaled units, and percentages for
 * everything else. The repeat-rate text also reads the sync switch, mode selector and tempo with
 * relaxed atomic loads. Where a value maps to no row or mode, nothing is written and the caller's
 * text stays as it was.
 */
#include "TapeEchoEngine.h"

#include "ModeTable.h"
#include "TempoDivisions.h"

#include <cstdio>

namespace
{
    // Callers provide at least this much room.
    constexpr std::size_t textSize = 40;

    // Table row for a value, or -1 when the value lies outside the table
    // (checked before converting, so huge or NaN values stay harmless).
    int rowFor (float scaled, int rows) noexcept
    {
        return scaled >= 0.0f && scaled < (float) rows ? (int) scaled : -1;
    }
}

void TapeEchoEngine::getParameterText (int index, float x, char* text) const
{
    namespace P = ParameterIndex;

    switch (index)
    {
        case P::drySwitch:
        case P::mains:
        case P::syncSwitch:
            // Any positive value reads as ON; zero, negatives and NaN read as OFF.
            std::snprintf (text, textSize, "%s", x > 0.0f ? "ON" : "OFF");
            return;

        case P::modeSelect:
        {
            // x * 11 spreads 0..1 over rows 0..11, truncating: x = 0.5 gives 5.5, row 5, "Head 2 &
            // Reverb"; only x = 1 reaches row 11.
            const int row = rowFor (x * 11.0f, numModes);

            if (row >= 0)
                std::snprintf (text, textSize, "%s", modeNames[row]);

            return;
        }

        case P::repeatRate:
        {
            if (rawValues[P::syncSwitch].load (std::memory_order_relaxed) > 0)
            {
                const int row = rowFor (15.0f * x, numTempoDivisions);

                if (row >= 0)
                    std::snprintf (text, textSize, "Tempo: %3.2f - Division: %s", (double) tempo.load (std::memory_order_relaxed), tempoDivisions[row].name);

                return;
            }

            // The tape speed falls from 1 at x = 0 to about 0.361 at x = 1, which scales the head
            // delays: head 1 goes from 165 ms to about 60 ms.
            const float speed = 1.0f - 0.6386037f * x;
            const double h1 = 165.0f * speed, h2 = 325.0f * speed, h3 = 487.0f * speed;

            // For modes 0 to 10 the text lists the heads that modeHeadGains gives a non-zero gain.
            switch (rawValues[P::modeSelect].load (std::memory_order_relaxed))
            {
                case 0: case 4:   std::snprintf (text, textSize, "H1 = %3.0f ms", h1); break;
                case 1: case 5:   std::snprintf (text, textSize, "H2 = %3.0f ms", h2); break;
                case 2: case 6:   std::snprintf (text, textSize, "H3 = %3.0f ms", h3); break;
                case 3: case 8:   std::snprintf (text, textSize, "H2 = %3.0f ms - H3 = %3.0f ms", h2, h3); break;
                case 7:           std::snprintf (text, textSize, "H1 = %3.0f ms - H2 = %3.0f ms", h1, h2); break;
                case 9:           std::snprintf (text, textSize, "H1 = %3.0f ms - H3 = %3.0f ms", h1, h3); break;
                // At x = 0 this is the longest fixed text, 39 characters plus the terminator,
                // which exactly fills textSize.
                case 10: case 11: std::snprintf (text, textSize, "H1 = %3.0f ms - H2 = %3.0f ms - H3 = %3.0f ms", h1, h2, h3); break;
                default:          break;
            }

            return;
        }

        case P::humFrequency:
            std::snprintf (text, textSize, "%s", x > 0.0f ? "60 Hz" : "50 Hz");
            return;

        case P::motorLag:
            std::snprintf (text, textSize, "%2.1f sec", (double) (20.0f * x + 10.0f));
            return;

        case P::tapeLength:
            std::snprintf (text, textSize, "%1.1f meters", (double) (3.0f * x + 1.0f));
            return;

        case P::eraseHeadAzimuth:
        case P::writeHeadAzimuth:
        case P::head1Azimuth:
        case P::head2Azimuth:
        case P::head3Azimuth:
        case P::head4Azimuth:
            std::snprintf (text, textSize, "%1.1f degrees", (double) (10.0f * x - 5.0f));
            return;

        case P::stereoWidth:
            std::snprintf (text, textSize, "%2.1f ms", (double) (50.0f * x));
            return;

        default:
            // Truncated toward zero: x = 0.555 shows 55%.
            std::snprintf (text, textSize, "%d%%", (int) (100.0f * x));
            return;
    }
}
