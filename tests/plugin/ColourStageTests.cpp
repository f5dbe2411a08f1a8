// Colour stage of the Console, Master Clean and Master Tube modes: calibration,
// drive, DC blocking, channel coverage, latency and mode switching.

#include "EngineTestAccess.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace testing_helpers;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

struct ModeVoice
{
    int mode;
    int voice;
    const char* name;
};

const ModeVoice kSaturatingModes[] { { Console, British, "Console British" },
                                     { Console, American, "Console American" },
                                     { Console, Air, "Console Air" },
                                     { MasterTube, British, "Master Tube" } };

// An engine without the matched-design worker, so that everything it does is
// decided by the calling thread.
std::unique_ptr<VelaEngine> makeEngine (int mode, int voice, int channels = 2, double rate = kRate, int block = kBlock)
{
    auto engine = std::make_unique<VelaEngine> (false);
    engine->applyGlobalSettings (mode, voice, 0.5f, 0.5f);
    engine->prepare ({ rate, (juce::uint32) block, (juce::uint32) channels });
    return engine;
}

void runEngine (VelaEngine& engine, juce::AudioBuffer<float>& buffer, int block = kBlock)
{
    juce::dsp::AudioBlock<float> whole (buffer);
    for (int start = 0; start < buffer.getNumSamples(); start += block)
    {
        auto sub = whole.getSubBlock ((size_t) start, (size_t) std::min (block, buffer.getNumSamples() - start));
        engine.process (sub);
    }
}

std::vector<float> channelSlice (const juce::AudioBuffer<float>& buffer, int channel, int start, int length)
{
    const auto* data = buffer.getReadPointer (channel, start);
    return { data, data + length };
}

double rms (const std::vector<float>& x)
{
    double sum = 0.0;
    for (float v : x)
        sum += (double) v * v;
    return std::sqrt (sum / (double) x.size());
}

double mean (const std::vector<float>& x)
{
    double sum = 0.0;
    for (float v : x)
        sum += v;
    return sum / (double) x.size();
}

// Amplitude of one sinusoidal component of a window holding whole periods of it.
double amplitudeAt (const std::vector<float>& x, double frequency, double rate)
{
    return 2.0 * std::abs (responseAt (x, frequency, rate)) / (double) x.size();
}

double secondHarmonicDb (const std::vector<float>& x, double fundamental, double rate)
{
    return 20.0 * std::log10 (amplitudeAt (x, 2.0 * fundamental, rate) / amplitudeAt (x, fundamental, rate));
}

// Replaces the tone filter by a wire so the saturator's level can be seen on its own.
void bypassToneFilter (VelaEngine& engine)
{
    ColourStageTestAccess::bypassToneFilter (VelaEngineTestAccess::colourStage (engine));
}
} // namespace

//==============================================================================
// Master Clean changes only the band designs (Q ×0.7 on boosts, ×1.3 on cuts): a
// Normal engine given those Q values directly must produce the same bits.
TEST (ColourStage, MasterCleanOutputIsTheBandProcessingBitForBit)
{
    auto clean = makeEngine (MasterClean, British);
    auto normal = makeEngine (Normal, British);

    struct Band
    {
        int index;
        float gain;
        double q;
        int type;
        float slope;
    };
    const Band bands[] { { 30, -5.0f, 2.0, Bell, 0.3f }, { 53, 9.0f, 2.0, Bell, 0.0f },
                         { 70, 4.0f, 1.0, Bell, 0.6f }, { 8, 0.0f, 0.7071, LowCut, 0.5f } };
    for (const auto& b : bands)
    {
        const double scaledQ = b.type == Bell ? clean->applyModeQ (b.q, b.gain) : b.q;
        ASSERT_NE (scaledQ == b.q, b.type == Bell) << "the fixture needs bands whose Q the mode changes";
        // Gain last: a band is first designed when it becomes active, so both engines
        // design it once, without a crossfade from an earlier Q.
        clean->setBandQ (b.index, b.q);
        normal->setBandQ (b.index, scaledQ);
        for (auto* engine : { clean.get(), normal.get() })
        {
            engine->setBandFilterType (b.index, b.type);
            engine->setBandSlope (b.index, b.slope);
            engine->setBandGain (b.index, b.gain);
        }
    }

    auto a = noise (2, 24000, 7);
    juce::AudioBuffer<float> b;
    b.makeCopyOf (a);
    runEngine (*clean, a, 300);
    runEngine (*normal, b, 300);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << "channel " << ch << " sample " << i;
    EXPECT_EQ (ColourStageTestAccess::outputGain (VelaEngineTestAccess::colourStage (*clean)), 1.0f);
}

//==============================================================================
// The make-up gain is meant to leave a 0.5-amplitude 1 kHz sine at the level it
// had before the saturator. The tone filter is bypassed; what the stages after the
// saturator still do to the level is allowed for: the static polynomial (computed
// on the ideal sine) and the DC blocker's gain at 1 kHz (from its transfer
// function; this one-pole form sits 2/(1 + R) above unity towards Nyquist). The
// tolerance covers the emphasis pair, designed for the base rate, running at twice
// that rate while the make-up gain is measured at the base rate (≤ 0.008 dB).
TEST (ColourStage, CalibratedSaturatorKeepsTheLevelOfAHalfScaleOneKilohertzSine)
{
    constexpr double toleranceDb = 0.01;
    const std::function<float (float)> polynomialOf[] { [] (float x) { return x + 0.02f * x * x; },
                                                        [] (float x) { return x + 0.015f * x * x * x; },
                                                        [] (float x) { return x; },
                                                        [] (float x) { return x + 0.012f * x * x; } };

    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int c = 0; c < 4; ++c)
        {
            const auto& mv = kSaturatingModes[c];
            SCOPED_TRACE (testing::Message() << mv.name << " at " << rate << " Hz");
            auto engine = makeEngine (mv.mode, mv.voice, 2, rate);
            bypassToneFilter (*engine);
            // The British drive follows the boosts; +10 dB in total is the drive the
            // calibration uses. A narrow bell at 20 Hz leaves 1 kHz untouched.
            if (mv.mode == Console && mv.voice == British)
            {
                engine->setBandQ (0, 30.0);
                engine->setBandGain (0, 10.0f);
            }

            const int settle = (int) (0.1 * rate), window = (int) (0.2 * rate); // whole periods of 1 kHz
            auto buffer = sine (2, settle + window, 1000.0, rate, 0.5f);
            const auto input = channelSlice (buffer, 0, settle, window);
            runEngine (*engine, buffer);

            // The DC the polynomial makes is removed by the DC blocker, so it is not counted.
            std::vector<float> polished (input);
            for (auto& v : polished)
                v = polynomialOf[c] (v);
            const auto polishedDc = (float) mean (polished);
            for (auto& v : polished)
                v -= polishedDc;
            const double polynomialDb = 20.0 * std::log10 (rms (polished) / rms (input));
            const double R = ColourStageTestAccess::dcBlockerPole (VelaEngineTestAccess::colourStage (*engine));
            const auto z = std::polar (1.0, -juce::MathConstants<double>::twoPi * 1000.0 / rate);
            const double blockerDb = 20.0 * std::log10 (std::abs ((1.0 - z) / (1.0 - R * z)));

            for (int ch = 0; ch < 2; ++ch)
            {
                const double levelDb = 20.0 * std::log10 (rms (channelSlice (buffer, ch, settle, window)) / rms (input));
                EXPECT_NEAR (levelDb, polynomialDb + blockerDb, toleranceDb) << "channel " << ch;
            }
        }
}

TEST (ColourStage, NonPositiveSampleRateDesignsTheEmphasisForFortyEightKilohertz)
{
    auto reference = makeEngine (Console, British, 2, 48000.0);
    auto engine = makeEngine (Console, British, 2, 44100.0);
    using Access = ColourStageTestAccess;
    ASSERT_NE (Access::preEmphasis (VelaEngineTestAccess::colourStage (*engine), 0).c0, Access::preEmphasis (VelaEngineTestAccess::colourStage (*reference), 0).c0);

    for (double rate : { 0.0, -44100.0 })
    {
        Access::redesignSaturationAt (VelaEngineTestAccess::colourStage (*engine), rate);
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto& pre = Access::preEmphasis (VelaEngineTestAccess::colourStage (*engine), ch);
            const auto& post = Access::postEmphasis (VelaEngineTestAccess::colourStage (*engine), ch);
            const auto& expectedPre = Access::preEmphasis (VelaEngineTestAccess::colourStage (*reference), ch);
            const auto& expectedPost = Access::postEmphasis (VelaEngineTestAccess::colourStage (*reference), ch);
            EXPECT_EQ (pre.c0, expectedPre.c0);
            EXPECT_EQ (pre.c1, expectedPre.c1);
            EXPECT_EQ (pre.c2, expectedPre.c2);
            EXPECT_EQ (post.c0, expectedPost.c0);
            EXPECT_EQ (post.c2, expectedPost.c2);
        }
        EXPECT_TRUE (std::isfinite (Access::outputGain (VelaEngineTestAccess::colourStage (*engine))));
    }
}

//==============================================================================
// British drive = min(0.09 · Σ(boost/12), 0.6): it rises with every boost and is
// capped once the boosts add up to 80 dB. Narrow +12 dB bells near 20 Hz raise the
// sum without touching the 1 kHz test tone or its harmonic.
TEST (ColourStage, BritishDistortionGrowsWithTheBoostsUpToAboutEightyDecibels)
{
    struct Case
    {
        int boostedBands;
        double h2Db = 0.0;
    };
    std::vector<Case> cases { { 0 }, { 1 }, { 3 }, { 5 }, { 6 }, { 7 }, { 8 }, { 10 } }; // × 12 dB

    for (auto& c : cases)
    {
        auto engine = makeEngine (Console, British);
        for (int band = 0; band < c.boostedBands; ++band)
        {
            engine->setBandQ (band, 30.0);
            engine->setBandGain (band, 12.0f);
        }
        auto buffer = sine (2, 14400, 1000.0, kRate, 0.5f);
        runEngine (*engine, buffer);
        c.h2Db = secondHarmonicDb (channelSlice (buffer, 0, 4800, 9600), 1000.0, kRate);
    }

    for (size_t i = 1; i < cases.size(); ++i)
    {
        const int sumDb = 12 * cases[i].boostedBands;
        SCOPED_TRACE (testing::Message() << "boosts summing to " << sumDb << " dB");
        if (sumDb <= 84) // 72 → 84 dB still crosses the 80 dB knee
            EXPECT_GT (cases[i].h2Db, cases[i - 1].h2Db + 0.3);
        else
            EXPECT_NEAR (cases[i].h2Db, cases[i - 1].h2Db, 0.02);
    }
    EXPECT_GT (cases.back().h2Db - cases.front().h2Db, 10.0) << "the drive must matter";
}

//==============================================================================
TEST (ColourStage, DcOffsetIsGoneWithinFiftyMilliseconds)
{
    for (const auto& mv : kSaturatingModes)
    {
        SCOPED_TRACE (mv.name);
        auto engine = makeEngine (mv.mode, mv.voice);
        const int length = (int) (0.15 * kRate), settled = (int) (0.05 * kRate);
        juce::AudioBuffer<float> buffer (2, length);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.25f, length);
        runEngine (*engine, buffer);

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto early = channelSlice (buffer, ch, 0, 200);
            EXPECT_GT (*std::max_element (early.begin(), early.end()), 0.2f) << "the step must first come through";
            const auto late = channelSlice (buffer, ch, settled, length - settled);
            const auto [lo, hi] = std::minmax_element (late.begin(), late.end());
            EXPECT_LT (std::max (std::abs (*lo), std::abs (*hi)), 0.001f) << "channel " << ch;
        }
    }
}

//==============================================================================
// Channels 2 and up pass the oversampler (for equal timing) but skip the
// saturator and the DC blocker; they do get the tone filter and the polynomial.
TEST (ColourStage, ChannelsBeyondTheStereoPairGetToneAndPolynomialOnly)
{
    struct Case
    {
        int mode, voice;
        float polynomial; // coefficient of x²
    };
    const Case cases[] { { Console, British, 0.02f }, { MasterTube, British, 0.012f } };

    constexpr float amplitude = 0.5f, offset = 0.1f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode == Console ? "Console British" : "Master Tube");
        auto engine = makeEngine (c.mode, c.voice, 4);
        for (int band = 0; band < 8; ++band) // British drive at its cap
        {
            engine->setBandQ (band, 30.0);
            engine->setBandGain (band, 12.0f);
        }

        auto buffer = sine (4, 24000, 1000.0, kRate, amplitude);
        for (int ch = 0; ch < 4; ++ch)
            juce::FloatVectorOperations::add (buffer.getWritePointer (ch), offset, buffer.getNumSamples());
        runEngine (*engine, buffer);

        // Tone filter at DC, then x + k·x²: DC = d + k·(d² + a²/2), second harmonic k·a²/2.
        const double d = offset * ColourStageTestAccess::toneCoefficients (VelaEngineTestAccess::colourStage (*engine)).getMagnitudeForFrequency (0.5, kRate);
        const double expectedMean = d + c.polynomial * (d * d + amplitude * amplitude / 2.0);
        const double expectedH2Db = 20.0 * std::log10 (c.polynomial * amplitude / 2.0);

        for (int ch = 0; ch < 4; ++ch)
        {
            const auto window = channelSlice (buffer, ch, 14400, 9600);
            const double h2Db = secondHarmonicDb (window, 1000.0, kRate);
            if (ch < 2)
            {
                EXPECT_NEAR (mean (window), 0.0, 2e-4) << "DC blocked on channel " << ch;
                EXPECT_GT (h2Db, expectedH2Db + 8.0) << "saturated channel " << ch;
            }
            else
            {
                EXPECT_NEAR (mean (window), expectedMean, 2e-4) << "DC kept on channel " << ch;
                EXPECT_NEAR (h2Db, expectedH2Db, 0.3) << "polynomial only on channel " << ch;
            }
        }
        EXPECT_NEAR (mean (channelSlice (buffer, 2, 14400, 9600)), mean (channelSlice (buffer, 3, 14400, 9600)), 1e-6);
    }
}

//==============================================================================
namespace
{
void setMode (VelaProcessor& processor, int mode, int voice)
{
    setPlain (processor, "eqMode", (float) mode);
    setPlain (processor, "vintageConsole", (float) voice);
}

const ModeVoice kAllModes[] { { Normal, British, "Normal" },
                              { Console, British, "Console British" },
                              { Console, American, "Console American" },
                              { Console, Air, "Console Air" },
                              { Punchy, British, "Punchy" },
                              { Modern, British, "Modern" },
                              { MasterClean, British, "Master Clean" },
                              { MasterTube, British, "Master Tube" } };

bool oversampledMode (int mode) { return mode == Console || mode == MasterTube; }

// Phase of h at frequency f once a pure delay of `delay` samples is taken out.
double phaseAfterDelay (const std::vector<float>& h, double frequency, double rate, int delay)
{
    const double w = juce::MathConstants<double>::twoPi * frequency / rate;
    return std::arg (responseAt (h, frequency, rate) * std::polar (1.0, w * delay));
}

std::vector<float> steadyImpulseResponse (const ModeVoice& mv, double rate, int length)
{
    VelaProcessor processor;
    setMode (processor, mv.mode, mv.voice);
    prepare (processor, rate, 256);
    return impulseResponse (processor, length, 256);
}
} // namespace

// The oversampled modes run the half-band IIR pair, which is no pure delay: its
// impulse response is spread over a few samples, but its group delay in the
// audible band is the reported L. Once the L samples and the phase of the tone
// filter and the DC blocker (from their own transfer functions) are taken out, a
// small impulse must come back with zero phase; one sample more or less would
// leave 0.07 to 0.13 rad at the frequencies used. The other modes, with flat
// bands, are a pure L-sample delay through the plain path.
TEST (ColourStageLatency, ReportedLatencyIsTheOversamplersAndEveryModeIsThatLate)
{
    for (double rate : { 44100.0, 96000.0 })
        for (const auto& mv : kAllModes)
        {
            SCOPED_TRACE (testing::Message() << mv.name << " at " << rate << " Hz");
            VelaProcessor processor;
            setMode (processor, mv.mode, mv.voice);
            prepare (processor, rate, kBlock);

            const auto& engine = processor.getAudioEngine();
            const auto* oversampler = ColourStageTestAccess::oversampler (VelaEngineTestAccess::colourStage (engine));
            ASSERT_NE (oversampler, nullptr);
            EXPECT_EQ (oversampler->getOversamplingFactor(), 2u);
            const float exact = oversampler->getLatencyInSamples();
            const int latency = processor.getLatencySamples();
            EXPECT_EQ (latency, (int) std::lround (exact));
            EXPECT_NEAR (exact, (float) latency, 1e-4f) << "integer latency compensation";
            ASSERT_GT (latency, 0);

            if (! oversampledMode (mv.mode))
            {
                const auto h = impulseResponse (processor, 8192);
                for (int i = 0; i < (int) h.size(); ++i)
                    ASSERT_EQ (h[(size_t) i], i == latency ? 1.0f : 0.0f) << "sample " << i;
                continue;
            }

            constexpr float height = 0.01f; // small enough for the curves to be linear
            juce::AudioBuffer<float> buffer (2, 8192);
            buffer.clear();
            buffer.setSample (0, 0, height);
            buffer.setSample (1, 0, height);
            processInBlocks (processor, buffer, kBlock);
            auto h = channelSlice (buffer, 0, 0, 8192);
            for (auto& v : h)
                v /= height;

            const double R = ColourStageTestAccess::dcBlockerPole (VelaEngineTestAccess::colourStage (engine));
            for (double f : { rate / 96.0, rate / 48.0 })
            {
                const double w = juce::MathConstants<double>::twoPi * f / rate;
                const auto z = std::polar (1.0, -w);
                const double blockerPhase = std::arg ((1.0 - z) / (1.0 - R * z));
                const double tonePhase = ColourStageTestAccess::toneCoefficients (VelaEngineTestAccess::colourStage (engine)).getPhaseForFrequency (f, rate);
                EXPECT_NEAR (phaseAfterDelay (h, f, rate, latency) - blockerPhase - tonePhase, 0.0, 0.02) << "at " << f << " Hz";
            }
            EXPECT_NEAR (magnitudeDbAt (h, rate / 48.0, rate), 0.0, 0.6) << "unity gain, within the tone filters";
        }
}

// Impulses every 4096 samples while the mode changes between them: after each
// switch the impulse comes out exactly as from a processor that was always in that
// mode, i.e. L samples late, whichever path (plain or oversampled) carries it.
TEST (ColourStageLatency, ImpulsesStayLSamplesLateAcrossModeSwitches)
{
    VelaProcessor processor;
    setMode (processor, Normal, British);
    prepare (processor, kRate, 256);
    const int latency = processor.getLatencySamples();
    ASSERT_GT (latency, 0);

    const int sequence[] { 1, 0, 7, 5, 3, 6, 2, 4, 7, 1, 0, 3, 1 }; // indices into kAllModes
    constexpr int spacing = 4096, impulseAt = 2048;
    for (int index : sequence)
    {
        const auto& mv = kAllModes[index];
        SCOPED_TRACE (mv.name);
        setMode (processor, mv.mode, mv.voice);
        juce::AudioBuffer<float> buffer (2, spacing);
        buffer.clear();
        buffer.setSample (0, impulseAt, 1.0f);
        buffer.setSample (1, impulseAt, 1.0f);
        processInBlocks (processor, buffer, 256);

        const auto reference = steadyImpulseResponse (mv, kRate, spacing - impulseAt);
        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < impulseAt; ++i)
                ASSERT_NEAR (buffer.getSample (ch, i), 0.0f, 1e-4f) << "before the impulse, sample " << i;
            for (int i = 0; i < spacing - impulseAt; ++i)
                ASSERT_NEAR (buffer.getSample (ch, impulseAt + i), reference[(size_t) i], 1e-4f) << "sample " << i;
        }
        if (! oversampledMode (mv.mode))
        {
            EXPECT_EQ (buffer.getSample (0, impulseAt + latency), 1.0f);
        }
    }
}

// Leaving the oversampled path crosses over to the plain path, which comes in
// at the same latency: once the crossing is over (well within 2048 samples) the
// output is the input exactly L samples late, and there is no step on the way.
TEST (ColourStageLatency, LeavingConsoleCrossesOverToThePlainPathAtTheSameLatency)
{
    VelaProcessor processor;
    setMode (processor, Console, British);
    prepare (processor, kRate, 256);
    const int latency = processor.getLatencySamples();

    auto signal = sine (2, 6144, 440.0, kRate, 0.5f);
    juce::AudioBuffer<float> out;
    out.makeCopyOf (signal);
    juce::AudioBuffer<float> first (out.getArrayOfWritePointers(), 2, 0, 2048);
    processInBlocks (processor, first, 256);

    setMode (processor, Normal, British);
    juce::AudioBuffer<float> second (out.getArrayOfWritePointers(), 2, 2048, 4096);
    processInBlocks (processor, second, 256);

    const float sineStep = 0.5f * (float) (juce::MathConstants<double>::twoPi * 440.0 / kRate);
    for (int ch = 0; ch < 2; ++ch)
    {
        for (int i = 2048; i < 4096; ++i)
            ASSERT_LT (std::abs (out.getSample (ch, i) - out.getSample (ch, i - 1)), 1.2f * sineStep) << "sample " << i;
        for (int i = 4096; i < 6144; ++i)
            ASSERT_EQ (out.getSample (ch, i), signal.getSample (ch, i - latency)) << "sample " << i;
    }
}

//==============================================================================
// A running sine while the mode and voice change every 1000 samples (not aligned
// with the blocks of 256). Switches cross over between paths; the bound allows
// far more than that, a step of at most the output's peak P on top of the sine's
// own largest step (2π·440/48000·P ≈ 0.06·P). A stale sample of the opposite sign
// would step by up to 2·P.
TEST (ColourStageSwitching, ModeSwitchesOnARunningSineStayFiniteAndBounded)
{
    VelaProcessor processor;
    for (int band : { 40, 65, 80 })
        setBand (processor, band, 4.0f, 2.0f);
    setMode (processor, Normal, British);
    prepare (processor, kRate, 256);

    const ModeVoice order[] { kAllModes[1], kAllModes[7], kAllModes[0], kAllModes[2], kAllModes[6], kAllModes[3],
                              kAllModes[4], kAllModes[1], kAllModes[5], kAllModes[7], kAllModes[3], kAllModes[0] };
    auto signal = sine (2, 1000 * ((int) std::size (order) + 1), 440.0, kRate, 0.5f);
    juce::MidiBuffer midi;
    int position = 0;
    int modeIndex = -1;
    while (position < signal.getNumSamples())
    {
        if (position / 1000 != modeIndex + 1 && modeIndex + 1 < (int) std::size (order))
        {
            ++modeIndex;
            setMode (processor, order[modeIndex].mode, order[modeIndex].voice);
        }
        const int n = std::min ({ 256, signal.getNumSamples() - position, 1000 - position % 1000 });
        juce::AudioBuffer<float> view (signal.getArrayOfWritePointers(), 2, position, n);
        processor.processBlock (view, midi);
        position += n;
    }

    for (int ch = 0; ch < 2; ++ch)
    {
        const auto* y = signal.getReadPointer (ch);
        float largestStep = 0.0f, peak = 0.0f;
        for (int i = 1; i < signal.getNumSamples(); ++i)
        {
            ASSERT_TRUE (std::isfinite (y[i])) << "sample " << i;
            largestStep = std::max (largestStep, std::abs (y[i] - y[i - 1]));
            peak = std::max (peak, std::abs (y[i]));
        }
        EXPECT_LT (peak, 1.0f) << "channel " << ch;
        EXPECT_LE (largestStep, 1.07f * peak) << "channel " << ch;
    }
}

// Coming back to an oversampled mode must not replay what the colour stage held
// when it was last used: after Console on a loud sine, a stretch of Normal and a
// return to Console on silence, the output stays silent.
TEST (ColourStageSwitching, ReturningToConsoleDoesNotReplayOldAudio)
{
    for (int idleMode : { Normal, MasterClean })
    {
        SCOPED_TRACE (idleMode == Normal ? "via Normal" : "via Master Clean");
        VelaProcessor processor;
        setMode (processor, Console, British);
        prepare (processor, kRate, 256);

        auto loud = sine (2, 2000, 1000.0, kRate, 0.9f);
        processInBlocks (processor, loud, 256);

        setMode (processor, idleMode, British);
        juce::AudioBuffer<float> quiet (2, 2048);
        quiet.clear();
        processInBlocks (processor, quiet, 256);

        setMode (processor, Console, British);
        quiet.clear();
        processInBlocks (processor, quiet, 256);
        EXPECT_EQ (quiet.getMagnitude (0, 0, quiet.getNumSamples()), 0.0f);
        EXPECT_EQ (quiet.getMagnitude (1, 0, quiet.getNumSamples()), 0.0f);
    }
}

// The same for the "active" switch: while bypassed neither the bands nor the
// colour stage run, yet neither may bring back audio from before the toggle.
// What the bypass path itself holds is the input of the last L samples, which
// comes out at its time like any input.
TEST (ColourStageSwitching, BypassTogglesDoNotReplayOldAudio)
{
    VelaProcessor processor;
    setMode (processor, Console, British);
    prepare (processor, kRate, 256);
    const int latency = processor.getLatencySamples();

    auto loud = sine (2, 2048, 1000.0, kRate, 0.9f);
    processInBlocks (processor, loud, 256);           // Console, loud
    setPlain (processor, "active", 0.0f);
    const auto input = sine (2, 2048, 1000.0, kRate, 0.9f);
    loud = input;
    processInBlocks (processor, loud, 256);           // crossing over to bypass, loud
    for (int i = 1024; i < 2048; ++i)
        ASSERT_EQ (loud.getSample (0, i), input.getSample (0, i - latency)) << "bypassed after the crossing, sample " << i;

    juce::AudioBuffer<float> quiet (2, 2048);
    for (float active : { 1.0f, 0.0f, 1.0f })
    {
        SCOPED_TRACE (active > 0.5f ? "back to Console" : "bypass again");
        setPlain (processor, "active", active);
        quiet.clear();
        processInBlocks (processor, quiet, 256);
        EXPECT_EQ (quiet.getMagnitude (0, latency, quiet.getNumSamples() - latency), 0.0f);
        EXPECT_EQ (quiet.getMagnitude (1, latency, quiet.getNumSamples() - latency), 0.0f);
    }
}
