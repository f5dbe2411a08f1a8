// Double-precision second-order sections for the shelf, all-pass, audition and
// tone filters.

#include "engine/StageFilter.h"

#include <cmath>
#include <complex>

namespace
{
// Evaluates the section on the unit circle, with z^-1 = e^(-jω) and ω = 2π·hz/sampleRate; the
// magnitude and phase queries both go through it, so they always see the same point.
std::complex<double> responseAt (const StageCoefficients& c, double hz, double sampleRate) noexcept
{
    const std::complex<double> zInv = std::polar (1.0, -juce::MathConstants<double>::twoPi * hz / sampleRate);
    const std::complex<double> zInv2 = zInv * zInv;
    return (c.b0 + c.b1 * zInv + c.b2 * zInv2) / (1.0 + c.a1 * zInv + c.a2 * zInv2);
}
} // namespace

StageCoefficients StageCoefficients::fromArray (const std::array<double, 6>& c) noexcept
{
    // An a0 of zero would divide every coefficient by zero, so the values are then taken as
    // already normalised.
    const double a0 = c[3] != 0.0 ? c[3] : 1.0;
    // Index 3 holds a0 and is dropped; indices 4 and 5 become a1 and a2.
    return { c[0] / a0, c[1] / a0, c[2] / a0, c[4] / a0, c[5] / a0 };
}

double StageCoefficients::getMagnitudeForFrequency (double hz, double rate) const noexcept
{
    return std::abs (responseAt (*this, hz, rate));
}

double StageCoefficients::getPhaseForFrequency (double hz, double rate) const noexcept
{
    // std::arg gives the phase in radians, wrapped to the range -π to π.
    return std::arg (responseAt (*this, hz, rate));
}

void StageFilter::reset() noexcept
{
    s1[0] = s1[1] = s2[0] = s2[1] = 0.0;
}

bool StageFilter::hasFiniteState() const noexcept
{
    for (const double value : { s1[0], s1[1], s2[0], s2[1] })
        if (! std::isfinite (value))
            return false;
    return true;
}

void StageFilter::process (juce::dsp::AudioBlock<float>& block) noexcept
{
    const int numSamples = (int) block.getNumSamples();
    // The state holds two channels, so any channel beyond the second passes through unchanged.
    for (int ch = 0; ch < std::min ((int) block.getNumChannels(), 2); ++ch)
    {
        auto* data = block.getChannelPointer ((size_t) ch);
        for (int i = 0; i < numSamples; ++i)
            data[i] = (float) processSample (ch, (double) data[i]);
    }
    // Checked once per block rather than per sample: a state that turns non-finite spoils the rest
    // of that block, but the next block starts from zero.
    if (! hasFiniteState())
        reset();
}
