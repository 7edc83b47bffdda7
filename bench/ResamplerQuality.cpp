// Prints how well the band-limited resampler's filters keep the pass band
// and stop what lies above the base rate's Nyquist frequency, for each factor,
// measured through its process() on a fine grid of frequencies:
//   zk417_resampler_quality
// The tests hold the same figures (on a coarser grid) against limits.

#include "../tests/support/ResamplerResponse.h"

#include <cmath>
#include <cstdio>

int main()
{
    constexpr int pointsPerBaseRate = 8192;

    std::printf ("factor  latency  decimation: pass band, stop band   interpolation: pass band, stop band\n");

    for (int factor : { 2, 3, 4, 6, 8, 16 })
    {
        const auto decimation = ResamplerResponse::measure (ResamplerResponse::decimationTaps (factor), factor, pointsPerBaseRate);
        const auto interpolation = ResamplerResponse::measure (ResamplerResponse::interpolationTaps (factor), factor, pointsPerBaseRate);

        std::printf ("%6d  %7d  %9.2e (%.4f dB), %6.2f dB       %9.2e (%.4f dB), %6.2f dB\n",
                     factor, ResamplerResponse::latencyOf (factor),
                     decimation.passbandDeviation, 20.0 * std::log10 (1.0 + decimation.passbandDeviation), decimation.stopbandDecibels,
                     interpolation.passbandDeviation, 20.0 * std::log10 (1.0 + interpolation.passbandDeviation), interpolation.stopbandDecibels);
    }

    return 0;
}
