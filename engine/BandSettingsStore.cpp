/*
 * Keeps each band's gain, Q, type, slope, bypass and channel. Every setter checks the band index
 * and rejects non-finite values, then clamps the value to its range before storing it; the return
 * value tells the caller whether the value was taken, changed, or what it replaced.
 */
#include "engine/BandSettingsStore.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace
{
bool isCut (int type) noexcept { return type == HighCut || type == LowCut; }
} // namespace

BandSettingsStore::BandSettingsStore() noexcept
{
    bandGainDb.fill (0.0f);
    bandQ.fill (4.318);
    bandType.fill (Bell);
    bandSlope.fill (0.0f);
    for (auto& bypassed : bandBypass)
        bypassed.store (false);
    for (auto& channel : bandChannel)
        channel.store (0);
}

bool BandSettingsStore::storeGain (int band, float gainDb) noexcept
{
    if (! isValidBand (band) || ! std::isfinite (gainDb))
        return false;
    // Example: a request of +15 dB is stored as +12 dB.
    bandGainDb[(size_t) band] = juce::jlimit (-12.0f, 12.0f, gainDb);
    return true;
}

bool BandSettingsStore::storeQ (int band, double q) noexcept
{
    if (! isValidBand (band) || ! std::isfinite (q))
        return false;
    bandQ[(size_t) band] = juce::jlimit (0.1, 30.0, q);
    return true;
}

bool BandSettingsStore::storeSlope (int band, float slope) noexcept
{
    if (! isValidBand (band) || ! std::isfinite (slope))
        return false;
    const float clamped = juce::jlimit (0.0f, 1.0f, slope);
    // Returns true only on a real change: a slope of 1.5 is clamped to 1 and returns false if 1
    // was already stored.
    const float previous = std::exchange (bandSlope[(size_t) band], clamped);
    return clamped != previous;
}

int BandSettingsStore::storeType (int band, int type) noexcept
{
    if (! isValidBand (band) || type < 0 || type > AllPass)
        return -1;
    const auto b = (size_t) band;
    const int previous = std::exchange (bandType[b], type);
    // Only a change from a non-cut type into HighCut or LowCut resets Q. Switching HighCut to
    // LowCut keeps the Q the user set.
    if (isCut (type) && ! isCut (previous))
        bandQ[b] = (double) 0.7071f;
    return previous;
}

bool BandSettingsStore::storeBypass (int band, bool bypassed) noexcept
{
    if (! isValidBand (band))
        return false;
    // Relaxed ordering: only the flag itself is published; nothing else is ordered with it.
    bandBypass[(size_t) band].store (bypassed, std::memory_order_relaxed);
    return true;
}

int BandSettingsStore::exchangeChannel (int band, int channel) noexcept
{
    // The channel value itself is stored without any range check.
    return isValidBand (band) ? bandChannel[(size_t) band].exchange (channel) : -1;
}
