// High-order parametric bell: a Butterworth-type HPEQ built from a low-pass
// prototype whose unit delays are frequency-shifted to the band centre.

#include "engine/BandDesigns.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace
{
// Caps the bandwidth so tan(bandwidth/2) below stays finite, at about 12.7.
constexpr double kMaxBellBandwidth = 2.9845130209103035; // 0.95·π
} // namespace

//==============================================================================
HpeqInstance designBellSections (double frequency, double q, float gainDb, int order,
                                               const VelaEngine::DesignContext& context)
{
    HpeqInstance instance;
    // Designs the boost for |gainDb|. A cut is this boost inverted further down.
    const double G = std::pow (10.0, std::abs (gainDb) / 20.0);
    const double GB2 = std::sqrt (G) * std::sqrt (G);
    // GB2 equals G, so e reduces to √G. gainDb 0 would divide by zero here, and designBell only
    // calls this for |gainDb| above 0.1 dB.
    const double e = std::sqrt ((G * G - GB2) / (GB2 - 1.0));

    // Example: 1 kHz at Q 4.318 and 48 kHz gives 2π·1000/4.318/48000 ≈ 0.0303 rad. Modern mode
    // widens this by 1/0.92.
    double bandwidth = juce::MathConstants<double>::twoPi * frequency / std::max (q, 0.1) / context.sampleRate;
    if (context.modern)
        bandwidth /= 0.92;
    bandwidth = std::min (bandwidth, kMaxBellBandwidth);

    // cos(ω0) goes into every modified delay, which moves the low-pass prototype to the centre
    // frequency.
    instance.setCentre (std::cos (juce::MathConstants<double>::twoPi * frequency / context.sampleRate));

    const double N = order;
    const double gN = std::pow (G, 1.0 / N);
    const double beta = std::pow (e, -1.0 / N) * std::tan (bandwidth / 2.0);
    const bool cut = gainDb < 0.0f;

    // Example: order 5 gives the first-order section plus two second-order sections. With at most
    // five sections, the order can be at most 11.
    instance.odd = (order % 2) != 0;
    instance.numSections = order / 2;

    {
        double b0 = (gN * beta + 1.0) / (beta + 1.0);
        double b1 = (gN * beta - 1.0) / (beta + 1.0);
        double a1 = (beta - 1.0) / (beta + 1.0);
        // A cut swaps numerator and denominator and renormalises by the old b0, so its response is
        // the reciprocal of the boost.
        if (cut)
        {
            const double inv = 1.0 / b0;
            std::tie (b0, b1, a1) = std::make_tuple (inv, a1 * inv, b1 * inv);
        }
        instance.first.b0 = b0;
        instance.first.b1 = b1;
        instance.first.a1 = a1;
    }

    for (int i = 1; i <= instance.numSections; ++i)
    {
        // Butterworth pole angle of the i-th prototype pair.
        const double s = std::sin ((2.0 * i - 1.0) * juce::MathConstants<double>::pi / (2.0 * N));
        const double beta2 = beta * beta;
        const double D = beta2 + 2.0 * s * beta + 1.0;
        double b0 = (gN * gN * beta2 + 2.0 * gN * s * beta + 1.0) / D;
        double b1 = 2.0 * (gN * gN * beta2 - 1.0) / D;
        double b2 = (gN * gN * beta2 - 2.0 * gN * s * beta + 1.0) / D;
        double a1 = 2.0 * (beta2 - 1.0) / D;
        double a2 = (beta2 - 2.0 * s * beta + 1.0) / D;
        if (cut)
        {
            const double inv = 1.0 / b0;
            std::tie (b0, b1, b2, a1, a2) = std::make_tuple (inv, a1 * inv, a2 * inv, b1 * inv, b2 * inv);
        }
        auto& section = instance.sections[i - 1];
        section.b0 = b0;
        section.b1 = b1;
        section.b2 = b2;
        section.a1 = a1;
        section.a2 = a2;
    }
    return instance;
}

void VelaEngine::designBell (int band, double frequency, float gainDb)
{
    auto& filter = hpeq[(size_t) band];
    // Zeroing the stage counts leaves the band with no stage filters to run.
    stageCount[(size_t) band] = 0;
    stageCoefficientCount[(size_t) band] = 0;

    const bool wasActive = filter.active;
    // A gain within 0.1 dB turns the bell off. Its state is cleared only if it was on, and any
    // pending matched request is dropped.
    filter.active = std::abs (gainDb) > 0.1f;
    if (! filter.active)
    {
        if (wasActive)
            filter.clear();
        matchedSlots[(size_t) band].requested = false;
        return;
    }

    const int order = bellOrderForSlope (bandSlope[(size_t) band]);
    const double q = applyModeQ (bandQ[(size_t) band], gainDb);

    auto& slot = matchedSlots[(size_t) band];
    // Only a bell ever installs a matched result, and only a band below Nyquist
    // runs; anything else would keep the worker busy for nothing.
    slot.requested = bandType[(size_t) band] == Bell && globals.eqMode != Modern && frequency >= 0.07 * sampleRate
                     && isBandAvailable (band);
    if (slot.requested)
    {
        slot.request = { sampleRate, frequency, q, gainDb, order };
        // The sequence number rises with every request, so each one is distinct from the one
        // before.
        slot.requestSeq.fetch_add (1);
        matchedWork.post();
    }

    // The plain design is always rebuilt, even when a matched result keeps playing.
    filter.regular = designBellSections (frequency, q, gainDb, order, designContext());

    // A running matched realisation stays until its successor arrives.
    if (wasActive && slot.requested && filter.design.matched)
        return;
    filter.design = filter.regular;
    // A band that was off, or audio that is not running, takes the design at once over zeroed
    // state.
    filter.adopt (! wasActive || ! runningAudio, maxPrerollSamples()); // nothing heard yet: no switch
}
