#pragma once

#include "engine/EngineTypes.h"

#include <array>
#include <atomic>

// Every band's settings as the setters left them, taken with one set of ranges
// and rules. The audio engine and the display designer each keep one, so the
// graph shows the values the audio plays.
class BandSettingsStore
{
public:
    BandSettingsStore() noexcept;

    static bool isValidBand (int band) noexcept { return band >= 0 && band < kNumBands; }

    float getBandGain (int band) const noexcept { return bandGainDb[(size_t) band]; }
    double getBandQ (int band) const noexcept { return bandQ[(size_t) band]; }
    int getBandType (int band) const noexcept { return bandType[(size_t) band]; }
    float getBandSlope (int band) const noexcept { return bandSlope[(size_t) band]; }
    int getBandChannel (int band) const noexcept { return bandChannel[(size_t) band].load (std::memory_order_relaxed); }
    bool isBandBypassed (int band) const noexcept { return bandBypass[(size_t) band].load (std::memory_order_relaxed); }

protected:
    // Each takes a finite value for a band in range, clamped to its
    // parameter's range, and says whether it did.
    bool storeGain (int band, float gainDb) noexcept;
    bool storeQ (int band, double q) noexcept;
    // True only when the slope changed.
    bool storeSlope (int band, float slope) noexcept;
    // Takes one of the known types and returns the type it replaces, or -1
    // when it takes nothing. A cut coming from another type starts from its
    // plain Butterworth Q.
    int storeType (int band, int type) noexcept;
    bool storeBypass (int band, bool bypassed) noexcept;
    // The channel it replaces, or -1 when it takes nothing.
    int exchangeChannel (int band, int channel) noexcept;

    std::array<float, kNumBands> bandGainDb {};
    std::array<double, kNumBands> bandQ {};
    std::array<int, kNumBands> bandType {};
    std::array<float, kNumBands> bandSlope {};
    // Written on the message thread (state restore, A/B, band moves), read by the audio thread.
    std::array<std::atomic<bool>, kNumBands> bandBypass {};
    std::array<std::atomic<int>, kNumBands> bandChannel {};
};
