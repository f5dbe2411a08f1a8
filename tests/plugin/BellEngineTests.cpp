/*
 * Tests of the bell band: each check drives a VelaProcessor or a prepared VelaEngine and inspects
 * the band's running HPEQ state through VelaEngineTestAccess. Measured impulse responses are held
 * to the transfer function rebuilt from that instance's own coefficients. Further tests cover
 * equal cut and boost cancelling, when a change rewrites the running instance and when it switches
 * instances with a preroll and a crossfade, clamping of Q and gain, mid-only routing, ignored bad
 * indices, an unprepared engine, and the list of active bands.
 */
#include "EngineTestAccess.h"
#include "TestHelpers.h"

using namespace testing_helpers;

namespace
{
using Complex = std::complex<double>;

// Transfer function of the band's running HPEQ instance, built from its own
// coefficients: every unit delay of a section is the frequency-shifting delay
// z^-1·(c0 − z^-1)/(1 − c0·z^-1).
Complex designedBellResponse (const VelaEngine::HpeqInstance& instance, double frequency, double sampleRate)
{
    // zInv is e^(-jω) on the unit circle, with ω = 2π·f/fs.
    const Complex zInv = std::polar (1.0, -juce::MathConstants<double>::twoPi * frequency / sampleRate);
    // Every section is evaluated with this one D, so one c0 is read from the first-order section's
    // first delay.
    const double c0 = instance.first.delay[0].c0;
    const Complex D = zInv * (c0 - zInv) / (1.0 - c0 * zInv);

    Complex h { 1.0, 0.0 };
    // Only odd orders carry the first-order section; the rest of the order comes from second-order
    // sections.
    if (instance.odd)
        h *= (instance.first.b0 + instance.first.b1 * D) / (1.0 + instance.first.a1 * D);
    // The response is the product of all sections in cascade.
    for (int i = 0; i < instance.numSections; ++i)
    {
        const auto& s = instance.sections[i];
        h *= (s.b0 + s.b1 * D + s.b2 * D * D) / (1.0 + s.a1 * D + s.a2 * D * D);
    }
    return h;
}

// A zero magnitude gives minus infinity.
double db (Complex h) { return 20.0 * std::log10 (std::abs (h)); }

// Maps order 1..10 onto slope 0..1; for example, order 1 gives 0, order 4 gives 3/9 ≈ 0.333 and
// order 10 gives 1.
float slopeForOrder (int order) { return (float) (order - 1) / 9.0f; }

std::unique_ptr<VelaEngine> preparedEngine (double sampleRate)
{
    auto engine = std::make_unique<VelaEngine> (false);
    // Prepared for 512-sample blocks on 2 channels.
    engine->prepare ({ sampleRate, 512, 2 });
    return engine;
}
} // namespace

TEST (BellEngine, MeasuredResponseMatchesDesignedSections)
{
    struct Case { int band; int order; float q; float gain; };
    const Case cases[] { { 45, 1, 0.7f, 6.0f },  { 45, 2, 4.318f, -12.0f }, { 45, 10, 10.0f, 12.0f },
                         { 70, 5, 4.318f, 9.0f }, { 70, 10, 0.7f, -6.0f },  { 70, 3, 10.0f, -12.0f } };

    for (const double sampleRate : { 44100.0, 48000.0, 96000.0 })
        for (const auto& c : cases)
        {
            VelaProcessor processor;
            setBand (processor, c.band, c.gain, c.q, Bell, slopeForOrder (c.order));
            prepare (processor, sampleRate, 512);

            // 131072 samples, about 3 s even at 44.1 kHz, so the narrowest bells here have rung
            // out before the spectrum is taken.
            const auto h = impulseResponse (processor, 1 << 17);
            const auto& band = VelaEngineTestAccess::hpeq (processor.getAudioEngine(), c.band);
            ASSERT_TRUE (band.active);
            const auto& instance = band.instances[band.current];
            // The realised order is 1 + 2·numSections when odd; for example, order 5 has the
            // first-order section plus 2 sections.
            ASSERT_EQ (instance.odd ? 1 + 2 * instance.numSections : 2 * instance.numSections, c.order);

            const double f0 = bandFrequency (c.band);
            // Points from two octaves below to two octaves above the centre, with three close
            // around it.
            for (const double ratio : { 0.25, 0.7, 0.9, 1.0, 1.1, 1.5, 4.0 })
            {
                const double f = f0 * ratio;
                EXPECT_NEAR (magnitudeDbAt (h, f, sampleRate), db (designedBellResponse (instance, f, sampleRate)), 0.01)
                    << "fs " << sampleRate << " band " << c.band << " order " << c.order << " q " << c.q
                    << " gain " << c.gain << " at " << f;
            }
            // A separate, looser check that the design itself peaks at the requested gain within
            // 0.05 dB.
            EXPECT_NEAR (magnitudeDbAt (h, f0, sampleRate), c.gain, 0.05) << "a bell peaks at its gain";
        }
}

TEST (BellEngine, CutAndBoostOfTheSameSizeCancel)
{
    for (const int order : { 1, 4, 7, 10 })
    {
        auto cut = preparedEngine (48000.0);
        auto boost = preparedEngine (48000.0);
        // Both engines get the same slope and Q, so their designs differ only in the sign of the
        // gain.
        for (auto* engine : { cut.get(), boost.get() })
        {
            engine->setBandSlope (50, slopeForOrder (order));
            engine->setBandQ (50, 3.0);
        }
        cut->setBandGain (50, -9.0f);
        boost->setBandGain (50, 9.0f);

        // One impulse on both channels, processed in place by the cut and then the boost, so the
        // boost filters the cut's output.
        juce::AudioBuffer<float> buffer (2, 8192);
        buffer.clear();
        buffer.setSample (0, 0, 1.0f);
        buffer.setSample (1, 0, 1.0f);
        juce::dsp::AudioBlock<float> block (buffer);
        cut->process (block);
        boost->process (block);

        // The cascade must give back the bare impulse within 2e-5, which holds only if the ±9 dB
        // bells invert each other.
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_NEAR (buffer.getSample (0, i), i == 0 ? 1.0f : 0.0f, 2e-5f) << "order " << order << " sample " << i;
    }
}

// New coefficients of the same structure run on the running state; only a new
// order starts the other instance, which rings in unheard before its crossfade.
TEST (BellEngine, OnlyANewStructureSwitchesRealisations)
{
    auto engine = preparedEngine (48000.0);
    auto& band = VelaEngineTestAccess::hpeq (*engine, 60);
    const auto run = [&] (int samples)
    {
        juce::AudioBuffer<float> buffer (2, samples);
        buffer.clear();
        juce::dsp::AudioBlock<float> block (buffer);
        engine->process (block);
    };

    // The first nonzero gain makes the band active and designs it.
    engine->setBandGain (60, 6.0f);
    EXPECT_FALSE (band.isSwitching (2)) << "the first design has nothing to fade from";
    engine->setBandSlope (60, slopeForOrder (3));
    EXPECT_FALSE (band.isSwitching (2)) << "before any audio nothing is heard to fade from";
    run (64);
    // Returning to order 1 after audio has run; the 48000 samples that follow let any switch
    // finish before the checks.
    engine->setBandSlope (60, slopeForOrder (1));
    run (48000);
    engine->setBandGain (60, -9.0f);
    EXPECT_FALSE (band.isSwitching (2)) << "a gain change rewrites the running instance";
    engine->setBandQ (60, 12.0);
    EXPECT_FALSE (band.isSwitching (2)) << "so does a Q change";

    const int before = band.current;
    // Order 1 to order 2 changes the structure, so the band moves to the other instance.
    engine->setBandSlope (60, slopeForOrder (2));
    EXPECT_NE (band.current, before) << "an order step switches instances";
    // The preroll lasts three times the slowest decay of the new design, rounded up.
    const int preroll = (int) std::ceil (3.0 * band.design.slowestDecaySamples());
    EXPECT_GT (preroll, 128) << "a Q 12 bell rings for longer than a crossfade";
    // Right after the switch the full preroll is pending and no fade has started.
    EXPECT_EQ (band.prerollRemaining[0], preroll);
    EXPECT_EQ (band.fadeRemaining[0], 0);

    run (preroll);
    EXPECT_EQ (band.prerollRemaining[1], 0);
    // After the preroll the 128-sample crossfade is armed.
    EXPECT_EQ (band.fadeRemaining[1], 128) << "the crossfade starts once the new instance has rung in";
    run (128);
    EXPECT_FALSE (band.isSwitching (2));

    // 0.05 dB is below the 0.1 dB design threshold; after 1024 samples the fade-out is done and
    // the band drops out.
    engine->setBandGain (60, 0.05f);
    run (1024);
    EXPECT_FALSE (band.active) << "a bell within 0.1 dB is not designed once it has faded out";
}

TEST (BellEngine, BandwidthAndQAreBounded)
{
    auto engine = preparedEngine (48000.0);
    engine->setBandQ (60, 0.01);
    // Q is clamped to 0.1..30 and gain upward to 12 dB.
    EXPECT_DOUBLE_EQ (engine->getBandQ (60), 0.1);
    engine->setBandQ (60, 100.0);
    EXPECT_DOUBLE_EQ (engine->getBandQ (60), 30.0);
    engine->setBandGain (60, 40.0f);
    EXPECT_FLOAT_EQ (engine->getBandGain (60), 12.0f);

    // A very wide bell near the top is limited to 0.95·π and stays finite.
    engine->setBandQ (118, 0.1);
    // Band 118 with the widest Q and full boost is the extreme case for the bandwidth limit.
    engine->setBandGain (118, 12.0f);
    const auto h = impulseResponse (*engine, 4096);
    for (float v : h)
        ASSERT_TRUE (std::isfinite (v));
}

TEST (BellEngine, MidOnlyBandLeavesSideUntouched)
{
    auto engine = preparedEngine (48000.0);
    engine->setBandGain (60, 12.0f);
    // Channel 1 filters only the mid (L+R); the side check below shows L−R passing unchanged.
    engine->setBandChannel (60, 1);
    EXPECT_EQ (engine->getNumRoutedBands(), 1);

    // Blocks within the prepared size: longer ones cannot keep a channel aside.
    auto input = noise (2, 4096);
    auto output = input;
    juce::dsp::AudioBlock<float> block (output);
    // 512-sample sub-blocks match the prepared block size.
    for (size_t start = 0; start < 4096; start += 512)
    {
        auto sub = block.getSubBlock (start, 512);
        engine->process (sub);
    }

    double sumChange = 0.0;
    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        const float sideIn = input.getSample (0, i) - input.getSample (1, i);
        const float sideOut = output.getSample (0, i) - output.getSample (1, i);
        // The side signal must match within 1e-6, while the mid must change by more than 1 in
        // total.
        ASSERT_NEAR (sideOut, sideIn, 1e-6f) << i;
        sumChange += std::abs ((output.getSample (0, i) + output.getSample (1, i)) - (input.getSample (0, i) + input.getSample (1, i)));
    }
    EXPECT_GT (sumChange, 1.0) << "the mid channel was filtered";

    // Channel 0 takes the band off the routed list.
    engine->setBandChannel (60, 0);
    EXPECT_EQ (engine->getNumRoutedBands(), 0);
}

TEST (BellEngine, SettersIgnoreBadIndicesAndAnUnpreparedEngineLeavesAudioAlone)
{
    VelaEngine engine (false);
    // Indices -1 and 121 and filter type 8 are all ignored, so band 3 stays a Bell and nothing is
    // routed.
    engine.setBandGain (-1, 6.0f);
    engine.setBandGain (121, 6.0f);
    engine.setBandFilterType (3, 8);
    engine.setBandChannel (200, 1);
    EXPECT_EQ (engine.getBandType (3), Bell);
    EXPECT_EQ (engine.getNumRoutedBands(), 0);

    engine.setBandGain (60, 12.0f);
    auto input = noise (2, 512);
    auto output = input;
    juce::dsp::AudioBlock<float> block (output);
    // Without prepare the engine leaves the block bit for bit as it was.
    engine.process (block);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (output.getSample (ch, i), input.getSample (ch, i));
}

TEST (BellEngine, ActiveListFollowsGainAndType)
{
    auto engine = preparedEngine (48000.0);
    EXPECT_EQ (VelaEngineTestAccess::numActiveBands (*engine), 0);
    // Band 10 is not listed, shelf band 20 is, and band 90 is; the list holds them in ascending
    // order.
    engine->setBandGain (10, 0.05f); // a bell within 0.1 dB is not designed, so not listed
    engine->setBandFilterType (20, LowShelf);
    engine->setBandGain (20, 0.05f); // a shelf acts from 0.01 dB
    engine->setBandGain (90, -3.0f);
    ASSERT_EQ (VelaEngineTestAccess::numActiveBands (*engine), 2);
    EXPECT_EQ (VelaEngineTestAccess::activeBand (*engine, 0), 20);
    EXPECT_EQ (VelaEngineTestAccess::activeBand (*engine, 1), 90);
    EXPECT_FALSE (VelaEngineTestAccess::hpeq (*engine, 10).active);
}
