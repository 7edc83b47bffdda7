#pragma once

#include <vector>

// Linear-phase low-pass designs for the band-limited resampler, in double
// precision, taps oldest first. Frequencies are in cycles per sample of the
// rate the filter runs at.
namespace ResamplingFilters
{
    // Equiripple (Parks-McClellan): the smallest largest error for the length,
    // the same in the pass band [0, passEdge] and the stop band
    // [stopEdge, 0.5]. 2 * halfLength + 1 taps.
    std::vector<double> equirippleLowpass (int halfLength, double passEdge, double stopEdge);

    // Kaiser-windowed sinc, 2 * halfLength + 1 taps, unity gain at DC.
    std::vector<double> kaiserLowpass (int halfLength, double cutoff, double beta);

    // Kaiser-windowed half-band filter, 2 * halfLength + 1 taps, halfLength odd:
    // every second tap is exactly zero and the centre tap is exactly 0.5, so
    // the response at f and at 0.5 - f always adds up to one.
    std::vector<double> kaiserHalfband (int halfLength, double beta);
}
