#pragma once

#include "engine/EngineTypes.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cmath>

class VelaProcessor;

// Everything the user can set on one band.
struct BandSettings
{
    static constexpr double kDefaultQ = 4.318;

    float gainDb = 0.0f;
    double q = kDefaultQ;
    int type = Bell;
    float slope = 0.0f;
    int channel = 0; // 0 both channels, 1 mid only, 2 side only
    bool bypassed = false;

    bool operator== (const BandSettings& o) const
    {
        return gainDb == o.gainDb && q == o.q && type == o.type && slope == o.slope && channel == o.channel
            && bypassed == o.bypassed;
    }
    bool operator!= (const BandSettings& o) const { return ! (*this == o); }
};

// A parameter's raw value, or lastValid when the parameter is missing or
// holds NaN or an infinity (a host or a damaged session can hand it one).
// Loads only, so the audio thread may call it.
inline float finiteOr (const std::atomic<float>* value, float lastValid) noexcept
{
    if (value == nullptr)
        return lastValid;
    const float v = value->load (std::memory_order_relaxed);
    return std::isfinite (v) ? v : lastValid;
}

// The raw values of one band's gain, Q, type and slope parameters, looked up by
// name once. Both the processor's per-block push into the audio engine and the
// band model read a band through read(), so a value is taken the same way
// wherever it goes.
struct BandParameterValues
{
    std::atomic<float>*gain = nullptr, *q = nullptr, *type = nullptr, *slope = nullptr;

    static BandParameterValues find (juce::AudioProcessorValueTreeState&, int band);

    // Loads only, so the audio thread may call it. A host or a damaged session
    // can hand a parameter NaN or an infinity: such a value is ignored and
    // lastValid's kept, as for a missing parameter. The type is kept among the
    // known types. Routing and bypass are not parameters and come from
    // lastValid.
    BandSettings read (const BandSettings& lastValid) const noexcept;
};

// The editor's way to change a band, message thread only. Each write goes to
// the band's parameter through the edit history (so it joins the caller's
// open edit and its host gesture), into the display designer at once (so the
// graph and the band views show it before the next tick), and for routing
// and bypass into the state texts, the audio engine and the display designer.
// The display designer follows the parameters through mirrorIntoDisplay with
// one set of rules, whoever changed them (the host, a preset, an undo).
class BandModel
{
public:
    explicit BandModel (VelaProcessor&);

    // The band as its parameters and state texts now stand.
    BandSettings get (int band) const;
    // Gain, Q, type and slope only, without the state texts' routing, for
    // readers that ask every tick. A value that is not finite reads as the
    // display designer's.
    BandSettings readParameters (int band) const;

    void setGain (int band, float gainDb);
    void setQ (int band, double q);
    void setType (int band, int type);
    void setSlope (int band, float slope);
    void setRouting (int band, int channel, bool bypassed);
    void setChannel (int band, int channel);
    void setBypassed (int band, bool bypassed);
    void set (int band, const BandSettings&);
    void reset (int band) { set (band, {}); }
    void resetAll();

    // Brings the display designer's band to its parameters' values; true when
    // anything changed. Changes below kDisplayThreshold are left alone, so a
    // value read back from a parameter's float does not redesign the band
    // every tick.
    bool mirrorIntoDisplay (int band);
    static constexpr double kDisplayThreshold = 0.0005;

private:
    static bool isValidBand (int band) noexcept { return band >= 0 && band < kNumBands; }
    juce::RangedAudioParameter* parameter (const juce::String& id) const;
    // Writes the parameter (snapped to its steps) through the history and
    // returns the value clamped to its range, unsnapped: the display designer
    // shows a drag's exact value, as the mirror's threshold lets it keep.
    double writeParameter (const juce::String& id, double plain);

    VelaProcessor& processor;

    // The editor's tick reads every band's parameters every time.
    std::array<BandParameterValues, kNumBands> raw {};

    JUCE_DECLARE_NON_COPYABLE (BandModel)
};
