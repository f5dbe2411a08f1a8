#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cstdint>
#include <cstring>

// Whether samples hold no NaN or infinity, read from the exponent bits: an
// integer reduction without early exit, which the compiler vectorises, so the
// audio thread can afford the check on every block.
inline bool allFinite (const float* data, size_t numSamples) noexcept
{
    std::uint32_t nonFinite = 0;
    for (size_t i = 0; i < numSamples; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, data + i, sizeof (bits));
        nonFinite |= (std::uint32_t) ((bits & 0x7f800000u) == 0x7f800000u);
    }
    return nonFinite == 0;
}

inline bool allFinite (const juce::dsp::AudioBlock<float>& block) noexcept
{
    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
        if (! allFinite (block.getChannelPointer (ch), block.getNumSamples()))
            return false;
    return true;
}
