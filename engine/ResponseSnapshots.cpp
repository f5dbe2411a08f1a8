// Band response records published by the display designer for the graph, and
// their evaluation.

#include "engine/ResponseSnapshots.h"
#include "engine/BandDesigns.h"

#include <algorithm>
#include <cmath>
#include <cfloat>
#include <complex>

namespace
{
using Complex = std::complex<double>;

// A section's response kept as numerator over denominator: measuring each and
// dividing the measures needs no complex division, the costliest step of a
// point (the library's checks for infinities run on every one).
struct Fraction
{
    Complex numerator, denominator;
};

// a / b for a b well away from zero, without the library's scaling.
Complex quotient (Complex a, Complex b) noexcept
{
    return a * std::conj (b) / std::norm (b);
}

// Bilinear equivalent of one state-variable section with prewarped cutoff g and
// damping k, at z^-1 = zInv.
Fraction svfSection (double g, double k, bool highPass, Complex zInv, Complex zInv2) noexcept
{
    const double D = 1.0 + g * (g + k);
    const double a1 = 2.0 * (g * g - 1.0) / D;
    const double a2 = (1.0 - g * k + g * g) / D;
    const Complex numerator = highPass ? (1.0 - 2.0 * zInv + zInv2) / D
                                       : (g * g / D) * (1.0 + 2.0 * zInv + zInv2);
    return { numerator, 1.0 + a1 * zInv + a2 * zInv2 };
}

// A band's response at one point, as the product of its sections' values,
// each found by `measure`: std::abs gives the magnitude; std::norm its square,
// which needs no square root, so the grid takes one logarithm per point. The
// magnitude keeps the wider range: a square leaves the doubles sooner.
template <typename Measure>
double sectionMeasure (double b0, double b1, double b2, double a1, double a2, Complex zInv, Complex zInv2, Measure measure) noexcept
{
    return measure (b0 + b1 * zInv + b2 * zInv2) / measure (1.0 + a1 * zInv + a2 * zInv2);
}

template <typename Measure>
double hpeqProduct (const HpeqInstance& hpeq, Complex zInv, Complex zInv2, Measure measure) noexcept
{
    double product = 1.0;
    if (hpeq.matched)
    {
        for (int i = 0; i < juce::jlimit (0, HpeqInstance::kMaxMatchedBiquads, hpeq.numBiquads); ++i)
        {
            const auto& bq = hpeq.biquads[i];
            product *= sectionMeasure (bq.b0, bq.b1, bq.b2, bq.a1, bq.a2, zInv, zInv2, measure);
        }
        return product;
    }

    // Every delay of an instance shares the centre the design set, so the first
    // one speaks for all.
    const double c0 = hpeq.first.delay[0].c0;
    const Complex W = quotient (zInv * (c0 - zInv), 1.0 - c0 * zInv);
    const Complex W2 = W * W;

    if (hpeq.odd)
        product *= measure (hpeq.first.b0 + hpeq.first.b1 * W) / measure (1.0 + hpeq.first.a1 * W);

    for (int i = 0; i < juce::jlimit (0, HpeqInstance::kMaxHpeqSections, hpeq.numSections); ++i)
    {
        const auto& s = hpeq.sections[i];
        product *= sectionMeasure (s.b0, s.b1, s.b2, s.a1, s.a2, W, W2, measure);
    }
    return product;
}

template <typename Measure>
double cutProduct (const CutBank& cut, int type, Complex zInv, Complex zInv2, Measure measure) noexcept
{
    const int count = juce::jlimit (0, CutBank::kMaxCutSections, cut.numCutSections);
    const bool blended = cut.blendAmount > 0.001 && cut.blendIndex < count;
    const int plain = count - (blended ? 1 : 0);

    const auto sectionAt = [&] (int i)
    {
        const bool highPass = type == BandPass ? i < count / 2 : cut.isHighPass;
        const auto& c = cut.sections[i].channel[0];
        return svfSection (c.g, c.k, highPass, zInv, zInv2);
    };

    double product = 1.0;
    for (int i = 0; i < plain; ++i)
    {
        const auto section = sectionAt (i);
        product *= measure (section.numerator) / measure (section.denominator);
    }

    // The blended section mixes its output with its input sample by sample, so
    // the two add as complex responses: a sum of magnitudes would overstate the
    // level near the cutoff, where the section's phase turns by 90 degrees.
    if (blended)
    {
        const auto section = sectionAt (cut.blendIndex);
        const Complex mixed = (1.0 - cut.blendAmount) * section.denominator + cut.blendAmount * section.numerator;
        product *= measure (mixed) / measure (section.denominator);
    }

    return product * measure (Complex (cut.cutOutputGain));
}

// A snapshot's band: its bell sections, its cut bank or its stages.
template <typename Measure>
double bandProduct (const DisplayDesigner::BandResponseSnapshot& band, Complex zInv, Complex zInv2, Measure measure) noexcept
{
    if ((band.type == Bell || band.type == Notch) && band.hpeqActive)
        return hpeqProduct (band.hpeq, zInv, zInv2, measure);

    if ((band.type == HighCut || band.type == LowCut || band.type == BandPass) && band.cut.numCutSections > 0)
        return cutProduct (band.cut, band.type, zInv, zInv2, measure);

    double product = 1.0;
    for (int k = 0; k < juce::jlimit (0, (int) band.stageCoefficients.size(), band.stageCoefficientCount); ++k)
    {
        const auto& c = band.stageCoefficients[(size_t) k];
        product *= sectionMeasure (c.b0, c.b1, c.b2, c.a1, c.a2, zInv, zInv2, measure);
    }
    return product;
}

// The decibels of a squared magnitude for a curve kept in float, so taken in
// float too: a base-2 logarithm, within float rounding of the double one and
// several times cheaper, which a first paint of 121 bands on a grid of
// thousands of points feels. Squares outside the float range go the double way.
template <typename DoubleWay>
float floatDecibels (double squared, DoubleWay doubleWay) noexcept
{
    constexpr float kDbPerOctaveOfPower = 3.0102999566398120f; // 10 log10 (2)
    return squared >= FLT_MIN && squared <= FLT_MAX ? kDbPerOctaveOfPower * std::log2 ((float) squared) : (float) doubleWay();
}

const auto magnitudeOf = [] (Complex c) { return std::abs (c); };
const auto squareOf = [] (Complex c) { return std::norm (c); };
} // namespace

//==============================================================================
DisplayDesigner::ResponseGrid::ResponseGrid (const std::vector<double>& points, double rate)
    : sampleRate (rate), frequencies (points), zInv (points.size()), zInv2 (points.size())
{
    for (size_t p = 0; p < points.size(); ++p)
    {
        // As getMagnitudeAtFrequency computes it, so both see the same delays.
        const double omega = juce::MathConstants<double>::twoPi * points[p] / sampleRate;
        zInv[p] = std::polar (1.0, -omega);
        zInv2[p] = zInv[p] * zInv[p];
    }
}

//==============================================================================
double DisplayDesigner::BandResponseSnapshot::designFrequency() const noexcept
{
    if (frequency < 20.0)
        return 20.0;
    return std::min (frequency, 0.499 * sampleRate);
}

double DisplayDesigner::BandResponseSnapshot::getMagnitudeAtFrequency (double hz) const noexcept
{
    if (flat)
        return 1.0;

    // High bells are drawn as their analogue target, which the matched design
    // on the audio side converges to; the high-order bell they run until then
    // would draw the cramping the matched design removes.
    if (drawsAnalogBell())
        return analogTarget().magnitude (hz);

    const Complex zInv = std::polar (1.0, -juce::MathConstants<double>::twoPi * hz / sampleRate);
    return bandProduct (*this, zInv, zInv * zInv, magnitudeOf);
}

bool DisplayDesigner::BandResponseSnapshot::drawsAnalogBell() const noexcept
{
    return type == Bell && hpeqActive && eqMode != Modern && std::abs (gainDb) > 0.1f
           && designFrequency() >= 0.07 * sampleRate;
}

MatchedBellDesigner::AnalogTarget DisplayDesigner::BandResponseSnapshot::analogTarget() const
{
    return { sampleRate, designFrequency(), q, gainDb, bellOrderForSlope (slope) };
}

double DisplayDesigner::BandResponseSnapshot::squaredMagnitudeAt (const ResponseGrid& grid, int point) const noexcept
{
    return bandProduct (*this, grid.zInv[(size_t) point], grid.zInv2[(size_t) point], squareOf);
}

double DisplayDesigner::BandResponseSnapshot::getMagnitudeDbAt (const ResponseGrid& grid, int point) const noexcept
{
    if (flat)
        return 0.0;
    // The squared form only for delays made at the band's own rate, and only
    // where it neither overflows nor underflows; elsewhere the point is
    // evaluated on its own, as are analogue targets.
    const double squared = grid.sampleRate == sampleRate && ! drawsAnalogBell() ? squaredMagnitudeAt (grid, point) : 0.0;
    if (squared >= DBL_MIN && squared <= DBL_MAX)
        return 10.0 * std::log10 (squared);
    return 20.0 * std::log10 (std::max (getMagnitudeAtFrequency (grid.frequencies[(size_t) point]), DBL_MIN));
}

void DisplayDesigner::BandResponseSnapshot::getMagnitudesDb (const ResponseGrid& grid, float* out) const noexcept
{
    if (! flat && drawsAnalogBell())
    {
        const auto target = analogTarget();
        for (int p = 0; p < grid.size(); ++p)
        {
            const double hz = grid.frequencies[(size_t) p];
            out[p] = floatDecibels (target.squaredMagnitude (hz),
                                    [&target, hz] { return 20.0 * std::log10 (std::max (target.magnitude (hz), DBL_MIN)); });
        }
        return;
    }

    if (flat || grid.sampleRate != sampleRate)
    {
        for (int p = 0; p < grid.size(); ++p)
            out[p] = (float) getMagnitudeDbAt (grid, p);
        return;
    }

    for (int p = 0; p < grid.size(); ++p)
        out[p] = floatDecibels (squaredMagnitudeAt (grid, p), [this, &grid, p] { return getMagnitudeDbAt (grid, p); });
}

//==============================================================================
void DisplayDesigner::publish (int band)
{
    auto& slots = snapshotStore->bands[(size_t) band];

    // The reader counts and the newest index are read and written sequentially
    // consistent: the writer's "newest is now j, is slot i free?" and a reader's
    // "I hold i, is i still the newest?" must not both see the old values, which
    // acquire/release alone would allow.
    const int newest = slots.latest.load();
    int free = -1;
    for (int i = 0; i < 3 && free < 0; ++i)
        if (i != newest && slots.slots[i].readers.load() == 0)
            free = i;
    if (free < 0)
        return; // every other record is held; the band's next publish catches up

    auto& s = slots.slots[free];
    const auto b = (size_t) band;
    const int type = bandType[b];
    const float gain = bandGainDb[b];
    const auto& bell = hpeq[b];

    s.sampleRate = sampleRate;
    s.frequency = VelaEngine::getBandTable()[b].frequency;
    s.q = modeQ (bandQ[b], gain);
    s.gainDb = gain;
    s.slope = bandSlope[b];
    s.type = type;
    s.eqMode = globals.eqMode;
    s.hpeqActive = bell.active;
    s.hpeq = bell.design;
    s.cut = cutBanks[b];
    s.stageCoefficients = stageCoefficients[b];
    s.stageCoefficientCount = stageCoefficientCount[b];

    switch (type)
    {
        case Bell:
        case LowShelf:
        case HighShelf: s.flat = std::abs (gain) < 0.01f; break;
        case Notch: s.flat = ! bell.active; break;
        // An all-pass changes phase only. Its bank may still count the sections
        // of an earlier cut type, which must not make it look shaped.
        case AllPass: s.flat = true; break;
        default: s.flat = cutBanks[b].numCutSections == 0; break;
    }
    s.flat = s.flat || ! isBandAvailable (band);

    s.seq = slots.publishCount.fetch_add (1) + 1;
    slots.latest.store (free);
}

const DisplayDesigner::BandResponseSnapshot* DisplayDesigner::acquireBandResponseSnapshot (int band) const noexcept
{
    if (band < 0 || band >= kNumBands)
        return nullptr;

    auto& slots = snapshotStore->bands[(size_t) band];
    for (;;)
    {
        const int i = slots.latest.load();
        auto& s = slots.slots[i];
        s.readers.fetch_add (1);
        if (slots.latest.load() == i)
            return &s;
        s.readers.fetch_sub (1); // a publish moved on meanwhile; take the newer one
    }
}

void DisplayDesigner::releaseBandResponseSnapshot (const BandResponseSnapshot* snapshot) noexcept
{
    if (snapshot != nullptr)
        snapshot->readers.fetch_sub (1);
}
