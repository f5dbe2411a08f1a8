// The bell's running filters: the HPEQ on modified delays, the matched biquad
// cascade, and the band that rings a new structure in and crossfades to it.

#include "engine/BellFilter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
bool blewUp (double y) noexcept
{
    // True for ±infinity and for NaN, since any comparison with NaN is false.
    return ! (std::abs (y) <= std::numeric_limits<double>::max());
}
} // namespace

//==============================================================================
void HpeqInstance::reset() noexcept
{
    // Clears every delay and biquad state for both channels, and falls back from a matched cascade
    // to the plain sections.
    for (auto& delay : first.delay)
        delay.clear();
    for (auto& section : sections)
        for (auto& channel : section.delays)
            for (auto& delay : channel)
                delay.clear();
    for (auto& biquad : biquads)
        biquad.s1[0] = biquad.s1[1] = biquad.s2[0] = biquad.s2[1] = 0.0;
    matched = false;
    numBiquads = 0;
}

void HpeqInstance::setCentre (double c0) noexcept
{
    for (auto& delay : first.delay)
        delay.c0 = c0;
    for (auto& section : sections)
        for (auto& channel : section.delays)
            for (auto& delay : channel)
                delay.c0 = c0;
}

double HpeqInstance::processSample (int channel, double x) noexcept
{
    return matched ? processMatched (channel, x) : processSections (channel, x);
}

double HpeqInstance::processMatched (int channel, double x) noexcept
{
    double y = x;
    for (int i = 0; i < numBiquads; ++i)
    {
        auto& bq = biquads[i];
        const double in = y;
        // Transposed direct form II with separate s1/s2 states per channel.
        y = bq.b0 * in + bq.s1[channel];
        bq.s1[channel] = bq.b1 * in - bq.a1 * y + bq.s2[channel];
        bq.s2[channel] = bq.b2 * in - bq.a2 * y;
    }

    // Only the cascade's final output is checked. On a blow-up every biquad state on both channels
    // is zeroed and the input is passed through.
    if (blewUp (y))
    {
        for (auto& bq : biquads)
            bq.s1[0] = bq.s1[1] = bq.s2[0] = bq.s2[1] = 0.0;
        return x;
    }
    return y;
}

double HpeqInstance::processSections (int channel, double x) noexcept
{
    double in = x;

    if (odd)
    {
        auto& delay = first.delay[channel];
        const double delayed = delay.output();
        const double y = first.b0 * in + delayed;
        // On a blow-up both channels' delays are cleared, `in` stays the input, and the sections
        // carry on with it.
        if (blewUp (y))
        {
            first.delay[0].clear();
            first.delay[1].clear();
        }
        else
        {
            delay.advance (delayed, first.b1 * in - first.a1 * y);
            in = (double) (float) y;
        }
    }

    for (int i = 0; i < numSections; ++i)
    {
        auto& section = sections[i];
        auto& d1 = section.delays[channel][0];
        auto& d2 = section.delays[channel][1];
        const double delayed1 = d1.output();
        const double delayed2 = d2.output();
        const double y = section.b0 * in + delayed1;

        if (blewUp (y))
        {
            for (auto& ch : section.delays)
                ch[0].clear(), ch[1].clear();
            // A section that blew up is skipped, and its input passes to the next section
            // unchanged.
            continue;
        }

        d1.advance (delayed1, section.b1 * in - section.a1 * y + delayed2);
        d2.advance (delayed2, section.b2 * in - section.a2 * y);
        in = (double) (float) y;
    }
    return in;
}

bool HpeqInstance::hasStructureOf (const HpeqInstance& other) const noexcept
{
    // A matched instance matches another only by biquad count. A matched and a plain instance
    // never share a structure.
    if (matched || other.matched)
        return matched && other.matched && numBiquads == other.numBiquads;
    return odd == other.odd && numSections == other.numSections;
}

void HpeqInstance::takeCoefficientsFrom (const HpeqInstance& other) noexcept
{
    // The whole of other is copied over, then only d, u1, u2 and the biquad states are restored,
    // so c0 comes from other and the centre frequency moves with the new design.
    const HpeqInstance state = *this;
    *this = other;
    for (int ch = 0; ch < 2; ++ch)
    {
        first.delay[ch].d = state.first.delay[ch].d;
        first.delay[ch].u1 = state.first.delay[ch].u1;
        first.delay[ch].u2 = state.first.delay[ch].u2;
        for (int i = 0; i < kMaxHpeqSections; ++i)
            for (int k = 0; k < 2; ++k)
            {
                auto& delay = sections[i].delays[ch][k];
                const auto& kept = state.sections[i].delays[ch][k];
                delay.d = kept.d;
                delay.u1 = kept.u1;
                delay.u2 = kept.u2;
            }
        for (int i = 0; i < kMaxMatchedBiquads; ++i)
        {
            biquads[i].s1[ch] = state.biquads[i].s1[ch];
            biquads[i].s2[ch] = state.biquads[i].s2[ch];
        }
    }
}

double HpeqInstance::slowestDecaySamples() const noexcept
{
    // A biquad's poles have radius sqrt(a2). The plain sections are low-pass
    // prototypes moved to the band centre, whose envelope decays at half the
    // prototype's rate.
    double radius = 0.0, envelopeFactor = 1.0;
    if (matched)
    {
        for (int i = 0; i < numBiquads; ++i)
            radius = std::max (radius, std::sqrt (std::abs (biquads[i].a2)));
    }
    else
    {
        // Example: a radius of 0.999 gives −2/ln 0.999 ≈ 1999 samples.
        envelopeFactor = 2.0;
        if (odd)
            radius = std::abs (first.a1);
        for (int i = 0; i < numSections; ++i)
            radius = std::max (radius, std::sqrt (std::abs (sections[i].a2)));
    }
    // A zero or NaN radius decays at once. A radius of 1 or more returns the largest double, which
    // startSwitch caps at maxPreroll.
    if (! (radius > 0.0))
        return 0.0;
    if (radius >= 1.0)
        return std::numeric_limits<double>::max();
    return -envelopeFactor / std::log (radius);
}

//==============================================================================
void HpeqBand::clear() noexcept
{
    for (auto& instance : instances)
        instance.reset();
    current = 0;
    prerollRemaining[0] = prerollRemaining[1] = 0;
    fadeRemaining[0] = fadeRemaining[1] = 0;
    adoptPending = false;
    active = false;
}

bool HpeqBand::isSwitching (int numChannels) const noexcept
{
    for (int ch = 0; ch < std::min (numChannels, 2); ++ch)
        if (prerollRemaining[ch] > 0 || fadeRemaining[ch] > 0)
            return true;
    return false;
}

void HpeqBand::adopt (bool fromSilence, int maxPreroll) noexcept
{
    auto& running = instances[current];
    if (fromSilence)
    {
        // From silence there is no crossfade: the running instance takes the design over zeroed
        // state.
        running.reset();
        running.takeCoefficientsFrom (design);
        prerollRemaining[0] = prerollRemaining[1] = fadeRemaining[0] = fadeRemaining[1] = 0;
        adoptPending = false;
        return;
    }

    // While the new instance is still in preroll it is not heard, so it can be replaced without a
    // switch. If the structure differs, startSwitch restarts it and current stays unchanged.
    const bool unheard = prerollRemaining[0] > 0 || prerollRemaining[1] > 0;
    const bool sameStructure = running.hasStructureOf (design);
    // A matched design is not taken in place even with the same structure; it goes through a
    // switch.
    if (unheard || (sameStructure && ! design.matched))
    {
        // Still ringing in unheard, or a plain design of the same order: the
        // new coefficients run on.
        if (sameStructure)
            running.takeCoefficientsFrom (design);
        else
            startSwitch (maxPreroll);
        adoptPending = false;
        return;
    }

    if (fadeRemaining[0] > 0 || fadeRemaining[1] > 0)
    {
        // processBandHpeq retries the design once isSwitching turns false.
        adoptPending = true; // both instances are heard: the next block takes it
        return;
    }

    // The instance that was playing becomes the "other" one, heard during the preroll and the
    // crossfade.
    current = 1 - current;
    startSwitch (maxPreroll);
    adoptPending = false;
}

// Restarts the current instance from silence with the design; the other one is
// heard until the current one has rung in.
void HpeqBand::startSwitch (int maxPreroll) noexcept
{
    auto& next = instances[current];
    next.reset();
    next.takeCoefficientsFrom (design);
    // Example: a slowest decay of 1999 samples rings in for 5997 samples, unless maxPreroll is
    // smaller. A zero preroll goes straight to the crossfade.
    const double ringIn = 3.0 * design.slowestDecaySamples();
    const int preroll = (int) std::min ((double) maxPreroll, std::ceil (ringIn));
    prerollRemaining[0] = prerollRemaining[1] = preroll;
    fadeRemaining[0] = fadeRemaining[1] = preroll > 0 ? 0 : kCrossfadeLength;
}

double HpeqBand::processSample (int channel, double x) noexcept
{
    // The current instance always runs, so during preroll it rings in while its output is
    // discarded.
    const double y = instances[current].processSample (channel, x);
    int& preroll = prerollRemaining[channel];
    if (preroll > 0)
    {
        // Once preroll reaches zero, the crossfade starts with the next sample.
        if (--preroll == 0)
            fadeRemaining[channel] = kCrossfadeLength;
        return instances[1 - current].processSample (channel, x);
    }

    int& remaining = fadeRemaining[channel];
    if (remaining <= 0)
        return y;

    const double other = instances[1 - current].processSample (channel, x);
    // r is the weight of the outgoing instance: 1 on the first faded sample and 1/128 on the last,
    // after which only y is returned.
    const double r = remaining-- / (double) kCrossfadeLength;
    return y * (1.0 - r) + other * r;
}
