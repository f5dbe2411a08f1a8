/*
 * Designs a digital bell as a cascade of biquads whose magnitude follows an analogue bell target.
 * design() samples the analogue magnitude on FFT bins and turns it into a complex minimum-phase
 * target through the real cepstrum. It then fits numerator and denominator polynomials by linear
 * least squares, solved with Givens-rotation QR, and re-weights the rows between passes. The
 * polynomials are factored with Durand–Kerner roots into paired quadratic factors, and the cascade
 * is rejected with a reason string when it is singular, unstable, unpairable or off the target.
 * The FFT buffers, triangle and weights are members reused by every call, so calls on one object
 * must not overlap.
 */
#include "MatchedBellDesigner.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kMaxDigitalBandwidth = 2.9845130209103035; // 0.95·π
constexpr double kFarAwayX = 1.0e12;
// Floor for the log spectrum, so a zero target magnitude gives a large negative log instead of −∞.
constexpr double kMinLogMagnitude = 1.0e-9;
constexpr double kMinDenominatorMagnitude = 1.0e-6;
// Weight used where the fitted denominator is nearly zero, so 1/|A| stays bounded.
constexpr double kMaxWeight = 1.0e6;
constexpr double kDcRowWeight = 3.0;
constexpr int kMaxRootSweeps = 200;
constexpr double kRootTolerance = 1.0e-12;
// Relative test: a root counts as real when |imag| ≤ (|real| + 1)·1e-7, so 0.5 + 1e-8i is taken as
// real.
constexpr double kRealRootTolerance = 1.0e-7;
constexpr double kConjugateTolerance = 1.0e-3;

// Length of (x, y) for a Givens rotation. Squaring is exact enough and far cheaper
// than std::hypot; std::hypot takes over whenever the squares could overflow or
// lose precision to underflow.
inline double rotationLength (double x, double y) noexcept
{
    const double squared = x * x + y * y;
    if (squared > 1.0e-290 && squared < 1.0e290)
        return std::sqrt (squared);
    return std::hypot (x, y);
}

// Rejects a section with any infinite or NaN coefficient, which the pairing treats as a failure.
bool allFinite (const MatchedBellDesigner::Biquad& s) noexcept
{
    return std::isfinite (s.b0) && std::isfinite (s.b1) && std::isfinite (s.b2)
        && std::isfinite (s.a1) && std::isfinite (s.a2);
}
} // namespace

//==============================================================================
MatchedBellDesigner::MatchedBellDesigner()
    : fftIn ((size_t) kFftSize),
      fftOut ((size_t) kFftSize),
      targetMagnitude ((size_t) kNumBins),
      logSpectrum ((size_t) kFftSize),
      minPhaseTarget ((size_t) kNumBins),
      weights ((size_t) kNumBins, 1.0)
{
}

//==============================================================================
double MatchedBellDesigner::analogMagnitude (double freqHz, double sampleRate, double f0, double q,
                                             float gainDb, int order)
{
    return AnalogTarget (sampleRate, f0, q, gainDb, order).magnitude (freqHz);
}

// G is the linear size of |gain|, so a cut and a boost of equal size share one shape and
// magnitude() inverts it for cuts. For example, 6 dB gives G ≈ 1.995.
MatchedBellDesigner::AnalogTarget::AnalogTarget (double sampleRate, double f0, double q, float gainDb, int bellOrder)
    : G (std::pow (10.0, std::abs ((double) gainDb) / 20.0)),
      omega0 (2.0 * kPi * f0),
      analogQ (analogQFor (sampleRate, f0, q)),
      order (bellOrder),
      cut (gainDb < 0.0f)
{
    const double rootG = std::sqrt (G);
    e2 = (G * G - rootG * rootG) / (rootG * rootG - 1.0);

    // (G² − G)/(G − 1) is G itself; at 0 dB (and for gains so small that the
    // difference is rounding noise) the quotient is 0/0 or garbage, so use its limit.
    if (! (std::isfinite (e2) && e2 > 0.0))
        e2 = G;
}

double MatchedBellDesigner::AnalogTarget::distance (double freqHz) const noexcept
{
    // Clamping to 1 Hz keeps ω above zero, so the division stays finite at DC. x is 0 at f0 and
    // grows on both sides of it.
    const double omega = 2.0 * kPi * std::max (freqHz, 1.0);
    const double x = std::abs ((omega * omega - omega0 * omega0) / ((omega0 / analogQ) * omega));
    return std::isfinite (x) ? x : kFarAwayX;
}

// Where t overflows, e²·t dominates numerator and denominator alike: the
// response is back at unity.
double MatchedBellDesigner::AnalogTarget::magnitude (double freqHz) const noexcept
{
    // t = x^(2·order): a higher order raises the distance to a higher power.
    const double t = std::pow (distance (freqHz), 2.0 * order);
    if (! std::isfinite (t))
        return 1.0;

    const double magnitude = std::sqrt (ratio (t));
    return cut ? 1.0 / magnitude : magnitude;
}

double MatchedBellDesigner::AnalogTarget::squaredMagnitude (double freqHz) const noexcept
{
    // Same t as magnitude(), built by repeated multiplication rather than pow. The result stays
    // squared and is inverted for cuts.
    const double x = distance (freqHz), x2 = x * x;
    double t = 1.0;
    for (int i = 0; i < order; ++i)
        t *= x2;
    if (! std::isfinite (t))
        return 1.0;

    const double squared = ratio (t);
    return cut ? 1.0 / squared : squared;
}

// Turns q into a bandwidth in radians per sample, capped at 0.95π, and back into an analogue Q. At
// fs 48000, f0 1000 and q 1, Δω ≈ 0.1309 and the analogue Q stays 1. At f0 20000 and q 0.5, Δω
// would be 5.236, so the cap gives 2π·20000/(2.985·48000) ≈ 0.877. Both q and the result are
// floored at 0.1.
double MatchedBellDesigner::analogQFor (double sampleRate, double f0, double q)
{
    const double omega0 = 2.0 * kPi * f0;
    const double deltaOmega = std::min (2.0 * kPi * (f0 / std::max (q, 0.1)) / sampleRate, kMaxDigitalBandwidth);
    return std::max (omega0 / (deltaOmega * sampleRate), 0.1);
}

//==============================================================================
void MatchedBellDesigner::polyRootsDurandKerner (const double* coeffs, int degree, std::complex<double>* roots)
{
    // Out-of-range degrees return at once and leave roots untouched.
    if (degree < 1 || degree > kMaxPolyDegree)
        return;

    std::complex<double> monic[kMaxPolyDegree + 1];
    // Scales to a monic polynomial, as the Weierstrass correction divides by ∏(z − z_j) with no
    // leading factor.
    const double lead = coeffs[0];
    for (int i = 0; i <= degree; ++i)
        monic[i] = coeffs[i] / lead;

    // Starts on a circle of radius 0.7, rotated by 0.5 rad. No start then lies on the real axis or
    // is the conjugate of another, which would keep conjugate roots from separating.
    for (int i = 0; i < degree; ++i)
        roots[i] = std::polar (0.7, 2.0 * kPi * i / degree + 0.5);

    for (int sweep = 0; sweep < kMaxRootSweeps; ++sweep)
    {
        double largestCorrection = 0.0;

        for (int i = 0; i < degree; ++i)
        {
            const std::complex<double> z = roots[i];

            // Horner evaluation of the monic polynomial at z.
            std::complex<double> value = monic[0];
            for (int k = 1; k <= degree; ++k)
                value = value * z + monic[k];

            std::complex<double> denominator (1.0, 0.0);
            for (int j = 0; j < degree; ++j)
                if (j != i)
                    denominator *= (z - roots[j]);

            // Updates in place, so later roots in the same sweep already see this root's new
            // value.
            const std::complex<double> correction = value / denominator;
            roots[i] = z - correction;
            largestCorrection = std::max (largestCorrection, std::abs (correction));
        }

        // Stops once every root moved less than 1e-12 in one sweep, or after 200 sweeps.
        if (largestCorrection < kRootTolerance)
            break;
    }
}

//==============================================================================
int MatchedBellDesigner::QuadExtractor::run (std::complex<double>* roots, int n, double* c1, double* c2)
{
    // Fills c1/c2 with quadratic factors x² + c1·x + c2 and returns their count, or −1 when the
    // roots cannot be paired.
    if (n < 0 || n > kMaxRoots)
        return -1;

    bool used[kMaxRoots] = {};
    double reals[kMaxRoots];
    int numReals = 0;
    int numFactors = 0;

    for (int i = 0; i < n; ++i)
    {
        if (used[i])
            continue;

        used[i] = true;
        const std::complex<double> z = roots[i];

        if (std::abs (z.imag()) <= (std::abs (z.real()) + 1.0) * kRealRootTolerance)
        {
            reals[numReals++] = z.real();
            continue;
        }

        // Looks among the unused roots for the one nearest to z's conjugate.
        const std::complex<double> mirror = std::conj (z);
        int partner = -1;
        double partnerDistance = std::numeric_limits<double>::infinity();

        for (int j = 0; j < n; ++j)
        {
            if (used[j])
                continue;

            const double d = std::abs (roots[j] - mirror);
            if (d < partnerDistance)
            {
                partnerDistance = d;
                partner = j;
            }
        }

        // The partner must lie within (|z| + 1)·1e-3 of the conjugate; for |z| = 1 that is 2e-3.
        if (partner < 0 || ! (partnerDistance <= (std::abs (z) + 1.0) * kConjugateTolerance))
            return -1;

        used[partner] = true;
        // (x − z)(x − z̄) = x² − 2·Re(z)·x + |z|².
        c1[numFactors] = -2.0 * z.real();
        c2[numFactors] = std::norm (z);
        ++numFactors;
    }

    // Real roots are paired two at a time, so an odd count cannot be factored.
    if (numReals % 2 != 0)
        return -1;

    // Sorting pairs neighbours. The reals −0.9, −0.2, 0.3 and 0.8 give c1 = 1.1, c2 = 0.18 and c1
    // = −1.1, c2 = 0.24. Complex factors come first in c1/c2, real ones after.
    std::sort (reals, reals + numReals);

    for (int i = 0; i < numReals; i += 2)
    {
        c1[numFactors] = -(reals[i] + reals[i + 1]);
        c2[numFactors] = reals[i] * reals[i + 1];
        ++numFactors;
    }

    return numFactors;
}

//==============================================================================
bool MatchedBellDesigner::pairIntoBiquads (const double* b, const double* a, int fitOrder, Result& result)
{
    // On failure every section is cleared, so no partial cascade is left behind.
    const auto fail = [&result]
    {
        for (auto& s : result.sections)
            s = Biquad {};
        result.numBiquads = 0;
        result.reason = "pairing";
        return false;
    };

    // The fit order must be even; each biquad takes one quadratic factor of the numerator and one
    // of the denominator.
    const int numSections = fitOrder / 2;
    if (fitOrder < 2 || fitOrder % 2 != 0 || numSections > kMaxBiquads)
        return fail();

    std::complex<double> zeros[kMaxPolyDegree], poles[kMaxPolyDegree];
    polyRootsDurandKerner (b, fitOrder, zeros);
    polyRootsDurandKerner (a, fitOrder, poles);

    double zc1[kMaxPolyDegree], zc2[kMaxPolyDegree], pc1[kMaxPolyDegree], pc2[kMaxPolyDegree];
    if (QuadExtractor::run (zeros, fitOrder, zc1, zc2) != numSections
        || QuadExtractor::run (poles, fitOrder, pc1, pc2) != numSections)
        return fail();

    // The roots of b and a, read with coeffs[0] as leading, are the zeros and poles in z. b0/a0 is
    // the overall gain, placed in the first section; the other sections have b0 = 1.
    const double g = b[0] / a[0];

    // Numerator factor i goes with denominator factor i in the order QuadExtractor listed them.
    for (int i = 0; i < numSections; ++i)
    {
        const double s = (i == 0 ? g : 1.0);
        Biquad& section = result.sections[i];
        section.b0 = s;
        section.b1 = s * zc1[i];
        section.b2 = s * zc2[i];
        section.a1 = pc1[i];
        section.a2 = pc2[i];

        if (! allFinite (section))
            return fail();
    }

    result.numBiquads = numSections;
    return true;
}

//==============================================================================
double MatchedBellDesigner::poleRadius (const Biquad& s)
{
    // For complex poles the pair's product equals a2, so the radius is √a2. For real poles it is
    // the larger root's magnitude.
    const double discriminant = s.a1 * s.a1 - 4.0 * s.a2;
    if (discriminant < 0.0)
        return std::sqrt (s.a2);

    const double root = std::sqrt (discriminant);
    return std::max (std::abs ((-s.a1 + root) * 0.5), std::abs ((-s.a1 - root) * 0.5));
}

double MatchedBellDesigner::cascadeMagnitude (const Result& result, double freqHz, double sampleRate)
{
    // Multiplies each section's |B(e^−jω)| / |A(e^−jω)|.
    const double omega = 2.0 * kPi * freqHz / sampleRate;
    const std::complex<double> z1 = std::polar (1.0, -omega);
    const std::complex<double> z2 = z1 * z1;

    double magnitude = 1.0;
    for (int i = 0; i < result.numBiquads; ++i)
    {
        const Biquad& s = result.sections[i];
        magnitude *= std::abs (s.b0 + s.b1 * z1 + s.b2 * z2) / std::abs (1.0 + s.a1 * z1 + s.a2 * z2);
    }
    return magnitude;
}

// Step-down recursion on a[1..order]; a[0] is taken as 1 and never read. Stable only if every
// reflection coefficient is below kMaxReflection in size, and `! (<)` rejects NaN too. Order 0
// passes.
bool MatchedBellDesigner::isStableDenominator (const double* a, int order)
{
    if (order < 0 || order > kMaxPolyDegree)
        return false;

    double current[kMaxPolyDegree + 1], next[kMaxPolyDegree + 1];
    for (int i = 1; i <= order; ++i)
        current[i] = a[i];

    for (int m = order; m >= 1; --m)
    {
        const double k = current[m];
        if (! (std::abs (k) < kMaxReflection))
            return false;

        const double scale = 1.0 / (1.0 - k * k);
        for (int i = 1; i < m; ++i)
            next[i] = (current[i] - k * current[m - i]) * scale;
        for (int i = 1; i < m; ++i)
            current[i] = next[i];
    }
    return true;
}

//==============================================================================
void MatchedBellDesigner::buildMinimumPhaseTarget (double sampleRate, double frequency, double q,
                                                   float gainDb, int order)
{
    // Bin k is sampled at k·fs/kFftSize.
    for (int k = 0; k < kNumBins; ++k)
        targetMagnitude[(size_t) k] = analogMagnitude (k * sampleRate / kFftSize, sampleRate, frequency, q, gainDb, order);

    // Real cepstrum of the log magnitude, folded onto positive quefrencies, gives
    // the log of the minimum-phase spectrum with that magnitude.
    // std::max keeps a NaN target NaN, so a non-finite request poisons the whole
    // system and is rejected as singular instead of being fitted to a floor.
    for (int k = 0; k < kNumBins; ++k)
        logSpectrum[(size_t) k] = std::log (std::max (targetMagnitude[(size_t) k], kMinLogMagnitude));
    // Mirrors the log magnitude so the spectrum is real and even, which makes its transform a real
    // cepstrum.
    for (int k = 1; k < kNumBins - 1; ++k)
        logSpectrum[(size_t) (kFftSize - k)] = logSpectrum[(size_t) k];

    for (int n = 0; n < kFftSize; ++n)
        fftIn[(size_t) n] = { (float) logSpectrum[(size_t) n], 0.0f };

    // The flag false is juce::dsp::FFT's forward direction. For an even real sequence it matches
    // the inverse up to the 1/N scale, which is applied by hand below.
    fft.perform (fftIn.data(), fftOut.data(), false);

    const float scale = 1.0f / (float) kFftSize;
    const int half = kFftSize / 2;
    // Keeps c0 and c[N/2], doubles quefrencies 1 .. N/2 − 1 and zeroes the rest. The cepstrum
    // becomes causal, which is what makes the spectrum minimum-phase. The FFT runs in float, so
    // the target carries float precision.
    fftIn[0] = fftOut[0] * scale;
    for (int n = 1; n < half; ++n)
        fftIn[(size_t) n] = fftOut[(size_t) n] * (2.0f * scale);
    fftIn[(size_t) half] = fftOut[(size_t) half] * scale;
    for (int n = half + 1; n < kFftSize; ++n)
        fftIn[(size_t) n] = { 0.0f, 0.0f };

    // The forward FFT of the folded cepstrum is the log of the minimum-phase spectrum; exp yields
    // the complex target.
    fft.perform (fftIn.data(), fftOut.data(), false);

    for (int k = 0; k < kNumBins; ++k)
    {
        const auto& h = fftOut[(size_t) k];
        minPhaseTarget[(size_t) k] = std::exp (std::complex<double> ((double) h.real(), (double) h.imag()));
    }
}

MatchedBellDesigner::SolveStatus MatchedBellDesigner::solveWeightedLeastSquares (int fitOrder, double* solution)
{
    // Unknowns are b0..bN and a1..aN, with a0 fixed at 1: 17 for order 8, 25 for order 12.
    const int numUnknowns = 2 * fitOrder + 1;

    for (int i = 0; i < numUnknowns; ++i)
    {
        std::fill (triangle[(size_t) i].begin(), triangle[(size_t) i].end(), 0.0);
        triangleRhs[(size_t) i] = 0.0;
    }

    // Folds one row into the triangle with Givens rotations.
    const auto rotateIn = [this, numUnknowns] (double* row, double rhs)
    {
        for (int i = 0; i < numUnknowns; ++i)
        {
            const double r = row[i];
            // A zero entry needs no rotation, and skipping it avoids 0/0 when the diagonal is also
            // 0.
            if (r == 0.0)
                continue;

            auto& tri = triangle[(size_t) i];
            const double h = rotationLength (tri[(size_t) i], r);
            const double c = tri[(size_t) i] / h;
            const double s = r / h;

            tri[(size_t) i] = h;
            for (int j = i + 1; j < numUnknowns; ++j)
            {
                const double t = tri[(size_t) j];
                tri[(size_t) j] = c * t + s * row[j];
                row[j] = c * row[j] - s * t;
            }

            const double t = triangleRhs[(size_t) i];
            triangleRhs[(size_t) i] = c * t + s * rhs;
            rhs = c * rhs - s * t;
        }
    };

    double realRow[kMaxUnknowns], imagRow[kMaxUnknowns];
    const int lastBin = kNumBins - 1;

    for (int k = 0; k < kNumBins; ++k)
    {
        const double omega = kPi * k / lastBin;
        // The DC row counts three times, pulling the fit towards the target's level at 0 Hz.
        const double w = weights[(size_t) k] * (k == 0 ? kDcRowWeight : 1.0);
        const std::complex<double> h = minPhaseTarget[(size_t) k];
        const std::complex<double> step = std::polar (1.0, -omega);

        // Σ b_j·e^(−jωj) − H·Σ_(j≥1) a_j·e^(−jωj) = H, scaled by w.
        std::complex<double> power (1.0, 0.0);
        for (int j = 0; j <= fitOrder; ++j)
        {
            realRow[j] = w * power.real();
            imagRow[j] = w * power.imag();

            if (j > 0)
            {
                const std::complex<double> term = -h * power;
                realRow[fitOrder + j] = w * term.real();
                imagRow[fitOrder + j] = w * term.imag();
            }
            power *= step;
        }

        // One complex equation becomes two real rows, its real and imaginary parts.
        rotateIn (realRow, w * h.real());
        rotateIn (imagRow, w * h.imag());
    }

    // Back substitution. A pivot below kPivotThreshold makes the system singular instead of
    // dividing by it.
    for (int i = numUnknowns - 1; i >= 0; --i)
    {
        const auto& tri = triangle[(size_t) i];
        const double pivot = tri[(size_t) i];
        if (! (std::abs (pivot) >= kPivotThreshold)) // a NaN pivot counts as singular too
            return SolveStatus::singular;

        double sum = triangleRhs[(size_t) i];
        for (int j = i + 1; j < numUnknowns; ++j)
            sum -= tri[(size_t) j] * solution[j];
        solution[i] = sum / pivot;
    }

    return SolveStatus::solved;
}

// Weights each bin by 1/|A(e^jω)| from the last pass. The rows are scaled by w, so the squared
// error is divided by |A|², turning the equation error |B − H·A| towards the output error |B/A −
// H|.
void MatchedBellDesigner::updateWeights (const double* a, int fitOrder)
{
    const int lastBin = kNumBins - 1;

    for (int k = 0; k < kNumBins; ++k)
    {
        const std::complex<double> step = std::polar (1.0, -kPi * k / lastBin);
        std::complex<double> power = step;
        std::complex<double> denominator (a[0], 0.0);

        for (int j = 1; j <= fitOrder; ++j)
        {
            denominator += a[j] * power;
            power *= step;
        }

        const double magnitude = std::abs (denominator);
        // Caps the weight where |A| < 1e-6, so a near-zero denominator cannot swamp the system.
        weights[(size_t) k] = magnitude < kMinDenominatorMagnitude ? kMaxWeight : 1.0 / magnitude;
    }
}

//==============================================================================
MatchedBellDesigner::Result MatchedBellDesigner::design (double sampleRate, double frequency, double q,
                                                         float gainDb, int order)
{
    Result result;

    buildMinimumPhaseTarget (sampleRate, frequency, q, gainDb, order);

    // Bells of order 4 or less are fitted with 8 poles (four biquads), higher orders with 12
    // (six).
    const int fitOrder = order <= 4 ? 8 : 12;
    std::fill (weights.begin(), weights.end(), 1.0);

    double b[kMaxFitOrder + 1] = {};
    double a[kMaxFitOrder + 1] = {};

    // The first pass runs unweighted; each later pass reuses the previous pass's denominator for
    // its weights.
    for (int pass = 0; pass < kNumPasses; ++pass)
    {
        double solution[kMaxUnknowns] = {};
        const bool singular = solveWeightedLeastSquares (fitOrder, solution) == SolveStatus::singular;

        double candidate[kMaxFitOrder + 1];
        candidate[0] = 1.0;
        for (int j = 1; j <= fitOrder; ++j)
            candidate[j] = solution[fitOrder + j];

        // Stability is checked only on a solved system; the solution of a singular system is not
        // used.
        const bool unstable = ! singular && ! isStableDenominator (candidate, fitOrder);

        // A failure on the first pass returns with a reason. On later passes, b and a still hold
        // the last good solution.
        if (singular || unstable)
        {
            if (pass == 0)
            {
                result.reason = singular ? "qr-singular" : "unstable-pole";
                return result;
            }
            break; // keep the previous pass's solution
        }

        for (int j = 0; j <= fitOrder; ++j)
        {
            b[j] = solution[j];
            a[j] = candidate[j];
        }

        // The last pass skips the weight update, as nothing would use it.
        if (pass == kNumPasses - 1)
            break;

        updateWeights (a, fitOrder);
    }

    // On failure, pairIntoBiquads has already set the reason and cleared the sections.
    if (! pairIntoBiquads (b, a, fitOrder, result))
        return result;

    for (int i = 0; i < result.numBiquads; ++i)
    {
        // `! (<)` treats a NaN radius as unstable too.
        if (! (poleRadius (result.sections[i]) < kMaxPoleRadius))
        {
            result.reason = "unstable-pole";
            return result;
        }
    }

    if (! fitsTarget (result, sampleRate, frequency, q, gainDb, order))
    {
        result.reason = "fit-not-better";
        return result;
    }

    // ok is set only here, after pairing, pole and fit checks have all passed.
    result.ok = true;
    return result;
}

bool MatchedBellDesigner::fitsTarget (const Result& result, double sampleRate, double frequency, double q,
                                      float gainDb, int order)
{
    // The grid spans kFitCheckBottomHz to 0.45·fs; point i lies at bottom·(top/bottom)^(i/(n −
    // 1)).
    const double bottom = kFitCheckBottomHz;
    const double top = 0.45 * sampleRate;

    const auto deviates = [&] (double f)
    {
        const double target = analogMagnitude (f, sampleRate, frequency, q, gainDb, order);
        // Floored so a zero response gives a large finite deviation rather than log of zero.
        const double actual = std::max (cascadeMagnitude (result, f, sampleRate), 1.0e-12);
        // The deviation is in dB. `! (≤)` counts a NaN as deviating.
        return ! (std::abs (20.0 * std::log10 (target / actual)) <= kMaxFitDeviationDb);
    };

    for (int i = 0; i < kNumFitCheckPoints; ++i)
        if (deviates (bottom * std::pow (top / bottom, i / (double) (kNumFitCheckPoints - 1))))
            return false;

    // The log grid is about 7 % wide per step, wider than a high-Q bell: a fit
    // could miss the bell entirely and still pass. Sample the bell itself too,
    // linearly across three analogue bandwidths around its centre.
    const double bandwidth = frequency / analogQFor (sampleRate, frequency, q);
    for (int i = 0; i < kNumBellCheckPoints; ++i)
    {
        // Points run from f − 1.5·bandwidth to f + 1.5·bandwidth. At 1000 Hz with analogue Q 10,
        // that is 850 .. 1150 Hz; points outside bottom .. top are skipped.
        const double f = frequency + bandwidth * (3.0 * i / (kNumBellCheckPoints - 1) - 1.5);
        if (std::isfinite (f) && f >= bottom && f <= top && deviates (f))
            return false;
    }

    return true;
}
