#include "EngineTestAccess.h"
#include "TestHelpers.h"

#include "engine/ResponseSnapshots.h"

#include <thread>

using namespace testing_helpers;

namespace
{
using Snapshot = DisplayDesigner::BandResponseSnapshot;
using ScopedSnapshot = DisplayDesigner::ScopedSnapshot;

juce::dsp::ProcessSpec stereo (double sampleRate) { return { sampleRate, 512, 2 }; }

double toDb (double magnitude) { return 20.0 * std::log10 (std::max (magnitude, 2.2250738585072014e-308)); }

struct DesignCase
{
    int type;
    int band;
    float gainDb, q, slope;
    int eqMode = Normal;
    float shelfDip = 0.5f;
};

void redesign (VelaEngine& engine, int band) { engine.updateFilterCoefficients (band); }
void redesign (DisplayDesigner& display, int band) { display.redesignBand (band); }

// The same settings for the audio engine or the display designer.
template <typename Bands>
void apply (Bands& bands, const DesignCase& s)
{
    bands.applyGlobalSettings (s.eqMode, British, 0.5f, s.shelfDip);
    setBandSettings (bands, s.band, s.type, s.gainDb, s.q, s.slope);
    redesign (bands, s.band);
}

std::vector<double> logGrid (double from, double to, int points)
{
    std::vector<double> grid;
    for (int i = 0; i < points; ++i)
        grid.push_back (from * std::pow (to / from, i / (double) (points - 1)));
    return grid;
}

// Largest difference between a snapshot and a measured response, over the
// points where the measured response is above floorDb (deeper, the float
// audio path and the finite impulse response blur the comparison).
double largestDifferenceDb (const Snapshot& snapshot, const std::vector<float>& ir, double sampleRate, double floorDb = -50.0)
{
    double worst = 0.0;
    for (double f : logGrid (25.0, 0.45 * sampleRate, 97))
    {
        const double measured = magnitudeDbAt (ir, f, sampleRate);
        if (measured < floorDb)
            continue;
        worst = std::max (worst, std::abs (toDb (snapshot.getMagnitudeAtFrequency (f)) - measured));
    }
    return worst;
}
} // namespace

//==============================================================================
TEST (BandResponseSnapshot, DisplayMagnitudeMatchesTheAudioEnginesImpulseResponse)
{
    const DesignCase cases[] {
        { Bell, 40, 9.0f, 4.318f, 0.0f },                    // 196 Hz, first order
        { Bell, 57, -11.0f, 1.2f, 0.55f },                   // 554 Hz, order 6
        { Bell, 80, 6.0f, 8.0f, 1.0f },                      // 2.5 kHz, order 10, narrow
        { Bell, 105, 7.0f, 2.0f, 0.4f, Modern },             // high, but Modern keeps the plain bell
        { LowShelf, 35, -8.0f, 0.9f, 0.5f },                 // several stages
        { HighShelf, 90, 10.0f, 0.7f, 1.0f },                // eight stages
        { HighShelf, 70, 6.0f, 0.7f, 0.3f, Modern, 1.0f },   // dip stage and correction
        { LowShelf, 45, -5.0f, 1.5f, 0.0f, Modern, 0.0f },
        { HighCut, 85, 0.0f, 0.7071f, 0.0f },
        { HighCut, 70, -3.0f, 0.7071f, 0.37f },              // fractional section
        { HighCut, 75, 0.0f, 5.0f, 0.2f },                   // resonant: blended section
        { LowCut, 30, 0.0f, 0.7071f, 1.0f },                 // eight sections
        { LowCut, 50, 4.0f, 2.0f, 0.5f },                    // blended, with output gain
        { BandPass, 60, 0.0f, 4.0f, 0.0f },                  // narrow
        { BandPass, 55, -6.0f, 0.5f, 0.7f },                 // wide, several stages
        { Notch, 65, 0.0f, 3.0f, 0.0f },
        { Notch, 48, 5.0f, 10.0f, 0.8f },
        { AllPass, 60, 0.0f, 2.0f, 0.0f },
    };

    const double sampleRate = 48000.0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << VelaEngine::getFilterTypeName (c.type) << ", band " << c.band << ", "
                                         << c.gainDb << " dB, Q " << c.q << ", slope " << c.slope << ", mode " << c.eqMode);
        VelaEngine audio (false);
        DisplayDesigner display;
        audio.prepare (stereo (sampleRate));
        display.prepare (sampleRate);
        apply (audio, c);
        apply (display, c);

        // A change of order or Q crossfades from the previous realisation; the
        // snapshot shows where the band ends up, so let the fade run out on silence.
        juce::AudioBuffer<float> quiet (2, 512);
        quiet.clear();
        juce::dsp::AudioBlock<float> quietBlock (quiet);
        audio.process (quietBlock);

        const auto ir = impulseResponse (audio, 1 << 16);
        ScopedSnapshot snapshot (display, c.band);
        ASSERT_TRUE (snapshot);
        EXPECT_EQ (snapshot->type, c.type);
        EXPECT_LE (largestDifferenceDb (*snapshot, ir, sampleRate), 0.05);
    }
}

TEST (BandResponseSnapshot, HighBellsShowTheAnalogueTargetTheMatchedAudioConvergesTo)
{
    struct Case
    {
        double sampleRate;
        int band;
        float gainDb, q, slope;
    };
    const Case cases[] {
        { 44100.0, 108, 9.0f, 2.0f, 0.0f },   // 10.5 kHz, order 1
        { 48000.0, 100, 12.0f, 1.0f, 1.0f },  // 6.6 kHz, order 10
        { 96000.0, 115, -12.0f, 3.0f, 0.66f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, band " << c.band << ", " << c.gainDb << " dB");
        VelaProcessor processor;
        setBand (processor, c.band, c.gainDb, c.q, Bell, c.slope);
        prepare (processor, c.sampleRate, 256);
        ASSERT_TRUE (processor.waitForMatchedDesigns (60000));
        ASSERT_TRUE (VelaEngineTestAccess::matchedSlot (processor.getAudioEngine(), c.band).result.ok);

        juce::AudioBuffer<float> quiet (2, 4096);
        quiet.clear();
        processInBlocks (processor, quiet, 256); // install and crossfade on silence
        const auto ir = impulseResponse (processor, 16384, 256);
        const auto& band = VelaEngineTestAccess::hpeq (processor.getAudioEngine(), c.band);
        ASSERT_TRUE (band.instances[band.current].matched);

        // The display designer never designs matched bells itself.
        auto& display = processor.getDisplayDesigner();
        display.prepare (c.sampleRate);
        apply (display, { Bell, c.band, c.gainDb, c.q, c.slope });
        {
            ScopedSnapshot snapshot (display, c.band);
            ASSERT_TRUE (snapshot);
            EXPECT_FALSE (snapshot->hpeq.matched);
            EXPECT_LE (largestDifferenceDb (*snapshot, ir, c.sampleRate), 0.3);
        }

        // A record holding the matched cascade itself (as a Modern-mode record
        // would, where no analogue target is drawn) evaluates the biquads the
        // audio runs.
        Snapshot matched;
        matched.flat = false;
        matched.type = Bell;
        matched.eqMode = Modern;
        matched.sampleRate = c.sampleRate;
        matched.frequency = bandFrequency (c.band);
        matched.gainDb = c.gainDb;
        matched.hpeqActive = true;
        matched.hpeq = band.instances[band.current];
        EXPECT_LE (largestDifferenceDb (matched, ir, c.sampleRate), 0.05);
    }
}

TEST (BandResponseSnapshot, BandsThatDoNotShapeAreFlat)
{
    struct Case
    {
        const char* what;
        std::vector<DesignCase> steps;
    };
    const Case cases[] {
        { "bell at 0 dB", { { Bell, 60, 0.0f, 4.318f, 0.0f } } },
        { "bell at 0.005 dB", { { Bell, 60, 0.005f, 4.318f, 0.0f } } },
        { "high shelf at 0 dB", { { HighShelf, 90, 0.0f, 0.7f, 1.0f } } },
        { "all-pass", { { AllPass, 60, 0.0f, 8.0f, 0.0f } } },
        { "all-pass after a steep cut", { { LowCut, 60, 0.0f, 3.0f, 1.0f }, { AllPass, 60, 0.0f, 3.0f, 1.0f } } },
        { "boosted bell reset to 0 dB", { { Bell, 60, 12.0f, 2.0f, 1.0f }, { Bell, 60, 0.0f, 2.0f, 1.0f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        DisplayDesigner display;
        display.prepare (44100.0);
        for (const auto& step : c.steps)
            apply (display, step);

        ScopedSnapshot snapshot (display, 60);
        ASSERT_TRUE (snapshot);
        EXPECT_TRUE (snapshot->flat);
        for (double f : logGrid (20.0, 21000.0, 31))
            EXPECT_EQ (snapshot->getMagnitudeAtFrequency (f), 1.0) << f << " Hz";
    }
}

//==============================================================================
TEST (BandResponseSnapshotStore, RecordsExistOnlyForRealBandsAndEveryPrepareRepublishesThemAll)
{
    DisplayDesigner display;
    EXPECT_FALSE (ScopedSnapshot (display, -1));
    EXPECT_FALSE (ScopedSnapshot (display, kNumBands));
    display.redesignBand (kNumBands); // ignored, no crash

    EXPECT_EQ (display.getPrepareGeneration(), 1);
    display.prepare (48000.0);
    EXPECT_EQ (display.getPrepareGeneration(), 2);

    // prepare designs and publishes every band once, at the new rate.
    for (int band : { 0, 60, kNumBands - 1 })
    {
        ScopedSnapshot snapshot (display, band);
        ASSERT_TRUE (snapshot);
        EXPECT_EQ (snapshot->seq, 1);
        EXPECT_EQ (snapshot->sampleRate, 48000.0);
        EXPECT_EQ (snapshot->frequency, bandFrequency (band));
    }

    display.prepare (96000.0);
    EXPECT_EQ (display.getPrepareGeneration(), 3);
    EXPECT_EQ (ScopedSnapshot (display, 60)->seq, 2);
}

TEST (BandResponseSnapshotStore, PublishingRotatesAroundRecordsThatReadersHold)
{
    DisplayDesigner display;
    display.prepare (44100.0);
    const int band = 70;
    const double centre = bandFrequency (band);

    auto held = std::make_unique<ScopedSnapshot> (display, band);
    const int heldSeq = (*held)->seq;

    display.setBandGain (band, 3.0f);
    display.setBandGain (band, 6.0f);
    {
        ScopedSnapshot newest (display, band);
        EXPECT_EQ (newest->seq, heldSeq + 2);
        EXPECT_EQ (newest->gainDb, 6.0f);
        EXPECT_NEAR (toDb (newest->getMagnitudeAtFrequency (centre)), 6.0, 1e-6);
    }
    // The held record was never written over.
    EXPECT_EQ ((*held)->seq, heldSeq);
    EXPECT_TRUE ((*held)->flat);

    // With every record held, a publish is dropped...
    ScopedSnapshot second (display, band);
    display.setBandGain (band, 9.0f);
    ScopedSnapshot third (display, band);
    EXPECT_EQ (third->gainDb, 9.0f);
    display.setBandGain (band, -4.0f);
    EXPECT_EQ (ScopedSnapshot (display, band)->seq, third->seq);
    EXPECT_EQ (ScopedSnapshot (display, band)->gainDb, 9.0f);

    // ...and the band's next publish, once a record is free again, catches up.
    held.reset();
    display.setBandGain (band, -5.0f);
    ScopedSnapshot caughtUp (display, band);
    EXPECT_EQ (caughtUp->seq, third->seq + 1);
    EXPECT_NEAR (toDb (caughtUp->getMagnitudeAtFrequency (centre)), -5.0, 1e-6);
}

// Run under ThreadSanitizer (CTest label "concurrency"): a reader that keeps
// taking the newest record while the writer publishes must only ever see
// records that one single design produced.
TEST (SnapshotConcurrency, AReaderHammeringAcquireAndReleaseNeverSeesATornRecord)
{
    const double sampleRate = 48000.0;
    const int band = 62;
    // The gain identifies the design, so a reader can tell which one a record claims to be.
    std::vector<DesignCase> designs;
    for (int i = 0; i < 8; ++i)
    {
        designs.push_back ({ Bell, band, 1.0f + (float) i, 0.5f + (float) i, (float) i / 7.0f });
        designs.push_back ({ HighShelf, band, -1.0f - (float) i, 0.7f, (float) i / 7.0f });
        designs.push_back ({ LowCut, band, 0.1f + 0.25f * (float) (i + 1), 0.7071f + (float) i, (float) i / 7.0f });
    }
    const std::array<double, 4> probes { 100.0, bandFrequency (band), 2500.0, 9000.0 };

    // What each design looks like when it is published on its own.
    std::vector<std::array<double, 4>> expected;
    {
        DisplayDesigner reference;
        reference.prepare (sampleRate);
        for (const auto& d : designs)
        {
            apply (reference, d);
            ScopedSnapshot s (reference, band);
            std::array<double, 4> m {};
            for (size_t i = 0; i < probes.size(); ++i)
                m[i] = s->getMagnitudeAtFrequency (probes[i]);
            expected.push_back (m);
        }
    }

    DisplayDesigner display;
    display.prepare (sampleRate);

    std::atomic<bool> writerDone { false };
    std::atomic<int> torn { 0 }, backwards { 0 }, reads { 0 };

    std::thread reader ([&]
    {
        int lastSeq = 0;
        while (! writerDone.load())
        {
            ScopedSnapshot s (display, band);
            if (s->seq < lastSeq)
                ++backwards;
            lastSeq = s->seq;
            ++reads;
            if (s->seq <= 1)
                continue; // the record prepare published

            const auto match = std::find_if (designs.begin(), designs.end(), [&] (const DesignCase& d)
                                             { return d.gainDb == s->gainDb; });
            if (match == designs.end() || match->type != s->type)
            {
                ++torn;
                continue;
            }
            const auto& m = expected[(size_t) (match - designs.begin())];
            for (size_t i = 0; i < probes.size(); ++i)
                if (s->getMagnitudeAtFrequency (probes[i]) != m[i])
                    ++torn;
        }
    });

    while (reads.load() == 0)
        std::this_thread::yield();

    // Each design is written straight into the band and published once, so no
    // half-applied setting is ever published.
    for (int round = 0; round < 400; ++round)
        for (const auto& d : designs)
        {
            display.setBand (band, d.type, d.gainDb, d.q, d.slope);
        }
    writerDone = true;
    reader.join();

    EXPECT_GT (reads.load(), 0);
    EXPECT_EQ (torn.load(), 0);
    EXPECT_EQ (backwards.load(), 0);
    // Every record was handed back: three publishes in a row each find one free.
    const int lastSeq = ScopedSnapshot (display, band)->seq;
    for (int i = 0; i < 3; ++i)
        display.redesignBand (band);
    EXPECT_EQ (ScopedSnapshot (display, band)->seq, lastSeq + 3);
}

//==============================================================================
// The graph evaluates every band over a whole grid at once, as squared
// magnitudes with the grid's delays; it must draw what the band-by-point
// evaluation gives, to far below anything a pixel shows, wherever the sections
// nearly cancel (narrow bells, deep notches, steep cuts far down).
TEST (BandResponseSnapshot, GridEvaluationEqualsThePointByPointMagnitude)
{
    const DesignCase cases[] {
        { Bell, 2, 12.0f, 20.0f, 1.0f },         // 23 Hz, order 10, very narrow
        { Bell, 20, -12.0f, 20.0f, 0.0f },       // first order, narrow cut
        { Bell, 57, -11.0f, 1.2f, 0.55f },
        { Bell, 100, 9.0f, 3.0f, 0.3f },         // a high bell: its analogue target is drawn
        { Bell, 110, -9.0f, 4.0f, 1.0f },        // a high cut of order 10, drawn from its analogue target too
        { Bell, 100, 9.0f, 3.0f, 0.3f, Modern }, // the plain high bell
        { Bell, 70, 6.0f, 0.5f, 0.0f, Console },
        { LowShelf, 5, 12.0f, 20.0f, 1.0f },     // resonant low shelf, eight stages
        { HighShelf, 90, -10.0f, 0.7f, 1.0f, Modern, 1.0f },
        { HighCut, 10, 0.0f, 0.7071f, 1.0f },    // steep and low: hundreds of dB down at the top
        { HighCut, 75, 0.0f, 5.0f, 0.2f },       // blended resonant section
        { LowCut, 110, 3.0f, 0.7071f, 1.0f },    // steep and high
        { LowCut, 50, 4.0f, 2.0f, 0.5f },
        { BandPass, 8, 0.0f, 20.0f, 1.0f },      // narrow, low
        { BandPass, 55, -6.0f, 0.5f, 0.7f },
        { Notch, 3, 0.0f, 20.0f, 0.0f },         // deep and narrow
        { Notch, 65, 5.0f, 0.3f, 0.8f },
        { AllPass, 60, 0.0f, 2.0f, 0.0f },
        { Bell, 120, 6.0f, 2.0f, 0.0f },         // above Nyquist at 44.1 kHz: flat
    };

    const auto frequencies = logGrid (20.0, 22000.0, 2000);
    for (const double sampleRate : { 44100.0, 96000.0, 192000.0 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << VelaEngine::getFilterTypeName (c.type) << ", band " << c.band << ", "
                                             << c.gainDb << " dB, Q " << c.q << ", mode " << c.eqMode << " at " << sampleRate);
            DisplayDesigner display;
            display.prepare (sampleRate);
            apply (display, c);
            const ScopedSnapshot snapshot (display, c.band);
            ASSERT_TRUE (snapshot);

            // A grid made for another rate (the display designer was prepared
            // again since) still gives the band's own response.
            for (const double gridRate : { sampleRate, 48000.0 })
            {
                const DisplayDesigner::ResponseGrid grid (frequencies, gridRate);
                std::vector<float> curve (frequencies.size());
                snapshot->getMagnitudesDb (grid, curve.data());

                double worst = 0.0;
                for (size_t p = 0; p < frequencies.size(); ++p)
                {
                    const double expected = toDb (snapshot->getMagnitudeAtFrequency (frequencies[p]));
                    worst = std::max (worst, std::abs (snapshot->getMagnitudeDbAt (grid, (int) p) - expected));
                    ASSERT_NEAR (curve[p], expected, 1.0e-6 * std::max (1.0, std::abs (expected))) << "at " << frequencies[p] << " Hz";
                }
                EXPECT_LE (worst, 1.0e-9) << "grid at " << gridRate;
            }
        }
}
