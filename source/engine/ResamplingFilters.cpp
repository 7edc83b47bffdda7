/*
 * Computes linear-phase low-pass taps three ways. The equiripple design runs a Remez exchange: the
 * constructor lays a dense grid over both bands and spreads M + 2 trial extremes across it.
 * design() then alternates between fitting a degree-M polynomial whose error is ±delta at those
 * extremes and moving the extremes to the peaks of the new error, and finally samples the fit to
 * get the taps. The Kaiser designs window ideal sinc taps and scale them to the wanted gain.
 */
#include "ResamplingFilters.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double pi = 3.14159265358979323846;

    // Power series of ((x/2)^k / k!)^2, each term being the previous one times (x / 2k)^2; it
    // stops once a term drops below 1e-17 of the sum, or after 63 terms. besselI0 (0) is 1.
    double besselI0 (double x)
    {
        double sum = 1.0, term = 1.0;

        for (int k = 1; k < 64; ++k)
        {
            term *= (x / (2.0 * k)) * (x / (2.0 * k));
            sum += term;

            if (term < sum * 1.0e-17)
                break;
        }

        return sum;
    }

    // Gives 1 at ratio 0 and 1 / I0 (beta) at ±1; the max keeps a ratio just past ±1 from taking a
    // negative square root.
    double kaiserWindow (double ratio, double beta)
    {
        return besselI0 (beta * std::sqrt (std::max (0.0, 1.0 - ratio * ratio))) / besselI0 (beta);
    }

    //==============================================================================
    // The amplitude response of a symmetric filter of 2 M + 1 taps is a
    // polynomial of degree M in x = cos (2 pi f). The exchange algorithm fits
    // it through M + 2 alternating extremes of equal error, evaluated in
    // barycentric form, which stays accurate for the lengths used here.
    class RemezExchange
    {
    public:
        RemezExchange (int halfLength, double passEdge, double stopEdge)
            : order (halfLength)
        {
            // Sixteen grid points per coefficient, shared by band width: halfLength 10, passEdge
            // 0.2 and stopEdge 0.3 give 176 points, 88 per band, each band including its edges. At
            // least two points per band keep the divisions below off zero.
            const int gridSize = 16 * (order + 1);
            const double passWidth = passEdge, stopWidth = 0.5 - stopEdge;
            const int passPoints = std::max (2, (int) std::lround (gridSize * passWidth / (passWidth + stopWidth)));
            const int stopPoints = std::max (2, gridSize - passPoints);

            for (int i = 0; i < passPoints; ++i)
                addGridPoint (passEdge * i / (passPoints - 1), 1.0, 0);

            for (int i = 0; i < stopPoints; ++i)
                addGridPoint (stopEdge + stopWidth * i / (stopPoints - 1), 0.0, 1);

            const int numExtremes = order + 2;

            // M + 2 indices spread evenly from the first grid point to the last, kept in ascending
            // order as the alternation needs.
            for (int k = 0; k < numExtremes; ++k)
                extremes.push_back ((int) ((long long) k * ((int) grid.size() - 1) / (numExtremes - 1)));
        }

        std::vector<double> design()
        {
            // The fit is redone after the loop because moveExtremes() may replace the extremes on
            // the pass that returns false.
            for (int iteration = 0; iteration < 100; ++iteration)
            {
                fitThroughExtremes();

                if (! moveExtremes())
                    break;
            }

            fitThroughExtremes();
            return taps();
        }

    private:
        struct GridPoint
        {
            double frequency, x, desired;
            int band;
        };

        void addGridPoint (double frequency, double desired, int band)
        {
            grid.push_back ({ frequency, std::cos (2.0 * pi * frequency), desired, band });
        }

        // The factor 2 makes every weight share 2^(n-1), which cancels in the ratios that delta
        // and amplitude() take.
        static std::vector<double> barycentricWeights (const std::vector<double>& nodes)
        {
            std::vector<double> weights (nodes.size());

            for (size_t k = 0; k < nodes.size(); ++k)
            {
                double product = 1.0;

                for (size_t i = 0; i < nodes.size(); ++i)
                    if (i != k)
                        product *= 2.0 * (nodes[k] - nodes[i]);

                weights[k] = 1.0 / product;
            }

            return weights;
        }

        // The error level of this set of extremes, and the polynomial's values
        // at the first M + 1 of them, which define it.
        void fitThroughExtremes()
        {
            std::vector<double> nodes;

            for (int index : extremes)
                nodes.push_back (grid[(size_t) index].x);

            const auto allWeights = barycentricWeights (nodes);
            double numerator = 0.0, denominator = 0.0;

            for (size_t k = 0; k < nodes.size(); ++k)
            {
                numerator += allWeights[k] * grid[(size_t) extremes[k]].desired;
                // delta is the error level at which one degree-M polynomial meets all M + 2 points
                // with errors of alternating sign.
                denominator += allWeights[k] * (k % 2 == 0 ? 1.0 : -1.0);
            }

            delta = numerator / denominator;

            // M + 1 nodes fix the polynomial; node k gets desired - delta for even k and desired +
            // delta for odd k, so the error alternates +delta, -delta as delta requires.
            nodes.pop_back();
            fitNodes = nodes;
            fitWeights = barycentricWeights (fitNodes);
            fitValues.resize (fitNodes.size());

            for (size_t k = 0; k < fitNodes.size(); ++k)
                fitValues[k] = grid[(size_t) extremes[k]].desired - (k % 2 == 0 ? delta : -delta);
        }

        double amplitude (double x) const
        {
            double numerator = 0.0, denominator = 0.0;

            for (size_t k = 0; k < fitNodes.size(); ++k)
            {
                const double difference = x - fitNodes[k];

                // A point on a node returns the stored value instead of dividing by zero.
                if (difference == 0.0)
                    return fitValues[k];

                const double term = fitWeights[k] / difference;
                numerator += term * fitValues[k];
                denominator += term;
            }

            return numerator / denominator;
        }

        // Picks the new alternating extremes of the error; false once they
        // have all reached the level of the fit (converged) or cannot be found.
        bool moveExtremes()
        {
            std::vector<double> error (grid.size());

            for (size_t g = 0; g < grid.size(); ++g)
                error[g] = grid[g].desired - amplitude (grid[g].x);

            std::vector<int> found;

            for (int g = 0; g < (int) grid.size(); ++g)
            {
                const double e = error[(size_t) g];
                // Neighbours are taken only within the band, so a band-edge point is compared with
                // one neighbour and with itself.
                const bool hasLeft = g > 0 && grid[(size_t) g - 1].band == grid[(size_t) g].band;
                const bool hasRight = g + 1 < (int) grid.size() && grid[(size_t) g + 1].band == grid[(size_t) g].band;
                const double left = hasLeft ? error[(size_t) g - 1] : e;
                const double right = hasRight ? error[(size_t) g + 1] : e;
                const bool isPeak = e > 0.0 ? (e >= left && e >= right) : (e <= left && e <= right);

                if (isPeak && std::abs (e) >= std::abs (delta) * 0.999)
                    found.push_back (g);
            }

            // Neighbours of one sign keep only the larger.
            std::vector<int> alternating;

            for (int g : found)
            {
                if (! alternating.empty() && (error[(size_t) g] > 0.0) == (error[(size_t) alternating.back()] > 0.0))
                {
                    if (std::abs (error[(size_t) g]) > std::abs (error[(size_t) alternating.back()]))
                        alternating.back() = g;
                }
                else
                {
                    alternating.push_back (g);
                }
            }

            const size_t numExtremes = (size_t) order + 2;

            // Dropping the smaller end keeps the rest alternating.
            while (alternating.size() > numExtremes)
            {
                if (std::abs (error[(size_t) alternating.front()]) < std::abs (error[(size_t) alternating.back()]))
                    alternating.erase (alternating.begin());
                else
                    alternating.pop_back();
            }

            if (alternating.size() < numExtremes)
                return false;

            double largest = 0.0;

            for (int g : alternating)
                largest = std::max (largest, std::abs (error[(size_t) g]));

            const bool changed = alternating != extremes;
            extremes = alternating;
            // Stops once the extremes no longer change or the largest error exceeds |delta| by at
            // most a relative 1e-9.
            return changed && largest - std::abs (delta) > 1.0e-9 * largest;
        }

        // The taps from the response sampled at the length's DFT frequencies.
        std::vector<double> taps() const
        {
            // The response at x = cos (2 pi j / L), j = 0..M, is real and even, so the inverse DFT
            // gives h[n] = (A0 + 2 sum A_j cos (2 pi j n / L)) / L, written to order + n and order
            // - n.
            const int length = 2 * order + 1;
            std::vector<double> samples ((size_t) order + 1);

            for (int j = 0; j <= order; ++j)
                samples[(size_t) j] = amplitude (std::cos (2.0 * pi * j / length));

            std::vector<double> result ((size_t) length);

            for (int n = 0; n <= order; ++n)
            {
                double sum = samples[0];

                for (int j = 1; j <= order; ++j)
                    sum += 2.0 * samples[(size_t) j] * std::cos (2.0 * pi * j * n / length);

                result[(size_t) (order + n)] = result[(size_t) (order - n)] = sum / length;
            }

            return result;
        }

        int order;
        std::vector<GridPoint> grid;
        std::vector<int> extremes;
        double delta = 0.0;
        std::vector<double> fitNodes, fitWeights, fitValues;
    };
}

std::vector<double> ResamplingFilters::equirippleLowpass (int halfLength, double passEdge, double stopEdge)
{
    return RemezExchange (halfLength, passEdge, stopEdge).design();
}

std::vector<double> ResamplingFilters::kaiserLowpass (int halfLength, double cutoff, double beta)
{
    const int length = 2 * halfLength + 1;
    std::vector<double> taps ((size_t) length);
    double sum = 0.0;

    for (int n = 0; n < length; ++n)
    {
        // t runs from -halfLength to halfLength; at t = 0 the sinc takes its limit 2 cutoff.
        const double t = n - halfLength;
        const double sinc = t == 0.0 ? 2.0 * cutoff : std::sin (2.0 * pi * cutoff * t) / (pi * t);
        taps[(size_t) n] = sinc * kaiserWindow (t / halfLength, beta);
        sum += taps[(size_t) n];
    }

    // The taps then add up to one, the gain at DC.
    for (auto& tap : taps)
        tap /= sum;

    return taps;
}

std::vector<double> ResamplingFilters::kaiserHalfband (int halfLength, double beta)
{
    const int length = 2 * halfLength + 1;
    std::vector<double> taps ((size_t) length, 0.0);
    double sum = 0.0;

    // The window reaches zero one tap beyond the ends, which are non-zero taps.
    for (int t = 1; t <= halfLength; t += 2)
    {
        // sin (pi t / 2) is ±1 for odd t; halfLength 3 sets taps 2 and 4 (t = 1) and 0 and 6 (t =
        // 3), and the even taps keep their initial zero.
        const double tap = std::sin (pi * t / 2.0) / (pi * t) * kaiserWindow ((double) t / (halfLength + 1), beta);
        taps[(size_t) (halfLength + t)] = taps[(size_t) (halfLength - t)] = tap;
        sum += 2.0 * tap;
    }

    // Odd taps adding up to one half give unity gain at DC and zero at Nyquist.
    for (auto& tap : taps)
        tap *= 0.5 / sum;

    // Set after the scaling, so the centre is exactly 0.5.
    taps[(size_t) halfLength] = 0.5;
    return taps;
}
