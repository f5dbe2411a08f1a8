#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

// One second-order section normalised to a0 = 1, designed in double.
struct StageCoefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;

    // From JUCE's {b0, b1, b2, a0, a1, a2} layout.
    static StageCoefficients fromArray (const std::array<double, 6>& c) noexcept;
    double getMagnitudeForFrequency (double hz, double rate) const noexcept;
    double getPhaseForFrequency (double hz, double rate) const noexcept;
};

// A second-order section for up to two channels, run in double precision
// (transposed direct form II). Float state would make a shelf near DC at a
// high sample rate depend on the signal level. New coefficients are copied
// in place, so a redesign keeps the state and allocates nothing.
struct StageFilter
{
    StageCoefficients coefficients;
    double s1[2] {}, s2[2] {};

    void reset() noexcept;
    bool hasFiniteState() const noexcept;

    double processSample (int channel, double x) noexcept
    {
        const double y = coefficients.b0 * x + s1[channel];
        s1[channel] = coefficients.b1 * x - coefficients.a1 * y + s2[channel];
        s2[channel] = coefficients.b2 * x - coefficients.a2 * y;
        return y;
    }

    // Filters the first two channels of the block in place; a state made
    // non-finite by the block is cleared so the next block starts clean.
    void process (juce::dsp::AudioBlock<float>& block) noexcept;
};
