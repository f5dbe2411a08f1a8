// Shelves stay shelves: plain at the default Q, a bounded resonant bump above
// it, a softer knee below it, checked against the transfer function of the
// stages the engine designed and against the audio it processes.

#include "EngineTestAccess.h"
#include "TestHelpers.h"
#include "engine/ResponseSnapshots.h"

using namespace testing_helpers;

namespace
{
constexpr double kSampleRate = 48000.0;
constexpr double kDefaultQ = 4.318;
constexpr double kResonanceLimitDb = 6.0;

std::unique_ptr<VelaEngine> shelfEngine (int mode, float dip = 0.5f)
{
    auto engine = std::make_unique<VelaEngine> (false);
    engine->applyGlobalSettings (mode, British, 0.5f, dip);
    engine->prepare ({ kSampleRate, 512, 2 });
    return engine;
}


double designedDb (const VelaEngine& engine, int band, double hz)
{
    double m = 1.0;
    for (int k = 0; k < VelaEngineTestAccess::stageCoefficientCount (engine, band); ++k)
        m *= VelaEngineTestAccess::stageCoefficients (engine, band, k).getMagnitudeForFrequency (hz, engine.getSampleRate());
    return 20.0 * std::log10 (std::max (m, 1e-300));
}

// Lowest and highest level of the designed response on a dense log grid from
// 10 Hz to just below Nyquist.
juce::Range<double> designedExtremes (const VelaEngine& engine, int band)
{
    const double top = 0.4999 * engine.getSampleRate();
    constexpr int points = 600;
    juce::Range<double> range;
    for (int i = 0; i < points; ++i)
    {
        const double hz = 10.0 * std::pow (top / 10.0, i / (double) (points - 1));
        const double level = designedDb (engine, band, hz);
        range = i == 0 ? juce::Range<double> (level, level) : range.getUnionWith (level);
    }
    return range;
}

// How far a shelf's response at hz is from the ideal step: the gain on the
// shelf's side of the corner, 0 dB on the other.
double distanceFromStep (const VelaEngine& engine, int band, int type, float gainDb, double hz)
{
    const bool onGainSide = (type == LowShelf) == (hz < bandFrequency (band));
    return std::abs ((onGainSide ? gainDb : 0.0) - designedDb (engine, band, hz));
}
} // namespace

//==============================================================================
TEST (ShelfDesign, StaysWithinItsResonanceLimitsForEveryGainQSlopeAndMode)
{
    struct Mode { int mode; float dip; };
    const Mode modes[] { { Normal, 0.5f }, { Modern, 1.0f }, { Modern, 0.0f }, { Punchy, 0.5f }, { MasterTube, 0.5f }, { Console, 0.5f } };
    const float gains[] { -12.0f, -6.0f, -1.0f, 0.5f, 3.0f, 12.0f };
    const double qs[] { 0.1, 0.7071, 2.0, kDefaultQ, 8.0, 20.0, 30.0 };

    for (const auto& m : modes)
    {
        auto engine = shelfEngine (m.mode, m.dip);
        for (const int type : { LowShelf, HighShelf })
            for (const int band : { 24, 77, 112 }) // 98 Hz, 1.76 kHz, 12.5 kHz
                for (const float gain : gains)
                    for (const double q : qs)
                        for (int slopeStep = 0; slopeStep <= 9; ++slopeStep) // every stage count, 1..8
                        {
                            shapeBand (*engine, band, type, gain, q, (float) slopeStep / 9.0f);
                            const auto extremes = designedExtremes (*engine, band);
                            const auto where = ::testing::Message() << "mode " << m.mode << " dip " << m.dip << " type " << type
                                                                    << " band " << band << " gain " << gain << " q " << q
                                                                    << " slope " << slopeStep << "/9";

                            EXPECT_LE (extremes.getEnd(), std::max (gain, 0.0f) + kResonanceLimitDb + 1e-6) << where;
                            EXPECT_GE (extremes.getStart(), std::min (gain, 0.0f) - kResonanceLimitDb - 1e-6) << where;

                            // At the default Q, a plain Normal-mode shelf never leaves 0 dB .. gain.
                            if (q == kDefaultQ && m.mode == Normal)
                            {
                                EXPECT_LE (extremes.getEnd(), std::max (gain, 0.0f) + 0.1) << where;
                                EXPECT_GE (extremes.getStart(), std::min (gain, 0.0f) - 0.1) << where;
                            }
                        }
    }
}

TEST (ShelfDesign, QSoftensTheKneeBelowTheDefaultAndRaisesABumpAboveIt)
{
    auto engine = shelfEngine (Normal);
    const int band = 53; // 440 Hz
    const double corner = bandFrequency (band);

    for (const int type : { LowShelf, HighShelf })
        for (const float gain : { -9.0f, 6.0f })
            for (const float slope : { 0.0f, 1.0f })
            {
                const auto where = ::testing::Message() << "type " << type << " gain " << gain << " slope " << slope;

                // Lower Q: an octave either side of the corner the response lies
                // further from the ideal step each time, and never overshoots.
                double previousBelow = -1.0, previousAbove = -1.0;
                for (const double q : { kDefaultQ, 3.0, 2.0, 1.0, 0.5, 0.2, 0.1 })
                {
                    shapeBand (*engine, band, type, gain, q, slope);
                    const double below = distanceFromStep (*engine, band, type, gain, corner / 2.0);
                    const double above = distanceFromStep (*engine, band, type, gain, corner * 2.0);
                    EXPECT_GT (below, previousBelow + 1e-3) << where << " q " << q;
                    EXPECT_GT (above, previousAbove + 1e-3) << where << " q " << q;
                    previousBelow = below;
                    previousAbove = above;

                    const auto extremes = designedExtremes (*engine, band);
                    EXPECT_LE (extremes.getEnd(), std::max (gain, 0.0f) + 1e-6) << where << " q " << q;
                    EXPECT_GE (extremes.getStart(), std::min (gain, 0.0f) - 1e-6) << where << " q " << q;
                }

                // Higher Q: a bump beyond the gain that grows with Q.
                double previousBump = 0.0;
                for (const double q : { 6.0, 10.0, 20.0, 30.0 })
                {
                    shapeBand (*engine, band, type, gain, q, slope);
                    const auto extremes = designedExtremes (*engine, band);
                    const double bump = gain > 0.0f ? extremes.getEnd() - gain : gain - extremes.getStart();
                    EXPECT_GT (bump, previousBump + 0.01) << where << " q " << q;
                    previousBump = bump;
                }
            }
}

TEST (ShelfDesign, ProcessedAudioAndGraphFollowTheDesign)
{
    struct Case { int type; int band; float gain; float q; float slope; };
    const Case cases[] {
        { LowShelf, 41, 12.0f, 4.318f, 0.0f },  // the plain default shelf
        { HighShelf, 110, 1.2f, 4.318f, 0.0f }, // a gentle air shelf
        { LowShelf, 30, -9.0f, 20.0f, 1.0f },   // resonant (the highest Q a host can set), eight stages
        { HighShelf, 77, 6.0f, 0.5f, 0.5f },    // soft knee (the lowest Q a host can set)
    };

    for (const auto& c : cases)
    {
        VelaProcessor processor;
        setBand (processor, c.band, c.gain, c.q, c.type, c.slope);
        prepare (processor, kSampleRate, 512);
        const auto where = ::testing::Message() << "type " << c.type << " band " << c.band << " gain " << c.gain << " q " << c.q;

        juce::AudioBuffer<float> settle (2, 48000);
        settle.clear();
        processInBlocks (processor, settle, 512);
        const auto h = impulseResponse (processor, 1 << 16);

        auto engine = shelfEngine (Normal, 0.5f);
        shapeBand (*engine, c.band, c.type, c.gain, c.q, c.slope);
        DisplayDesigner display;
        display.prepare (kSampleRate);
        setBandSettings (display, c.band, c.type, c.gain, c.q, c.slope);
        const DisplayDesigner::ScopedSnapshot snapshot (display, c.band);
        ASSERT_TRUE (snapshot) << where;

        const double corner = bandFrequency (c.band);
        for (const double ratio : { 0.05, 0.5, 0.9, 1.0, 1.12, 2.0, 20.0 })
        {
            const double hz = juce::jlimit (10.0, 0.45 * kSampleRate, corner * ratio);
            const double designed = designedDb (*engine, c.band, hz);
            const double measured = magnitudeDbAt (h, hz, kSampleRate);
            EXPECT_NEAR (measured, designed, 0.02) << where << " at " << hz;

            // What comes out stays a shelf: plain at the default Q, within the resonance limits otherwise.
            const double allowance = c.q == 4.318f ? 0.1 : kResonanceLimitDb;
            EXPECT_LE (measured, std::max (c.gain, 0.0f) + allowance) << where << " at " << hz;
            EXPECT_GE (measured, std::min (c.gain, 0.0f) - allowance) << where << " at " << hz;
            EXPECT_NEAR (20.0 * std::log10 (snapshot->getMagnitudeAtFrequency (hz)), designed, 1e-9) << where << " at " << hz;
        }
    }
}
