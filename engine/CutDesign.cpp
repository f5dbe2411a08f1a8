// Designs of the state-variable cascades: High Cut / Low Cut (Butterworth sections
// with a fractional one for continuous steepness) and Band Pass (high-pass and
// low-pass halves around the band, normalised so the centre passes at the gain).

#include "engine/BandDesigns.h"

#include <cmath>
#include <complex>

namespace
{
// 1/0.7071: the Butterworth damping every cut section and wide band-pass section uses.
constexpr double kButterworthDamping = 1.4142271248762552;
// ln(20/0.7071): Q 0.7071 blends nothing in, Q 20 a whole extra section.
constexpr double kBlendLogRange = 3.342315453925933;
constexpr int kCutSearchSteps = 30;
// Running sections are pinned below this fraction of the sample rate.
constexpr double kHighestSectionCutoff = 0.49;
constexpr int kBandwidthSearchSteps = 24;

constexpr int kBpStagesForSlopeIdx[10] { 1, 1, 2, 2, 3, 4, 5, 6, 7, 8 };
constexpr double kBpStageQ[9] { 0.0, 0.988, 0.668, 0.537, 0.462, 0.411, 0.374, 0.346, 0.323 };

// |H| at angular frequency theta of the bilinear second-order section with
// prewarped cutoff w and damping k, low-pass or high-pass.
double sectionMagnitude (double w, double k, double theta, bool highPass) noexcept
{
    const std::complex<double> z1 = std::polar (1.0, -theta);
    const std::complex<double> z2 = z1 * z1;
    const std::complex<double> numerator = highPass ? 1.0 - 2.0 * z1 + z2 : w * w * (1.0 + 2.0 * z1 + z2);
    const std::complex<double> denominator = (1.0 + w * (w + k)) + 2.0 * (w * w - 1.0) * z1 + (1.0 - k * w + w * w) * z2;
    return std::abs (numerator / denominator);
}

// The sections in the search are evaluated with the cutoff kept below 0.499·fs,
// the same limit as the band frequency itself.
double searchMagnitude (double cutoff, double frequency, double sampleRate, bool highPass, double k = kButterworthDamping) noexcept
{
    const double w = std::tan (juce::MathConstants<double>::pi * std::min (cutoff, 0.499 * sampleRate) / sampleRate);
    return sectionMagnitude (w, k, juce::MathConstants<double>::twoPi * frequency / sampleRate, highPass);
}

// Prewarped cutoff of a running section; cutoffs outside 1 Hz .. 0.49·fs are pinned
// so that a section never degenerates.
double runningSectionW (double cutoff, double sampleRate) noexcept
{
    if (cutoff < 1.0)
        return std::tan (juce::MathConstants<double>::pi / sampleRate);
    if (cutoff > kHighestSectionCutoff * sampleRate)
        return std::tan (kHighestSectionCutoff * juce::MathConstants<double>::pi);
    return std::tan (juce::MathConstants<double>::pi * cutoff / sampleRate);
}

// Damping of a resonant section at prewarped cutoff w whose digital bandwidth is
// its centre over q. The bilinear transform squeezes bandwidths by 2/(1 + w²) while
// it moves the centre to 2·atan(w): left alone, a section near Nyquist would ring
// hundreds of times narrower than asked (Q 10 at 0.49·fs rings like Q 500).
double resonanceDamping (double q, double w) noexcept
{
    const double warp = std::atan (w) * (1.0 + w * w) / w;
    return warp / std::max (q, 0.025);
}

// Nearest integer, ties to the even neighbour, independent of the FPU rounding mode.
int roundHalfToEven (float value) noexcept
{
    const float lower = std::floor (value);
    const float difference = value - lower;
    const int base = (int) lower;
    if (difference > 0.5f)
        return base + 1;
    if (difference < 0.5f)
        return base;
    return (base % 2 == 0) ? base : base + 1;
}

double gainFactor (float gainDb) noexcept
{
    return gainDb > -100.0f ? std::pow (10.0, 0.05 * (double) gainDb) : 0.0;
}
} // namespace

//==============================================================================
CutBankDesign designCutBank (bool lowCut, double frequency, double q, float gainDb, float slope,
                                           double sampleRate)
{
    CutBankDesign bank;
    bank.isHighPass = lowCut;
    bank.isBandPass = false;

    // 7.5·slope + 0.5 sections: one at slope 0, eight at slope 1, with a partial one between.
    const double x = 7.5 * (double) slope + 0.5;
    const int nBase = (int) x;
    const double frac = x - nBase;
    const bool hasFrac = frac > 0.001;
    const int n = juce::jlimit (0, CutBank::kMaxCutSections - 1, nBase + (hasFrac ? 1 : 0));

    if (q > 0.75)
    {
        bank.numCutSections = n + 1;
        bank.blendIndex = n;
        bank.blendAmount = juce::jlimit (0.0, 1.0, std::log (q / 0.7071) / kBlendLogRange);
    }
    else
    {
        bank.numCutSections = n;
        bank.blendAmount = 0.0;
    }
    bank.cutOutputGain = gainFactor (gainDb);

    // The partial section slides from the common cutoff (frac → 1) to three octaves
    // away from the band (frac → 0), where it hardly touches the passband.
    const auto fractionalCutoff = [&] (double c)
    {
        const double far = lowCut ? std::max (c / 8.0, 5.0) : std::min (8.0 * c, 0.478 * sampleRate);
        return c * std::pow (far / c, 1.0 - frac);
    };

    double lo, hi;
    if (lowCut)
    {
        lo = 0.3 * frequency;
        hi = 1.01 * lo;
        if (lo <= 5.0)
        {
            lo = 5.0;
            hi = 5.05;
        }
        hi = std::max (hi, std::min (3.0 * frequency, 0.45 * sampleRate));
    }
    else
    {
        lo = 0.3 * frequency;
        hi = std::min (3.0 * frequency, 0.478 * sampleRate);
    }

    // Geometric bisection for the common cutoff that puts the band frequency at −3 dB.
    // Without a crossing inside the bounds it ends at the bound it was pushed to.
    for (int step = 0; step < kCutSearchSteps; ++step)
    {
        const double c = std::sqrt (lo * hi);
        double m = std::pow (searchMagnitude (c, frequency, sampleRate, lowCut), nBase);
        if (hasFrac)
            m *= searchMagnitude (fractionalCutoff (c), frequency, sampleRate, lowCut);
        const bool ok = m > 1e-12 && 20.0 * std::log10 (m) >= -3.0;

        if (lowCut == ok)
            lo = c;
        else
            hi = c;
    }

    double fc = std::sqrt (lo * hi);
    if (! lowCut)
        fc = std::min (fc, 0.478 * sampleRate);
    const double fcFrac = hasFrac ? fractionalCutoff (fc) : fc;

    for (int i = 0; i < bank.numCutSections; ++i)
    {
        const double cutoff = (hasFrac && i == nBase) ? fcFrac : fc;
        bank.sections[i] = { runningSectionW (cutoff, sampleRate), kButterworthDamping };
    }
    return bank;
}

void VelaEngine::designCut (int band, double frequency, double q, float gainDb)
{
    cutBanks[(size_t) band].setDesign (designCutBank (bandType[(size_t) band] == LowCut, frequency, q, gainDb,
                                                      bandSlope[(size_t) band], sampleRate));
    stageCount[(size_t) band] = 0;
    stageCoefficientCount[(size_t) band] = 0;
}

//==============================================================================
CutBankDesign designBandPassBank (double frequency, double q, float gainDb, float slope, double sampleRate)
{
    CutBankDesign bank;

    const int index = juce::jlimit (0, 9, roundHalfToEven (9.0f * slope));
    const int n = kBpStagesForSlopeIdx[index];

    double stageQ = kBpStageQ[n] * std::max (q, 0.35);
    const bool narrow = stageQ >= 0.65;

    double highPassCorner, lowPassCorner;
    if (narrow)
    {
        // Resonant sections all tuned to the band.
        stageQ = std::min (stageQ, 60.0);
        highPassCorner = lowPassCorner = juce::jlimit (5.0, 0.499 * sampleRate, frequency);
    }
    else
    {
        // Butterworth halves pulled apart until the response half the bandwidth
        // below the band is 3 dB under the centre.
        const double bandwidth = q > 0.2 ? 1.0 / q : 5.0;
        const double halfWidth = q > 0.2 ? 1.0 / (2.0 * q) : 2.5;
        const double reference = std::max (frequency / std::pow (2.0, halfWidth), 5.0);

        const auto relativeDb = [&] (double width)
        {
            const double hpCorner = frequency / std::pow (2.0, width / 2.0);
            const double lpCorner = frequency * std::pow (2.0, width / 2.0);
            const auto cascade = [&] (double at)
            {
                return std::pow (searchMagnitude (hpCorner, at, sampleRate, true), n)
                     * std::pow (searchMagnitude (lpCorner, at, sampleRate, false), n);
            };
            const double ratio = cascade (reference) / std::max (cascade (frequency), 1e-15);
            return 20.0 * std::log10 (std::max (ratio, 1e-15));
        };

        double width = 0.0;
        if (relativeDb (0.0) <= -3.0)
        {
            double lo = 0.0, hi = bandwidth + 3.0;
            for (int step = 0; step < kBandwidthSearchSteps; ++step)
            {
                const double mid = 0.5 * (lo + hi);
                if (relativeDb (mid) < -3.0)
                    lo = mid;
                else
                    hi = mid;
            }
            width = 0.5 * (lo + hi);
        }

        highPassCorner = juce::jlimit (5.0, 0.499 * sampleRate, frequency / std::pow (2.0, width / 2.0));
        lowPassCorner = juce::jlimit (5.0, 0.499 * sampleRate, frequency * std::pow (2.0, width / 2.0));
    }

    bank.isHighPass = false;
    bank.isBandPass = true;
    bank.numCutSections = 2 * n;
    bank.blendAmount = 0.0;

    const auto cornerW = [&] (double corner)
    {
        if (corner < 1.0)
            return std::tan (juce::MathConstants<double>::pi / sampleRate);
        return std::tan (juce::MathConstants<double>::pi * std::min (corner, kHighestSectionCutoff * sampleRate) / sampleRate);
    };
    const double highPassW = cornerW (highPassCorner);
    const double lowPassW = cornerW (lowPassCorner);
    const double k = narrow ? resonanceDamping (stageQ, highPassW) : 1.0 / 0.7071;
    for (int i = 0; i < n; ++i)
    {
        bank.sections[i] = { highPassW, k };
        bank.sections[n + i] = { lowPassW, k };
    }

    // Undo whatever the cascade does at the centre so the band passes exactly its gain there.
    // A band above the highest corner a section can take sits beyond its pinned
    // sections, where the cascade is far down: its level there would become a huge
    // gain over the band, so the cascade is levelled between the pinned corners instead.
    const double highestCorner = kHighestSectionCutoff * sampleRate;
    const double centre = frequency > highestCorner
                            ? std::sqrt (std::min (highPassCorner, highestCorner) * std::min (lowPassCorner, highestCorner))
                            : frequency;
    const double theta = juce::MathConstants<double>::twoPi * centre / sampleRate;
    const double m = std::pow (sectionMagnitude (highPassW, k, theta, true), n)
                   * std::pow (sectionMagnitude (lowPassW, k, theta, false), n);
    bank.cutOutputGain = (m > 1e-10 ? 1.0 / m : 1.0) * gainFactor (gainDb);
    return bank;
}

void VelaEngine::designBandPass (int band, double frequency, double q, float gainDb)
{
    cutBanks[(size_t) band].setDesign (designBandPassBank (frequency, q, gainDb, bandSlope[(size_t) band], sampleRate));
    stageCount[(size_t) band] = 0;
    stageCoefficientCount[(size_t) band] = 0;
}
