// The engine side of matched bells: which bands ask for a design, the hand-off
// from the worker to the audio thread, the installed response, shutdown and
// offline determinism.

#include "EngineTestAccess.h"
#include "RendererTestHelpers.h"
#include "TestHelpers.h"
#include "engine/matched/MatchedDesignThread.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <utility>

using namespace testing_helpers;

namespace
{
using Result = MatchedBellDesigner::Result;

constexpr int kBand1k = 67;  // 987.8 Hz
constexpr int kBand8k = 103; // 7902.1 Hz

// A worker that is never started: the test thread drives its scans, and may run
// something "on the designing thread" in the middle of a design, or make designs fail.
class ScriptedWorker : public VelaEngine::MatchedDesignThread
{
public:
    using MatchedDesignThread::MatchedDesignThread;

    std::function<void()> duringNextDesign;
    bool failDesigns = false;
    std::vector<VelaEngine::MatchedRequest> designed;

protected:
    Result designRequest (const VelaEngine::MatchedRequest& request) override
    {
        designed.push_back (request);
        if (auto action = std::exchange (duringNextDesign, {}))
            action();
        if (failDesigns)
        {
            Result failed;
            failed.reason = "fit-not-better";
            return failed;
        }
        return MatchedDesignThread::designRequest (request);
    }
};

juce::dsp::ProcessSpec stereoSpec (double sampleRate) { return { sampleRate, 512, 2 }; }

void processSilence (VelaEngine& engine, int length)
{
    juce::AudioBuffer<float> buffer (2, length);
    buffer.clear();
    juce::dsp::AudioBlock<float> block (buffer);
    for (int start = 0; start < length; start += 512)
    {
        auto sub = block.getSubBlock ((size_t) start, (size_t) std::min (512, length - start));
        engine.process (sub);
    }
}

bool runsMatched (const VelaEngine& engine, int band)
{
    const auto& filter = VelaEngineTestAccess::hpeq (engine, band);
    return filter.instances[filter.current].matched;
}

// The fit check's own grid: 96 log-spaced points from 40 Hz to 0.45·fs.
double logGridFrequency (int i, double sampleRate)
{
    return 40.0 * std::pow (0.45 * sampleRate / 40.0, i / 95.0);
}

double largestDeviationFromAnalogueDb (const std::vector<float>& ir, double sampleRate, double f0, double q,
                                       float gainDb, int order)
{
    double worst = 0.0;
    for (int i = 0; i < 96; ++i)
    {
        const double f = logGridFrequency (i, sampleRate);
        const double target = 20.0 * std::log10 (MatchedBellDesigner::analogMagnitude (f, sampleRate, f0, q, gainDb, order));
        worst = std::max (worst, std::abs (magnitudeDbAt (ir, f, sampleRate) - target));
    }
    return worst;
}

// Impulse response after any install and crossfade is over and the states are quiet again.
std::vector<float> settledImpulseResponse (VelaEngine& engine)
{
    processSilence (engine, 4096);
    return impulseResponse (engine, 8192);
}
} // namespace

//==============================================================================
TEST (MatchedRequests, OnlyActiveBellsFromSevenPercentOfTheRateOutsideModernAsk)
{
    struct Case
    {
        const char* what;
        double sampleRate;
        int band;
        float gainDb;
        int mode;
        bool asks;
    };
    const Case cases[] {
        { "1 kHz at 44.1 kHz", 44100.0, kBand1k, 9.0f, Normal, false },
        { "8 kHz at 44.1 kHz", 44100.0, kBand8k, 9.0f, Normal, true },
        { "8 kHz cut at 44.1 kHz", 44100.0, kBand8k, -9.0f, Normal, true },
        { "2960 Hz, just below 3087 Hz", 44100.0, 86, 6.0f, Normal, false },
        { "3136 Hz, just above 3087 Hz", 44100.0, 87, 6.0f, Normal, true },
        { "3322 Hz, below 3360 Hz at 48 kHz", 48000.0, 88, 6.0f, Normal, false },
        { "3520 Hz, above 3360 Hz at 48 kHz", 48000.0, 89, 6.0f, Normal, true },
        { "8 kHz at 192 kHz", 192000.0, kBand8k, 6.0f, Normal, false },
        { "8 kHz in Modern mode", 44100.0, kBand8k, 9.0f, Modern, false },
        { "8 kHz at 0.1 dB (not designed)", 44100.0, kBand8k, 0.1f, Normal, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        VelaEngine engine (false);
        engine.applyGlobalSettings (c.mode, British, 0.5f, 0.5f);
        engine.prepare (stereoSpec (c.sampleRate));
        const int before = VelaEngineTestAccess::matchedSlot (engine, c.band).requestSeq.load();

        // Every kind of redesign asks again (or never).
        engine.setBandGain (c.band, c.gainDb);
        engine.setBandQ (c.band, 2.0);
        engine.setBandSlope (c.band, 0.5f);
        engine.setBandGain (c.band, c.gainDb);

        const auto& slot = VelaEngineTestAccess::matchedSlot (engine, c.band);
        EXPECT_EQ (slot.requestSeq.load() - before, c.asks ? 4 : 0);
        EXPECT_EQ (slot.requested, c.asks);
        if (c.asks)
        {
            const auto request = slot.request.load();
            EXPECT_EQ (request.sampleRate, c.sampleRate);
            EXPECT_EQ (request.frequency, bandFrequency (c.band));
            EXPECT_EQ (request.order, 6); // round (9·0.5 + 1)
            EXPECT_EQ (request.q, 2.0);
        }
    }
}

//==============================================================================
// The hand-off, driven one scan at a time.

class MatchedHandOff : public ::testing::Test
{
protected:
    VelaEngine engine { false };
    ScriptedWorker worker { engine };

    void SetUp() override
    {
        engine.prepare (stereoSpec (44100.0));
        engine.setBandQ (kBand8k, 2.0);
        engine.setBandGain (kBand8k, 6.0f);
    }

    MatchedBellDesigner::Result freshDesign (float gainDb)
    {
        MatchedBellDesigner designer;
        return designer.design (44100.0, bandFrequency (kBand8k), 2.0, gainDb, 1);
    }

    void expectInstalled (const Result& expected)
    {
        ASSERT_TRUE (expected.ok);
        const auto& instance = VelaEngineTestAccess::hpeq (engine, kBand8k).instances[VelaEngineTestAccess::hpeq (engine, kBand8k).current];
        ASSERT_TRUE (instance.matched);
        ASSERT_EQ (instance.numBiquads, expected.numBiquads);
        for (int i = 0; i < expected.numBiquads; ++i)
        {
            EXPECT_EQ (instance.biquads[i].b0, expected.sections[i].b0) << i;
            EXPECT_EQ (instance.biquads[i].b2, expected.sections[i].b2) << i;
            EXPECT_EQ (instance.biquads[i].a1, expected.sections[i].a1) << i;
            EXPECT_EQ (instance.biquads[i].a2, expected.sections[i].a2) << i;
        }
    }
};

TEST_F (MatchedHandOff, ARequestSupersededWhileBeingDesignedIsNeverInstalledAndIsDesignedAgain)
{
    // The band is redesigned (new gain) while the worker is busy with the first request.
    worker.duringNextDesign = [this] { engine.setBandGain (kBand8k, -6.0f); };
    EXPECT_TRUE (worker.designPendingBands());
    ASSERT_EQ (worker.designed.size(), 1u);
    EXPECT_EQ (worker.designed[0].gainDb, 6.0f);

    processSilence (engine, 512);
    EXPECT_FALSE (runsMatched (engine, kBand8k)) << "the +6 dB result answers a replaced request";

    // The next scan takes the new request, whose result is installed.
    EXPECT_TRUE (worker.designPendingBands());
    ASSERT_EQ (worker.designed.size(), 2u);
    EXPECT_EQ (worker.designed[1].gainDb, -6.0f);
    processSilence (engine, 512);
    expectInstalled (freshDesign (-6.0f));

    // Settled: further scans design nothing and nothing is installed twice.
    EXPECT_FALSE (worker.designPendingBands());
    EXPECT_EQ (worker.designed.size(), 2u);
    const int current = VelaEngineTestAccess::hpeq (engine, kBand8k).current;
    processSilence (engine, 512);
    EXPECT_EQ (VelaEngineTestAccess::hpeq (engine, kBand8k).current, current) << "no second crossfade for the same result";
}

TEST_F (MatchedHandOff, InstallRingsInThenCrossfadesFromTheRegularBell)
{
    worker.designPendingBands();

    // The installed cascade first runs unheard until it has rung in, while the
    // regular bell is heard; then the fade runs for 128 samples per channel.
    juce::AudioBuffer<float> buffer (2, 4096);
    buffer.clear();
    juce::dsp::AudioBlock<float> block (buffer);
    auto first = block.getSubBlock (0, 1);
    engine.process (first);
    const auto& filter = VelaEngineTestAccess::hpeq (engine, kBand8k);
    EXPECT_TRUE (filter.instances[filter.current].matched);
    EXPECT_FALSE (filter.instances[1 - filter.current].matched) << "the regular bell is heard meanwhile";
    const int preroll = (int) std::ceil (3.0 * filter.design.slowestDecaySamples());
    ASSERT_GT (preroll, 0);
    EXPECT_EQ (filter.prerollRemaining[0], preroll - 1);
    EXPECT_EQ (filter.fadeRemaining[0], 0);

    auto rest = block.getSubBlock (1, (size_t) (preroll - 1 + 64));
    engine.process (rest);
    EXPECT_EQ (filter.fadeRemaining[0], 128 - 64);
    EXPECT_EQ (filter.fadeRemaining[1], 128 - 64);
}

TEST_F (MatchedHandOff, ResultsForABandThatStoppedAskingAreNotInstalled)
{
    struct Case
    {
        const char* what;
        std::function<void (VelaEngine&)> change;
        bool installed;
    };
    const Case cases[] {
        { "nothing changed (control)", [] (VelaEngine&) {}, true },
        { "switched to Modern mode", [] (VelaEngine& e) { e.applyGlobalSettings (Modern, British, 0.5f, 0.5f); }, false },
        { "gain back to 0 dB", [] (VelaEngine& e) { e.setBandGain (kBand8k, 0.0f); }, false },
        { "became a low shelf", [] (VelaEngine& e) { e.setBandFilterType (kBand8k, LowShelf); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        VelaEngine e (false);
        ScriptedWorker w (e);
        e.prepare (stereoSpec (44100.0));
        e.setBandQ (kBand8k, 2.0);
        e.setBandGain (kBand8k, 6.0f);

        c.change (e);          // while the request is still in flight
        w.designPendingBands(); // the old request is designed (it is still the latest)
        processSilence (e, 512);
        EXPECT_EQ (runsMatched (e, kBand8k), c.installed);
    }
}

TEST_F (MatchedHandOff, AFailedDesignLeavesTheBandOnItsRegularBell)
{
    VelaEngine plain (false); // never gets a matched design
    plain.prepare (stereoSpec (44100.0));
    plain.setBandQ (kBand8k, 2.0);
    plain.setBandGain (kBand8k, 6.0f);

    // Never matched: a failure changes nothing.
    worker.failDesigns = true;
    worker.designPendingBands();
    processSilence (engine, 512);
    EXPECT_FALSE (runsMatched (engine, kBand8k));

    // Matched, then a new gain whose design fails: the band must not keep the
    // old +6 dB cascade but fall back to the regular bell at the new gain.
    worker.failDesigns = false;
    engine.setBandGain (kBand8k, 5.0f);
    worker.designPendingBands();
    processSilence (engine, 512);
    ASSERT_TRUE (runsMatched (engine, kBand8k));

    worker.failDesigns = true;
    engine.setBandGain (kBand8k, -9.0f);
    plain.setBandGain (kBand8k, -9.0f);
    worker.designPendingBands();
    processSilence (engine, 512);
    EXPECT_FALSE (runsMatched (engine, kBand8k));

    const auto actual = settledImpulseResponse (engine);
    const auto expected = settledImpulseResponse (plain);
    for (double f : { 1000.0, 6000.0, 7902.0, 10000.0, 15000.0, 19000.0 })
        EXPECT_NEAR (magnitudeDbAt (actual, f, 44100.0), magnitudeDbAt (expected, f, 44100.0), 1e-3) << f << " Hz";
}

//==============================================================================
// With the real worker thread, through the processor.

TEST (MatchedEngine, RenderedHighBellsConvergeToTheAnalogueTarget)
{
    struct Case
    {
        double sampleRate;
        int band;
        float gainDb, q, slope;
    };
    const Case cases[] {
        { 44100.0, kBand8k, 9.0f, 2.0f, 0.0f },  // order 1
        { 44100.0, 110, -8.0f, 4.318f, 0.33f },  // 11.8 kHz, order 4
        { 48000.0, 100, 12.0f, 1.0f, 1.0f },     // 6.6 kHz, order 10
        { 96000.0, 115, -12.0f, 3.0f, 0.66f },   // 15.8 kHz, order 7
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, band " << c.band << ", " << c.gainDb << " dB");
        VelaProcessor processor;
        setBand (processor, c.band, c.gainDb, c.q, Bell, c.slope);
        prepare (processor, c.sampleRate, 256);
        ASSERT_TRUE (processor.waitForMatchedDesigns (60000));

        // The target is the one for the settings as the engine received them.
        const auto& slot = VelaEngineTestAccess::matchedSlot (processor.getAudioEngine(), c.band);
        ASSERT_TRUE (slot.result.ok) << slot.result.reason;
        const auto request = slot.request.load();
        const double f0 = bandFrequency (c.band);
        ASSERT_EQ (request.frequency, f0);
        const double q = request.q;
        const float gainDb = request.gainDb;
        const int order = request.order;
        ASSERT_EQ (order, juce::jlimit (1, 10, (int) std::round (9.0 * c.slope + 1.0)));

        juce::AudioBuffer<float> quiet (2, 4096);
        quiet.clear();
        processInBlocks (processor, quiet, 256); // install and crossfade
        const auto ir = impulseResponse (processor, 16384, 256);
        EXPECT_TRUE (runsMatched (processor.getAudioEngine(), c.band));
        EXPECT_LE (largestDeviationFromAnalogueDb (ir, c.sampleRate, f0, q, gainDb, order), 0.25);

        // The regular bell, squeezed against Nyquist, misses the same target by far.
        VelaEngine plain (false);
        plain.prepare (stereoSpec (c.sampleRate));
        plain.setBandQ (c.band, c.q);
        plain.setBandSlope (c.band, c.slope);
        plain.setBandGain (c.band, c.gainDb);
        EXPECT_GT (largestDeviationFromAnalogueDb (settledImpulseResponse (plain), c.sampleRate, f0, q, gainDb, order), 0.5);
    }
}

TEST (MatchedEngine, DestructorReturnsWithDesignsPending)
{
    // Many tenth-order requests, superseded again and again, then the engine
    // goes away at once: the destructor must stop the worker mid-queue.
    for (int round = 0; round < 4; ++round)
    {
        auto engine = std::make_unique<VelaEngine> ();
        engine->prepare (stereoSpec (96000.0));
        for (int pass = 0; pass < 3; ++pass)
            for (int band = 0; band < kNumBands; ++band)
            {
                engine->setBandSlope (band, 1.0f);
                engine->setBandGain (band, pass % 2 == 0 ? 7.0f : -7.0f);
            }
        ASSERT_TRUE (VelaEngineTestAccess::matchedDesignThread (*engine) != nullptr);
        EXPECT_TRUE (VelaEngineTestAccess::matchedDesignThread (*engine)->isThreadRunning());
        engine.reset();
    }
}

TEST (MatchedEngine, EveryRequestWakesTheSleepingWorker)
{
    // Only requests wake the worker (waiting for it does not), so a request
    // whose wake-up got lost would time the wait out. Waiting for each design
    // lets the next request find the worker asleep or just finishing its scan.
    VelaEngine engine;
    engine.prepare (stereoSpec (44100.0));
    engine.setBandQ (kBand8k, 2.0);
    for (int request = 0; request < 200; ++request)
    {
        engine.setBandGain (kBand8k, request % 2 == 0 ? 6.0f : -5.0f);
        ASSERT_TRUE (engine.waitForMatchedDesigns (20000)) << "request " << request;
    }
}

TEST (MatchedEngine, AnIdleWorkerLeavesAsSoonAsItIsStopped)
{
    VelaEngine engine;
    engine.prepare (stereoSpec (44100.0));
    engine.setBandGain (kBand8k, 6.0f);
    ASSERT_TRUE (engine.waitForMatchedDesigns (20000)); // nothing left: the worker goes to sleep
    // stopThread() is false when the thread had to be killed after the timeout.
    EXPECT_TRUE (VelaEngineTestAccess::matchedDesignThread (engine)->stopThread (20000));
}

TEST (MatchedEngine, WaitingWithoutAWorkerOrWithoutRequestsReturnsAtOnce)
{
    VelaEngine withoutWorker (false);
    withoutWorker.prepare (stereoSpec (44100.0));
    withoutWorker.setBandGain (kBand8k, 6.0f); // asks, but nobody will ever answer
    EXPECT_TRUE (withoutWorker.waitForMatchedDesigns (0));

    VelaEngine audio;
    audio.prepare (stereoSpec (44100.0));
    audio.setBandGain (kBand1k, 6.0f); // never asks
    EXPECT_TRUE (audio.waitForMatchedDesigns (0));
}

//==============================================================================
// Offline rendering must not depend on when the worker gets round to a band.

TEST (MatchedRendering, HighBellRendersAreBitIdenticalAndMatchedFromTheFirstBlock)
{
    juce::TemporaryFile folder;
    const auto dir = folder.getFile();
    ASSERT_TRUE (dir.createDirectory());
    const auto input = noise (2, 12000, 7);
    renderer_helpers::writeWav (dir.getChildFile ("in.wav"), input, 44100.0, 32);

    // Several high bells, and a console voice change that makes the first block
    // redesign every band unless it is applied before the wait.
    const juce::StringArray settings { "--set", "band103=9",  "--set", "bandQ103=2",   "--set", "band110=-7",
                                       "--set", "bandSlope110=1", "--set", "band118=5", "--set", "vintageConsole=1",
                                       "--block", "300", "--quiet" };
    for (const char* name : { "a.wav", "b.wav" })
    {
        juce::StringArray args { dir.getChildFile ("in.wav").getFullPathName(), dir.getChildFile (name).getFullPathName() };
        args.addArray (settings);
        const auto result = renderer_helpers::runRenderer (args);
        ASSERT_EQ (result.exitCode, 0) << result.output;
    }
    juce::MemoryBlock first, second;
    ASSERT_TRUE (dir.getChildFile ("a.wav").loadFileAsData (first));
    ASSERT_TRUE (dir.getChildFile ("b.wav").loadFileAsData (second));
    EXPECT_TRUE (first == second) << "two renders of the same input differ";

    // The same run in-process, with the designs settled before the first block.
    VelaProcessor processor;
    for (int i = 0; i + 1 < settings.size(); i += 2)
        if (settings[i] == "--set")
            setPlain (processor, settings[i + 1].upToFirstOccurrenceOf ("=", false, false),
                      settings[i + 1].fromFirstOccurrenceOf ("=", false, false).getFloatValue());
    prepare (processor, 44100.0, 300);
    ASSERT_TRUE (processor.waitForMatchedDesigns (60000));
    auto expected = input;
    juce::AudioBuffer<float> firstBlock (expected.getArrayOfWritePointers(), 2, 0, 300);
    juce::MidiBuffer midi;
    processor.processBlock (firstBlock, midi);
    for (int band : { 103, 110, 118 })
        EXPECT_TRUE (runsMatched (processor.getAudioEngine(), band)) << "band " << band << " in the first block";
    juce::AudioBuffer<float> rest (expected.getArrayOfWritePointers(), 2, 300, expected.getNumSamples() - 300);
    processInBlocks (processor, rest, 300);

    const auto rendered = renderer_helpers::readWav (dir.getChildFile ("a.wav"));
    ASSERT_EQ (rendered.getNumSamples(), expected.getNumSamples());
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            ASSERT_EQ (rendered.getSample (ch, i), expected.getSample (ch, i)) << ch << " " << i;
    dir.deleteRecursively();
}
