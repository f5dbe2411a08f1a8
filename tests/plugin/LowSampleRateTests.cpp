// Bands at every sample rate from 8 to 384 kHz: a band at or above Nyquist
// leaves the signal alone, the bands just below it stay stable, and whatever
// the settings the output is no hotter than the same bands at 48 kHz (plus
// headroom) and dies away once the input stops.

#include "TestHelpers.h"
#include "engine/ResponseSnapshots.h"

#include <map>

using namespace testing_helpers;

namespace
{
constexpr double kRates[] { 8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 };
constexpr double kReferenceRate = 48000.0;
constexpr float kNoiseAmplitude = 0.1f; // −20 dBFS
constexpr double kNoiseSeconds = 0.5, kTailSeconds = 0.5, kTailWindowSeconds = 0.25;

// The floor turns a zero sample into -600 dB rather than minus infinity, and -600 is also the
// starting value in run's Levels.
double dbfs (double x) { return 20.0 * std::log10 (std::max (x, 1e-30)); }

int highestBandBelowNyquist (double sampleRate)
{
    int band = 0;
    // Band 0 is always returned, even when band 1 is already at or above Nyquist; otherwise the
    // loop stops at the last band whose successor reaches half the rate.
    while (band + 1 < kNumBands && bandFrequency (band + 1) < 0.5 * sampleRate)
        ++band;
    return band;
}

enum class Bands
{
    top25, // the top 25 bands
    edge,  // the last band below the rate's Nyquist, the first above and the top band
    last   // the last band below the rate's Nyquist alone
};

std::vector<int> bandsFor (Bands which, double sampleRate)
{
    std::vector<int> bands;
    if (which == Bands::top25)
    {
        for (int band = kNumBands - 25; band < kNumBands; ++band)
            bands.push_back (band);
        return bands;
    }
    const int edge = highestBandBelowNyquist (sampleRate);
    bands.push_back (edge);
    // The top band is added only if it differs from the last one pushed, and edge + 1 only if it
    // exists. If the edge band is the top band the list is that band alone; if edge + 1 is the top
    // band, it is listed once.
    if (which == Bands::edge)
        for (const int band : { edge + 1, kNumBands - 1 })
            if (band < kNumBands && band != bands.back())
                bands.push_back (band);
    return bands;
}

struct Scenario
{
    const char* name;
    int type;
    float gain;
    double q;
    float slope;
    Bands bands;
};

struct Levels
{
    double peakDb;  // loudest output sample
    double tailDb;  // loudest sample from kTailSeconds after the input stopped
    bool finite;
};

Levels run (const Scenario& s, const std::vector<int>& bands, double sampleRate)
{
    // A new engine for each run, so no filter state or earlier design carries over between rates
    // or scenarios.
    auto engine = std::make_unique<VelaEngine> ();
    engine->prepare ({ sampleRate, 512, 2 });
    for (const int band : bands)
    {
        engine->setBandFilterType (band, s.type);
        engine->setBandSlope (band, s.slope);
        engine->setBandQ (band, s.q);
        engine->setBandGain (band, s.gain);
    }
    engine->waitForMatchedDesigns (5000);

    const int noiseLength = (int) (kNoiseSeconds * sampleRate);
    // At 8 kHz: 4000 samples of noise, 4000 of silence before the tail window starts at sample
    // 8000, and 2000 more, so length is 10000.
    const int tailStart = noiseLength + (int) (kTailSeconds * sampleRate);
    const int length = tailStart + (int) (kTailWindowSeconds * sampleRate);
    auto buffer = noise (2, length, 7);
    // Scales the helper's noise by 0.1 / 0.25 = 0.4.
    buffer.applyGain (kNoiseAmplitude / 0.25f);
    // Silences everything after the noise, so the tail window only measures what the filters still
    // ring out.
    buffer.clear (noiseLength, length - noiseLength);

    juce::dsp::AudioBlock<float> block (buffer);
    for (int start = 0; start < length; start += 512)
    {
        // The last sub-block is shorter than 512 when length is not a multiple of it, for example
        // 10000 = 19 × 512 + 272 at 8 kHz.
        auto sub = block.getSubBlock ((size_t) start, (size_t) std::min (512, length - start));
        engine->process (sub);
    }

    Levels levels { -600.0, -600.0, true };
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
        {
            const double x = std::abs ((double) buffer.getSample (ch, i));
            levels.finite = levels.finite && std::isfinite (x);
            levels.peakDb = std::max (levels.peakDb, dbfs (x));
            if (i >= tailStart)
                levels.tailDb = std::max (levels.tailDb, dbfs (x));
        }
    return levels;
}

// Band passes in series would cancel each other's bands, so each runs alone.
const Scenario kScenarios[] {
    { "bells +12 dB", Bell, 12.0f, 4.318, 0.0f, Bands::top25 },
    { "bells +12 dB at Q 30, order 10", Bell, 12.0f, 30.0, 1.0f, Bands::top25 },
    { "bells +12 dB at Q 0.1", Bell, 12.0f, 0.1, 0.0f, Bands::top25 },
    { "bells +12 dB at Q 30, order 10, at the edge", Bell, 12.0f, 30.0, 1.0f, Bands::edge },
    { "high shelves +12 dB at Q 30, eight stages", HighShelf, 12.0f, 30.0, 1.0f, Bands::edge },
    { "low shelves +12 dB at Q 30, eight stages", LowShelf, 12.0f, 30.0, 1.0f, Bands::edge },
    { "high cuts at Q 30, steepest, +12 dB trim", HighCut, 12.0f, 30.0, 1.0f, Bands::edge },
    { "low cuts at Q 30, steepest, +12 dB trim", LowCut, 12.0f, 30.0, 1.0f, Bands::edge },
    { "notches at Q 30", Notch, 0.0f, 30.0, 1.0f, Bands::edge },
    { "narrow band pass at Q 30, eight stages, +12 dB", BandPass, 12.0f, 30.0, 1.0f, Bands::last },
    { "narrowest band pass at Q 30, one stage, +12 dB", BandPass, 12.0f, 30.0, 0.0f, Bands::last },
    { "wide band pass at Q 0.1, +12 dB", BandPass, 12.0f, 0.1, 1.0f, Bands::last },
};
} // namespace

//==============================================================================
TEST (LowSampleRate, EveryRateStaysNearTheReferenceLevelAndFallsSilent)
{
    for (const auto& s : kScenarios)
    {
        // Keyed by the band set, so each distinct set is run once at 48 kHz and shared by every
        // rate that uses it. top25 gives the same set at every rate.
        std::map<std::vector<int>, Levels> references;
        for (const double rate : kRates)
        {
            const auto bands = bandsFor (s.bands, rate);
            const auto levels = run (s, bands, rate);
            if (references.count (bands) == 0)
                references[bands] = run (s, bands, kReferenceRate);
            const auto& reference = references[bands];
            const auto where = ::testing::Message() << s.name << " at " << rate << " Hz (bands " << bands.front() << ".."
                                                    << bands.back() << "): peak " << levels.peakDb << " dBFS, at 48 kHz "
                                                    << reference.peakDb << " dBFS, tail " << levels.tailDb << " dBFS";
            // The measured levels, for reports: --gtest_output=xml lists them.
            const auto key = juce::String (s.name) + " at " + juce::String (rate) + " Hz";
            ::testing::Test::RecordProperty ((key + ": peak dBFS").toStdString(), juce::String (levels.peakDb, 1).toStdString());
            ::testing::Test::RecordProperty ((key + ": 48 kHz peak dBFS").toStdString(), juce::String (reference.peakDb, 1).toStdString());
            ::testing::Test::RecordProperty ((key + ": tail dBFS").toStdString(), juce::String (levels.tailDb, 1).toStdString());
            EXPECT_TRUE (levels.finite) << where;
            // 12 dB of headroom over the same bands run at 48 kHz; the tail must also be below
            // -100 dBFS.
            EXPECT_LE (levels.peakDb, reference.peakDb + 12.0) << where;
            EXPECT_LT (levels.tailDb, -100.0) << where;
        }
    }
}

TEST (LowSampleRate, BandsAtOrAboveNyquistLeaveTheSignalAndTheGraphAlone)
{
    for (const double rate : { 8000.0, 22050.0, 32000.0 })
    {
        auto owner = std::make_unique<VelaEngine> (false);
        auto& engine = *owner;
        engine.prepare ({ rate, 512, 2 });
        DisplayDesigner display;
        display.prepare (rate);
        const int edge = highestBandBelowNyquist (rate);
        for (int band = edge + 1; band < kNumBands; ++band)
        {
            engine.setBandGain (band, 12.0f);
            engine.setBandQ (band, 30.0);
            display.setBandGain (band, 12.0f);
            display.setBandQ (band, 30.0);
        }

        for (int band = 0; band < kNumBands; ++band)
        {
            // A band is available only up to the last band below Nyquist, and the engine and the
            // display must agree on this.
            const bool expected = band <= edge;
            EXPECT_EQ (engine.isBandAvailable (band), expected) << rate << " band " << band;
            EXPECT_EQ (display.isBandAvailable (band), expected) << rate << " band " << band;
            if (! expected)
            {
                const DisplayDesigner::ScopedSnapshot snapshot (display, band);
                // A missing snapshot stops this rate's checks here, before it would be
                // dereferenced.
                ASSERT_TRUE (snapshot);
                EXPECT_TRUE (snapshot->flat) << rate << " band " << band;
            }
        }

        // Unity through the engine: the unavailable bands are not in the path.
        auto signal = noise (2, 4096, 3);
        const auto original = signal;
        juce::dsp::AudioBlock<float> block (signal);
        engine.process (block);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < signal.getNumSamples(); ++i)
                ASSERT_EQ (signal.getSample (ch, i), original.getSample (ch, i)) << rate << " ch " << ch << " sample " << i;
    }
}
