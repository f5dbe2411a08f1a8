#include "engine/matched/MatchedBellDesigner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace
{
using Designer = MatchedBellDesigner;
using cd = std::complex<double>;

constexpr double kPi = 3.14159265358979323846;

double dB (double magnitude) { return 20.0 * std::log10 (magnitude); }

// Largest pole radius of a section, from the complex roots of z² + a1·z + a2
// (independent of the designer's own closed form).
double largestPoleRadius (const Designer::Biquad& s)
{
    const cd root = std::sqrt (cd (s.a1 * s.a1 - 4.0 * s.a2, 0.0));
    return std::max (std::abs ((-s.a1 + root) * 0.5), std::abs ((-s.a1 - root) * 0.5));
}

// Coefficients (highest power first) of lead·Π(z − r).
std::vector<double> polyFromRoots (const std::vector<cd>& roots, double lead)
{
    std::vector<cd> p { cd (lead) };
    for (const cd& r : roots)
    {
        std::vector<cd> next (p.size() + 1, cd (0.0));
        for (size_t i = 0; i < p.size(); ++i)
        {
            next[i] += p[i];
            next[i + 1] -= p[i] * r;
        }
        p = next;
    }
    std::vector<double> out;
    for (const cd& c : p)
        out.push_back (c.real());
    return out;
}

// Largest deviation of the cascade from the analogue target, on a log grid
// finer than the designer's and linearly across five bandwidths of the bell.
double largestDeviationDb (const Designer::Result& r, double fs, double f0, double q, float g, int order)
{
    const double top = 0.45 * fs;
    double worst = 0.0;
    const auto check = [&] (double f)
    {
        const double target = Designer::analogMagnitude (f, fs, f0, q, g, order);
        worst = std::max (worst, std::abs (dB (target / Designer::cascadeMagnitude (r, f, fs))));
    };

    for (int i = 0; i < 500; ++i)
        check (40.0 * std::pow (top / 40.0, i / 499.0));

    const double bandwidth = f0 / std::max (q, 0.1); // digital bandwidth; the analogue one is never wider here
    for (int i = 0; i <= 200; ++i)
    {
        const double f = f0 + bandwidth * (5.0 * i / 200.0 - 2.5);
        if (f >= 40.0 && f <= top)
            check (f);
    }
    return worst;
}
// Builds 1 + a1·z^-1 + … from reflection coefficients (step-up recursion).
std::vector<double> fromReflections (const std::vector<double>& k)
{
    std::vector<double> a { 1.0 };
    for (double km : k)
    {
        std::vector<double> next (a.size() + 1, 0.0);
        for (size_t i = 0; i < a.size(); ++i)
            next[i] += a[i];
        for (size_t i = 0; i < a.size(); ++i)
            next[a.size() - i] += km * a[i];
        a = next;
    }
    return a;
}
} // namespace

//==============================================================================
// analogMagnitude: the target every design is measured against.

struct AnalogCase
{
    double fs, f0, q;
    float gainDb;
    int order;
    double analogQ; // expected analogue Q: q itself unless the digital bandwidth is clamped at 0.95·π
};

class MatchedBellAnalogTest : public ::testing::TestWithParam<AnalogCase> {};

TEST_P (MatchedBellAnalogTest, PeakEdgesFarFieldAndCutSymmetry)
{
    const auto c = GetParam();
    const double G = std::pow (10.0, c.gainDb / 20.0);

    EXPECT_NEAR (Designer::analogMagnitude (c.f0, c.fs, c.f0, c.q, c.gainDb, c.order), G, 1e-9 * G);

    // Where x = 1 the response is half the gain in dB, whatever the order.
    const double h = 1.0 / (2.0 * c.analogQ);
    for (double edge : { c.f0 * (std::sqrt (1.0 + h * h) - h), c.f0 * (std::sqrt (1.0 + h * h) + h) })
        EXPECT_NEAR (dB (Designer::analogMagnitude (edge, c.fs, c.f0, c.q, c.gainDb, c.order)), c.gainDb / 2.0, 1e-6)
            << "edge " << edge;

    // Far below the bell it is back at unity (frequencies under 1 Hz count as 1 Hz).
    EXPECT_NEAR (Designer::analogMagnitude (0.0, c.fs, c.f0, c.q, c.gainDb, c.order), 1.0, 1e-3);
    EXPECT_EQ (Designer::analogMagnitude (0.0, c.fs, c.f0, c.q, c.gainDb, c.order),
               Designer::analogMagnitude (1.0, c.fs, c.f0, c.q, c.gainDb, c.order));

    for (double f : { 20.0, c.f0 * 0.9, c.f0 * 1.07, 0.5 * c.fs })
        EXPECT_NEAR (Designer::analogMagnitude (f, c.fs, c.f0, c.q, -c.gainDb, c.order)
                         * Designer::analogMagnitude (f, c.fs, c.f0, c.q, c.gainDb, c.order),
                     1.0, 1e-12)
            << "cut is not the reciprocal of the boost at " << f;
}

INSTANTIATE_TEST_SUITE_P (MatchedBell, MatchedBellAnalogTest,
    ::testing::Values (AnalogCase { 48000.0, 9600.0, 4.318, 12.0f, 1, 4.318 },
                       AnalogCase { 44100.0, 3087.0, 0.7, -6.0f, 4, 0.7 },
                       AnalogCase { 96000.0, 20000.0, 30.0, 3.0f, 10, 30.0 },
                       // 2π·(0.4·fs/0.3)/fs exceeds 0.95·π: the analogue Q follows the clamped bandwidth.
                       AnalogCase { 48000.0, 19200.0, 0.3, 9.0f, 2, 2.0 * 0.4 / 0.95 }));

TEST (MatchedBellAnalogMagnitude, ZeroGainIsFlatUnity)
{
    // (G² − G)/(G − 1) is 0/0 at 0 dB; the target must still be flat, not NaN.
    for (double f : { 20.0, 1000.0, 9600.0, 20000.0 })
        EXPECT_EQ (Designer::analogMagnitude (f, 48000.0, 9600.0, 4.318, 0.0f, 3), 1.0) << f;
}

//==============================================================================
// Root finding and pairing.

TEST (MatchedBellPolyRoots, RecoversKnownRoots)
{
    const std::vector<std::vector<cd>> cases {
        { cd (0.25) },
        { cd (0.5, 0.5), cd (0.5, -0.5) },
        { cd (-0.9), cd (0.3), cd (0.8, 0.1), cd (0.8, -0.1) },
        // Twelve poles hugging the unit circle around one angle, as a narrow high bell has.
        { std::polar (0.995, 1.20), std::polar (0.995, -1.20), std::polar (0.99, 1.25), std::polar (0.99, -1.25),
          std::polar (0.985, 1.30), std::polar (0.985, -1.30), std::polar (0.98, 1.35), std::polar (0.98, -1.35),
          std::polar (0.97, 1.10), std::polar (0.97, -1.10), cd (0.2), cd (-0.6) },
    };

    for (const auto& expected : cases)
    {
        const auto coeffs = polyFromRoots (expected, 2.5);
        const int degree = (int) expected.size();
        std::vector<cd> found ((size_t) degree);
        Designer::polyRootsDurandKerner (coeffs.data(), degree, found.data());

        for (const cd& r : expected)
        {
            double nearest = 1e300;
            for (const cd& f : found)
                nearest = std::min (nearest, std::abs (f - r));
            EXPECT_LT (nearest, 1e-8) << "degree " << degree << " root " << r;
        }
    }
}

struct QuadCase
{
    const char* name;
    std::vector<cd> roots;
    int expectedCount;
    std::vector<double> c1, c2; // expected factors, in output order
};

class MatchedBellQuadExtractorTest : public ::testing::TestWithParam<QuadCase> {};

TEST_P (MatchedBellQuadExtractorTest, PairsRoots)
{
    auto c = GetParam();
    double c1[8] = {}, c2[8] = {};
    const int count = Designer::QuadExtractor::run (c.roots.data(), (int) c.roots.size(), c1, c2);

    ASSERT_EQ (count, c.expectedCount) << c.name;
    for (int i = 0; i < count; ++i)
    {
        EXPECT_NEAR (c1[i], c.c1[(size_t) i], 1e-12) << c.name << " factor " << i;
        EXPECT_NEAR (c2[i], c.c2[(size_t) i], 1e-12) << c.name << " factor " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (MatchedBell, MatchedBellQuadExtractorTest, ::testing::Values (
    QuadCase { "conjugates in root order", { cd (0.3, 0.4), cd (-0.5, 0.1), cd (0.3, -0.4), cd (-0.5, -0.1) },
               2, { -0.6, 1.0 }, { 0.25, 0.26 } },
    QuadCase { "reals sorted, paired with neighbours", { cd (0.9), cd (-0.5), cd (0.1), cd (0.3) },
               2, { 0.4, -1.2 }, { -0.05, 0.27 } },
    QuadCase { "complex pairs before real pairs", { cd (0.7), cd (0.0, 0.5), cd (-0.2), cd (0.0, -0.5) },
               2, { 0.0, -0.5 }, { 0.25, -0.14 } },
    QuadCase { "imaginary part within (|Re| + 1)·1e-7 is real", { cd (0.5, 1.4e-7), cd (-0.5, 0.0) },
               1, { 0.0 }, { -0.25 } },
    QuadCase { "partner within (|z| + 1)·0.001 of the conjugate", { cd (0.6, 0.8), cd (0.6, -0.8015) },
               1, { -1.2 }, { 1.0 } },
    QuadCase { "odd number of real roots", { cd (0.5), cd (0.2, 0.3), cd (0.2, -0.3) }, -1, {}, {} },
    QuadCase { "partner too far from the conjugate", { cd (0.6, 0.8), cd (0.6, -0.803) }, -1, {}, {} },
    QuadCase { "complex root without partner", { cd (0.2, 0.3), cd (0.2, 0.3) }, -1, {}, {} }),
    [] (const auto& paramInfo)
    {
        std::string s = paramInfo.param.name;
        std::replace_if (s.begin(), s.end(), [] (char ch) { return ! std::isalnum ((unsigned char) ch); }, '_');
        return s;
    });

TEST (MatchedBellPairIntoBiquads, FactorsReproduceTheTransferFunction)
{
    const std::vector<cd> zeros { std::polar (0.9, 1.0), std::polar (0.9, -1.0), cd (0.4), cd (-0.7),
                                  std::polar (0.5, 2.0), std::polar (0.5, -2.0), cd (0.1), cd (0.2) };
    const std::vector<cd> poles { std::polar (0.95, 1.1), std::polar (0.95, -1.1), std::polar (0.6, 0.3),
                                  std::polar (0.6, -0.3), cd (0.5), cd (-0.3), cd (0.05), cd (-0.8) };
    const auto b = polyFromRoots (zeros, 1.7);
    const auto a = polyFromRoots (poles, 1.0);

    Designer::Result r;
    ASSERT_TRUE (Designer::pairIntoBiquads (b.data(), a.data(), 8, r));
    EXPECT_EQ (r.numBiquads, 4);
    EXPECT_NEAR (r.sections[0].b0, 1.7, 1e-12);
    for (int i = 1; i < r.numBiquads; ++i)
        EXPECT_EQ (r.sections[i].b0, 1.0);

    for (double w : { 0.0, 0.4, 1.0, 1.1, 2.5, kPi })
    {
        cd num = 0.0, den = 0.0;
        for (int j = 0; j <= 8; ++j)
        {
            num += b[(size_t) j] * std::polar (1.0, -w * j);
            den += a[(size_t) j] * std::polar (1.0, -w * j);
        }
        const double fs = 48000.0;
        EXPECT_NEAR (Designer::cascadeMagnitude (r, w * fs / (2.0 * kPi), fs), std::abs (num / den),
                     1e-9 * std::abs (num / den)) << "ω " << w;
    }
}

//==============================================================================
// Stability criteria.

TEST (MatchedBellStability, StepDownRejectsReflectionsFrom0_9995)
{
    struct Case { std::vector<double> k; bool stable; };
    const std::vector<Case> cases {
        { { 0.5, -0.3, 0.2, 0.9 }, true },
        { { 0.9994, -0.9994, 0.5, 0.1 }, true },
        { { 0.5, -0.3, 0.9995, 0.1 }, false },
        { { 0.1, 0.2, 0.3, -0.9996 }, false },
        { { 0.2, 1.5 }, false },
    };
    for (const auto& c : cases)
    {
        const auto a = fromReflections (c.k);
        EXPECT_EQ (Designer::isStableDenominator (a.data(), (int) c.k.size()), c.stable) << c.k.back();
    }

    const double withNaN[] = { 1.0, std::nan (""), 0.1 };
    EXPECT_FALSE (Designer::isStableDenominator (withNaN, 2));
}

TEST (MatchedBellStability, PoleRadiusOfRealAndComplexPairs)
{
    struct Case { Designer::Biquad s; double radius; };
    const Case cases[] {
        { { 1, 0, 0, -2.0 * 0.9 * std::cos (0.7), 0.81 }, 0.9 },  // complex pair at radius 0.9
        { { 1, 0, 0, -(0.5 - 0.95), 0.5 * -0.95 }, 0.95 },        // real poles 0.5 and −0.95
        { { 1, 0, 0, -2.0 * 0.999, 0.999 * 0.999 }, 0.999 },      // double real pole
    };
    for (const auto& c : cases)
        EXPECT_NEAR (Designer::poleRadius (c.s), c.radius, 1e-9);
}

TEST (MatchedBellCascadeMagnitude, EvaluatesTheSectionsOnTheUnitCircle)
{
    Designer::Result r;
    EXPECT_EQ (Designer::cascadeMagnitude (r, 1000.0, 48000.0), 1.0); // no sections

    r.numBiquads = 2;
    r.sections[0] = { 2.0, 0.0, 0.0, 0.0, 0.0 };
    r.sections[1] = { 1.0, 1.0, 0.0, 0.0, 0.0 }; // 1 + z^-1: 2·cos(ω/2)
    EXPECT_NEAR (Designer::cascadeMagnitude (r, 0.0, 48000.0), 4.0, 1e-12);
    EXPECT_NEAR (Designer::cascadeMagnitude (r, 12000.0, 48000.0), 2.0 * std::sqrt (2.0), 1e-12);

    r.sections[1] = { 1.0, 0.0, 0.0, -0.5, 0.0 }; // 1/(1 − 0.5·z^-1): 2 at DC, 2/3 at Nyquist
    EXPECT_NEAR (Designer::cascadeMagnitude (r, 0.0, 48000.0), 4.0, 1e-12);
    EXPECT_NEAR (Designer::cascadeMagnitude (r, 24000.0, 48000.0), 4.0 / 3.0, 1e-12);
}

//==============================================================================
// Whole designs.

class MatchedBellDesignGrid : public ::testing::TestWithParam<double> {};

TEST_P (MatchedBellDesignGrid, SuccessfulDesignsFollowTheTargetWithStablePoles)
{
    const double fs = GetParam();
    const double fractions[] { 0.07, 0.1, 0.15, 0.22, 0.32, 0.45 };
    const double qs[] { 0.7, 4.318, 30.0 };
    const float gains[] { -12.0f, -4.0f, 4.0f, 12.0f };
    const char* reasons[] { "qr-singular", "unstable-pole", "pairing", "fit-not-better" };
    const int perOrder = 6 * 3 * 4;

    Designer designer;
    std::printf ("\nMatched designs at %.0f Hz: f = {0.07..0.45}·fs x Q {0.7, 4.318, 30} x gain {±4, ±12} dB\n", fs);
    std::printf ("order   ok/%d  qr-singular  unstable-pole  pairing  fit-not-better\n", perOrder);

    for (int order = 1; order <= 10; ++order)
    {
        std::map<std::string, int> failures;
        int ok = 0;

        for (double fraction : fractions)
            for (double q : qs)
                for (float g : gains)
                {
                    const double f0 = fraction * fs;
                    const auto r = designer.design (fs, f0, q, g, order);
                    SCOPED_TRACE (testing::Message() << "f0 " << f0 << " q " << q << " g " << g << " order " << order);

                    if (! r.ok)
                    {
                        ++failures[r.reason];
                        EXPECT_TRUE (std::any_of (std::begin (reasons), std::end (reasons),
                                                  [&] (const char* s) { return std::strcmp (s, r.reason) == 0; }))
                            << "unknown reason '" << r.reason << "'";
                        // The engine's default bells (Q up to 4.318) must always get a matched design.
                        EXPECT_GT (q, 4.318) << "failed with " << r.reason;
                        continue;
                    }

                    ++ok;
                    EXPECT_STREQ (r.reason, "");
                    ASSERT_EQ (r.numBiquads, order <= 4 ? 4 : 6);
                    for (int i = 0; i < r.numBiquads; ++i)
                        EXPECT_LT (largestPoleRadius (r.sections[i]), 0.999) << "section " << i;
                    EXPECT_LE (largestDeviationDb (r, fs, f0, q, g, order), 0.25);
                }

        std::printf ("%5d   %5d  %11d  %13d  %7d  %14d\n", order, ok, failures["qr-singular"],
                     failures["unstable-pole"], failures["pairing"], failures["fit-not-better"]);
    }
}

INSTANTIATE_TEST_SUITE_P (SampleRates, MatchedBellDesignGrid, ::testing::Values (44100.0, 48000.0, 96000.0),
                          [] (const auto& paramInfo) { return std::to_string ((int) paramInfo.param); });

TEST (MatchedBellDesign, EveryFailureReasonIsReachable)
{
    struct Case
    {
        const char* how;
        double fs, f0, q;
        float gainDb;
        int order;
        const char* reason;
        int numBiquads;
    };
    const Case cases[] {
        // Crafted request: an infinite gain makes the target NaN; a NaN system has no usable pivot.
        // No finite bell has been seen to reach it: every bell target gives a well-posed system.
        { "infinite gain", 48000.0, 9600.0, 4.318, std::numeric_limits<float>::infinity(), 3, "qr-singular", 0 },
        // Crafted request: a narrow low cut; the first pass already has a reflection coefficient >= 0.9995.
        { "first-pass unstable", 48000.0, 3360.0, 12.0, -12.0f, 4, "unstable-pole", 0 },
        // Crafted request: the fit succeeds but one pole pair ends at radius >= 0.999.
        { "final pole radius", 48000.0, 4800.0, 30.0, -12.0f, 1, "unstable-pole", 4 },
        // Crafted request: a steep, narrow tenth-order cut the twelve-pole fit cannot follow.
        { "log grid misfit", 48000.0, 4800.0, 12.0, -12.0f, 10, "fit-not-better", 6 },
        // Crafted request: a 323 Hz wide cut that falls between the 7 % steps of the log grid;
        // only the points across the bell see the 2.8 dB miss.
        { "misfit inside a narrow bell", 44100.0, 9702.0, 30.0, -12.0f, 10, "fit-not-better", 6 },
    };

    Designer designer;
    for (const auto& c : cases)
    {
        const auto r = designer.design (c.fs, c.f0, c.q, c.gainDb, c.order);
        EXPECT_FALSE (r.ok) << c.how;
        EXPECT_STREQ (r.reason, c.reason) << c.how;
        EXPECT_EQ (r.numBiquads, c.numBiquads) << c.how;
        if (c.numBiquads > 0 && std::strcmp (c.reason, "unstable-pole") == 0)
        {
            double radius = 0.0;
            for (int i = 0; i < r.numBiquads; ++i)
                radius = std::max (radius, largestPoleRadius (r.sections[i]));
            EXPECT_GE (radius, 0.999) << c.how;
        }
    }

    // Unit-level input: a numerator with a zero leading coefficient has no finite roots.
    double b[9] = { 0.0, 1.0, 0.5, 0.1, 0.0, 0.0, 0.0, 0.0, 0.01 };
    double a[9] = { 1.0, -0.5, 0.1, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0 };
    Designer::Result r;
    r.numBiquads = 4;
    EXPECT_FALSE (Designer::pairIntoBiquads (b, a, 8, r));
    EXPECT_STREQ (r.reason, "pairing");
    EXPECT_EQ (r.numBiquads, 0);
}

TEST (MatchedBellDesign, ReusedDesignerGivesTheSameResultAsAFreshOne)
{
    // The weights are reweighted during a design; a reused designer must start afresh.
    Designer fresh, reused;
    (void) reused.design (44100.0, 3087.0, 30.0, -12.0f, 10);
    (void) reused.design (96000.0, 40000.0, 0.7, 12.0f, 2);

    const auto expected = fresh.design (48000.0, 12000.0, 4.318, 6.0f, 7);
    const auto actual = reused.design (48000.0, 12000.0, 4.318, 6.0f, 7);

    ASSERT_TRUE (expected.ok);
    ASSERT_EQ (actual.numBiquads, expected.numBiquads);
    for (int i = 0; i < expected.numBiquads; ++i)
    {
        EXPECT_EQ (actual.sections[i].b0, expected.sections[i].b0);
        EXPECT_EQ (actual.sections[i].b1, expected.sections[i].b1);
        EXPECT_EQ (actual.sections[i].b2, expected.sections[i].b2);
        EXPECT_EQ (actual.sections[i].a1, expected.sections[i].a1);
        EXPECT_EQ (actual.sections[i].a2, expected.sections[i].a2);
    }
}
