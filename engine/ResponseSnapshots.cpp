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

// Bilinear equivalent of one state-variable section with prewarped cutoff g and
// damping k, at z^-1 = zInv.
Complex svfSection (double g, double k, bool highPass, Complex zInv) noexcept
{
    const double D = 1.0 + g * (g + k);
    const double a1 = 2.0 * (g * g - 1.0) / D;
    const double a2 = (1.0 - g * k + g * g) / D;
    const Complex zInv2 = zInv * zInv;
    const Complex numerator = highPass ? (1.0 - 2.0 * zInv + zInv2) / D
                                       : (g * g / D) * (1.0 + 2.0 * zInv + zInv2);
    return numerator / (1.0 + a1 * zInv + a2 * zInv2);
}

double hpeqMagnitude (const HpeqInstance& hpeq, double omega) noexcept
{
    const Complex zInv = std::polar (1.0, -omega);
    double magnitude = 1.0;

    if (hpeq.matched)
    {
        const Complex zInv2 = zInv * zInv;
        for (int i = 0; i < juce::jlimit (0, HpeqInstance::kMaxMatchedBiquads, hpeq.numBiquads); ++i)
        {
            const auto& bq = hpeq.biquads[i];
            magnitude *= std::abs ((bq.b0 + bq.b1 * zInv + bq.b2 * zInv2) / (1.0 + bq.a1 * zInv + bq.a2 * zInv2));
        }
        return magnitude;
    }

    // Every delay of an instance shares the centre the design set, so the first
    // one speaks for all.
    const double c0 = hpeq.first.delay[0].c0;
    const Complex W = zInv * (c0 - zInv) / (1.0 - c0 * zInv);
    const Complex W2 = W * W;

    if (hpeq.odd)
        magnitude *= std::abs ((hpeq.first.b0 + hpeq.first.b1 * W) / (1.0 + hpeq.first.a1 * W));

    for (int i = 0; i < juce::jlimit (0, HpeqInstance::kMaxHpeqSections, hpeq.numSections); ++i)
    {
        const auto& s = hpeq.sections[i];
        magnitude *= std::abs ((s.b0 + s.b1 * W + s.b2 * W2) / (1.0 + s.a1 * W + s.a2 * W2));
    }
    return magnitude;
}

double cutMagnitude (const CutBank& cut, int type, double omega) noexcept
{
    const Complex zInv = std::polar (1.0, -omega);
    const int count = juce::jlimit (0, CutBank::kMaxCutSections, cut.numCutSections);
    const bool blended = cut.blendAmount > 0.001 && cut.blendIndex < count;
    const int plain = count - (blended ? 1 : 0);

    const auto sectionAt = [&] (int i)
    {
        const bool highPass = type == BandPass ? i < count / 2 : cut.isHighPass;
        const auto& c = cut.sections[i].channel[0];
        return svfSection (c.g, c.k, highPass, zInv);
    };

    double magnitude = 1.0;
    for (int i = 0; i < plain; ++i)
        magnitude *= std::abs (sectionAt (i));

    // The blended section mixes its output with its input sample by sample, so
    // the two add as complex responses: a sum of magnitudes would overstate the
    // level near the cutoff, where the section's phase turns by 90 degrees.
    if (blended)
        magnitude *= std::abs ((1.0 - cut.blendAmount) + cut.blendAmount * sectionAt (cut.blendIndex));

    return magnitude * cut.cutOutputGain;
}

//==============================================================================
// The same responses squared, with the unit delays given: a squared magnitude
// needs no square root, and the product of a band's sections one logarithm.
double sectionSquared (double b0, double b1, double b2, double a1, double a2, Complex zInv, Complex zInv2) noexcept
{
    return std::norm (b0 + b1 * zInv + b2 * zInv2) / std::norm (1.0 + a1 * zInv + a2 * zInv2);
}

double hpeqSquaredMagnitude (const HpeqInstance& hpeq, Complex zInv, Complex zInv2) noexcept
{
    double squared = 1.0;
    if (hpeq.matched)
    {
        for (int i = 0; i < juce::jlimit (0, HpeqInstance::kMaxMatchedBiquads, hpeq.numBiquads); ++i)
        {
            const auto& bq = hpeq.biquads[i];
            squared *= sectionSquared (bq.b0, bq.b1, bq.b2, bq.a1, bq.a2, zInv, zInv2);
        }
        return squared;
    }

    const double c0 = hpeq.first.delay[0].c0;
    const Complex W = zInv * (c0 - zInv) / (1.0 - c0 * zInv);
    const Complex W2 = W * W;

    if (hpeq.odd)
        squared *= std::norm (hpeq.first.b0 + hpeq.first.b1 * W) / std::norm (1.0 + hpeq.first.a1 * W);

    for (int i = 0; i < juce::jlimit (0, HpeqInstance::kMaxHpeqSections, hpeq.numSections); ++i)
    {
        const auto& s = hpeq.sections[i];
        squared *= sectionSquared (s.b0, s.b1, s.b2, s.a1, s.a2, W, W2);
    }
    return squared;
}

double cutSquaredMagnitude (const CutBank& cut, int type, Complex zInv) noexcept
{
    const int count = juce::jlimit (0, CutBank::kMaxCutSections, cut.numCutSections);
    const bool blended = cut.blendAmount > 0.001 && cut.blendIndex < count;
    const int plain = count - (blended ? 1 : 0);

    const auto sectionAt = [&] (int i)
    {
        const bool highPass = type == BandPass ? i < count / 2 : cut.isHighPass;
        const auto& c = cut.sections[i].channel[0];
        return svfSection (c.g, c.k, highPass, zInv);
    };

    double squared = 1.0;
    for (int i = 0; i < plain; ++i)
        squared *= std::norm (sectionAt (i));
    if (blended)
        squared *= std::norm ((1.0 - cut.blendAmount) + cut.blendAmount * sectionAt (cut.blendIndex));
    return squared * cut.cutOutputGain * cut.cutOutputGain;
}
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

    const double omega = juce::MathConstants<double>::twoPi * hz / sampleRate;

    if ((type == Bell || type == Notch) && hpeqActive)
    {
        // High bells are drawn as their analogue target, which the matched
        // design on the audio side converges to; the high-order bell they run
        // until then would draw the cramping the matched design removes.
        if (drawsAnalogBell())
            return analogTarget().magnitude (hz);
        return hpeqMagnitude (hpeq, omega);
    }

    if ((type == HighCut || type == LowCut || type == BandPass) && cut.numCutSections > 0)
        return cutMagnitude (cut, type, omega);

    double magnitude = 1.0;
    for (int k = 0; k < juce::jlimit (0, kMaxStages, stageCoefficientCount); ++k)
        magnitude *= stageCoefficients[(size_t) k].getMagnitudeForFrequency (hz, sampleRate);
    return magnitude;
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
    const auto zInv = grid.zInv[(size_t) point];
    const auto zInv2 = grid.zInv2[(size_t) point];

    if ((type == Bell || type == Notch) && hpeqActive)
        return hpeqSquaredMagnitude (hpeq, zInv, zInv2);

    if ((type == HighCut || type == LowCut || type == BandPass) && cut.numCutSections > 0)
        return cutSquaredMagnitude (cut, type, zInv);

    double squared = 1.0;
    for (int k = 0; k < juce::jlimit (0, kMaxStages, stageCoefficientCount); ++k)
    {
        const auto& c = stageCoefficients[(size_t) k];
        squared *= sectionSquared (c.b0, c.b1, c.b2, c.a1, c.a2, zInv, zInv2);
    }
    return squared;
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
            out[p] = (float) (20.0 * std::log10 (std::max (target.magnitude (grid.frequencies[(size_t) p]), DBL_MIN)));
        return;
    }
    for (int p = 0; p < grid.size(); ++p)
        out[p] = (float) getMagnitudeDbAt (grid, p);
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
    s.eqMode = eqMode;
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
