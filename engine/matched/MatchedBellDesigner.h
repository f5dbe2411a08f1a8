#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <complex>
#include <vector>

// Designs a cascade of biquads whose magnitude follows the analogue prototype of
// a high-order bell up to 0.45·fs, for bells close to Nyquist where the bilinear
// design is squeezed. The steps: analogue target magnitude -> minimum-phase
// target (real cepstrum) -> iteratively reweighted equation-error least squares
// for B(z)/A(z) -> roots -> pairing into biquads -> pole-radius and fit checks.
//
// All working memory is allocated by the constructor; design() allocates nothing,
// so one designer can live on a worker thread and be reused for every request.
// A designer instance is not thread-safe (it owns its scratch buffers).
class MatchedBellDesigner
{
public:
    struct Biquad
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0; // a0 = 1
    };

    static constexpr int kMaxBiquads = 6;

    struct Result
    {
        Biquad sections[kMaxBiquads];
        int numBiquads = 0;      // 0, 4 or 6
        bool ok = false;
        const char* reason = ""; // "" or "qr-singular", "unstable-pole", "pairing", "fit-not-better"
    };

    static constexpr int kFftOrder = 12;
    static constexpr int kFftSize = 1 << kFftOrder;     // 4096
    static constexpr int kNumBins = kFftSize / 2 + 1;   // 2049, DC .. Nyquist
    static constexpr int kMaxFitOrder = 12;             // P: 8 for bell orders 1..4, 12 above
    static constexpr int kMaxUnknowns = 2 * kMaxFitOrder + 1;
    static constexpr int kNumPasses = 4;
    static constexpr int kNumFitCheckPoints = 96;  // log-spaced, 40 Hz .. 0.45·fs
    static constexpr int kNumBellCheckPoints = 61; // linear across the bell, see fitsTarget
    static constexpr double kFitCheckBottomHz = 40.0;
    static constexpr double kMaxFitDeviationDb = 0.25;
    static constexpr double kMaxPoleRadius = 0.999;
    static constexpr double kPivotThreshold = 1e-14;
    static constexpr double kMaxReflection = 0.9995;

    MatchedBellDesigner();

    MatchedBellDesigner (const MatchedBellDesigner&) = delete;
    MatchedBellDesigner& operator= (const MatchedBellDesigner&) = delete;

    // Designs the matched cascade for a bell of the given order (1..10), centre
    // frequency, Q and signed gain. Never throws, never allocates.
    Result design (double sampleRate, double frequency, double q, float gainDb, int order);

    // Magnitude of the analogue Butterworth-type bell the design follows, with the
    // analogue Q chosen so that its bandwidth equals the digital design's.
    static double analogMagnitude (double freqHz, double sampleRate, double f0, double q, float gainDb, int order);

    // The same analogue target with what depends only on the bell worked out
    // once, for evaluating it at many frequencies.
    class AnalogTarget
    {
    public:
        AnalogTarget (double sampleRate, double f0, double q, float gainDb, int order);
        double magnitude (double freqHz) const noexcept;
        // The square of magnitude, for drawing: the power is taken by
        // multiplying, so it may differ from the square of magnitude in the
        // last bits, and the designer, which fits to magnitude, never uses it.
        double squaredMagnitude (double freqHz) const noexcept;

    private:
        double distance (double freqHz) const noexcept; // from the centre, in bandwidths
        double ratio (double t) const noexcept { return (G * G + e2 * t) / (1.0 + e2 * t); }
        double G, e2, omega0, analogQ;
        int order;
        bool cut;
    };

    static constexpr int kMaxPolyDegree = 16;

    // Roots of coeffs[0]·z^degree + coeffs[1]·z^(degree-1) + … + coeffs[degree]
    // (degree 1..kMaxPolyDegree; other degrees leave roots untouched). A zero
    // leading coefficient yields non-finite roots.
    static void polyRootsDurandKerner (const double* coeffs, int degree, std::complex<double>* roots);

    // Splits a set of roots into real quadratic factors 1 + c1·z^-1 + c2·z^-2.
    struct QuadExtractor
    {
        static constexpr int kMaxRoots = kMaxPolyDegree;

        // Returns the number of factors written to c1/c2 (each needs n/2 entries),
        // or -1 when a complex root has no conjugate partner, the number of real
        // roots is odd, or n exceeds kMaxRoots. Complex pairs come first in root
        // order, then neighbouring real roots in ascending order.
        static int run (std::complex<double>* roots, int n, double* c1, double* c2);
    };

    // Factors B (b[0..fitOrder]) and A (a[0] = 1, a[1..fitOrder]) into fitOrder/2
    // biquads and writes them into result. On failure sets result.reason to
    // "pairing", result.numBiquads to 0 and returns false.
    static bool pairIntoBiquads (const double* b, const double* a, int fitOrder, Result& result);

    // Largest pole radius of one section (a0 = 1).
    static double poleRadius (const Biquad& section);

    // |cascade(e^(jω))| of the result's numBiquads sections at freqHz (1 when there
    // are no sections).
    static double cascadeMagnitude (const Result& result, double freqHz, double sampleRate);

    // Stability of 1 + a[1]·z^-1 + … + a[order]·z^-order by the step-down
    // recursion: false when any reflection coefficient reaches kMaxReflection
    // in magnitude (or is not finite).
    static bool isStableDenominator (const double* a, int order);

private:
    enum class SolveStatus { solved, singular };

    // Analogue Q whose bandwidth equals the digital bell's (used by analogMagnitude).
    static double analogQFor (double sampleRate, double f0, double q);

    // True when the cascade is within kMaxFitDeviationDb of the analogue target
    // on the log grid from 40 Hz to 0.45·fs and across the bell itself.
    static bool fitsTarget (const Result& result, double sampleRate, double frequency, double q,
                            float gainDb, int order);

    void buildMinimumPhaseTarget (double sampleRate, double frequency, double q, float gainDb, int order);
    SolveStatus solveWeightedLeastSquares (int fitOrder, double* solution);
    void updateWeights (const double* a, int fitOrder);

    juce::dsp::FFT fft { kFftOrder };
    std::vector<juce::dsp::Complex<float>> fftIn, fftOut;  // kFftSize each
    std::vector<double> targetMagnitude;                   // kNumBins
    std::vector<double> logSpectrum;                       // kFftSize (even extension)
    std::vector<std::complex<double>> minPhaseTarget;      // kNumBins
    std::vector<double> weights;                           // kNumBins

    // Upper-triangular system of the least-squares pass and its right-hand side.
    std::array<std::array<double, kMaxUnknowns>, kMaxUnknowns> triangle {};
    std::array<double, kMaxUnknowns> triangleRhs {};
};
