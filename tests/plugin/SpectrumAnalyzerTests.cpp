#include "TestHelpers.h"

#include <algorithm>

using namespace testing_helpers;

namespace
{
constexpr int kHop = SpectrumAnalyzer::kHopSize;

bool allAtFloor (const SpectrumAnalyzer& a)
{
    return std::all_of (a.levelsDb.begin(), a.levelsDb.end(), [] (float d) { return d == SpectrumAnalyzer::kFloorDb; })
        && std::all_of (a.velocity.begin(), a.velocity.end(), [] (float v) { return v == 0.0f; });
}

void push (SpectrumAnalyzer& a, const std::vector<float>& samples, int from, int count)
{
    a.pushOutput (samples.data() + from, nullptr, count);
}

std::vector<float> sineSamples (int length, double frequency, double sampleRate, float amplitude)
{
    std::vector<float> s ((size_t) length);
    for (int i = 0; i < length; ++i)
        s[(size_t) i] = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate);
    return s;
}

int loudestBin (const SpectrumAnalyzer& a)
{
    return (int) (std::max_element (a.levelsDb.begin(), a.levelsDb.end()) - a.levelsDb.begin());
}
} // namespace

TEST (SpectrumAnalyzer, StartsSilentAndRunsOneTransformPerFullHop)
{
    SpectrumAnalyzer a;
    EXPECT_EQ (a.getSampleRate(), 44100.0);
    EXPECT_TRUE (allAtFloor (a));
    EXPECT_FALSE (a.runDisplayFrame()); // nothing waiting, nothing to decay
    EXPECT_EQ (a.getTransformCount(), 0);

    const auto tone = sineSamples (40000, 3000.0, 44100.0, 0.7f);

    push (a, tone, 0, kHop - 1);
    EXPECT_FALSE (a.runDisplayFrame());
    EXPECT_EQ (a.getTransformCount(), 0);
    EXPECT_EQ (a.readIndex, 0);
    EXPECT_TRUE (allAtFloor (a));

    push (a, tone, kHop - 1, 1);
    EXPECT_TRUE (a.runDisplayFrame());
    EXPECT_EQ (a.getTransformCount(), 1);
    EXPECT_EQ (a.readIndex, kHop);
    EXPECT_FALSE (allAtFloor (a));

    // Three hops and a remainder: three transforms, the remainder waits.
    push (a, tone, kHop, 3 * kHop + 10);
    a.runDisplayFrame();
    EXPECT_EQ (a.getTransformCount(), 4);
    EXPECT_EQ (a.pendingSamples(), 10);

    // A reader more than a ring behind goes on from the distance modulo the ring.
    push (a, tone, 0, SpectrumAnalyzer::kRingSize + 5 * kHop - 10);
    a.runDisplayFrame();
    EXPECT_EQ (a.getTransformCount(), 9);
    EXPECT_EQ (a.pendingSamples(), 0);
}

// With the editor closed nothing runs display frames: once a whole ring has
// gone unread the writer stops, and the next display frame starts it again
// without analysing the audio from before the pause.
TEST (SpectrumAnalyzer, StopsWritingWhileNobodyReadsAndResumesWithTheNextDisplayFrame)
{
    SpectrumAnalyzer a;
    const auto tone = sineSamples (4 * SpectrumAnalyzer::kRingSize, 3000.0, 44100.0, 0.7f);
    constexpr int kBlock = 512;
    int pushed = 0;
    const auto pushBlocks = [&] (int count)
    {
        for (int i = 0; i < count; ++i, pushed += kBlock)
            push (a, tone, pushed % (3 * SpectrumAnalyzer::kRingSize), kBlock);
    };

    pushBlocks (SpectrumAnalyzer::kRingSize / kBlock);
    EXPECT_FALSE (a.isWriterPaused());
    EXPECT_EQ (a.pendingSamples(), 0); // exactly one ring written, index wrapped

    pushBlocks (1);
    EXPECT_TRUE (a.isWriterPaused());
    const int pausedAt = a.writeIndex.load();
    pushBlocks (20);
    EXPECT_EQ (a.writeIndex.load(), pausedAt);

    // The display frame after the pause skips the stale ring and runs no transform.
    EXPECT_FALSE (a.runDisplayFrame());
    EXPECT_EQ (a.getTransformCount(), 0);
    EXPECT_EQ (a.pendingSamples(), 0);

    pushBlocks (1);
    EXPECT_FALSE (a.isWriterPaused());
    EXPECT_EQ (a.pendingSamples(), kBlock);
    EXPECT_TRUE (a.runDisplayFrame());
    EXPECT_EQ (a.getTransformCount(), kBlock / kHop);

    // A reader that keeps up keeps the writer going indefinitely.
    for (int i = 0; i < 100; ++i)
    {
        pushBlocks (2);
        a.runDisplayFrame();
    }
    EXPECT_FALSE (a.isWriterPaused());
    EXPECT_EQ (a.getTransformCount(), (kBlock + 200 * kBlock) / kHop);
}

TEST (SpectrumAnalyzer, ASteadySineSettlesInItsBinAtHalfItsAmplitudeWithoutOvershoot)
{
    struct Case
    {
        double sampleRate;
        int bin;
        float amplitude;
    };
    const Case cases[] { { 48000.0, 93, 0.5f }, { 44100.0, 400, 1.0f }, { 96000.0, 1500, 0.05f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, bin " << c.bin << ", amplitude " << c.amplitude);
        SpectrumAnalyzer a;
        a.reset (c.sampleRate);
        a.runDisplayFrame();

        const double frequency = c.bin * c.sampleRate / SpectrumAnalyzer::kFftSize;
        const int hops = 200;
        const auto sine = sineSamples (SpectrumAnalyzer::kFftSize + hops * kHop, frequency, c.sampleRate, c.amplitude);
        // The window sums to the transform length, so a bin-centred sine reads amplitude / 2.
        const float expectedDb = 20.0f * std::log10 (0.5f * c.amplitude);

        push (a, sine, 0, SpectrumAnalyzer::kFftSize - kHop);
        float highest = -100.0f;
        for (int hop = 0; hop < hops; ++hop)
        {
            push (a, sine, SpectrumAnalyzer::kFftSize - kHop + hop * kHop, kHop);
            a.runDisplayFrame();
            highest = std::max (highest, a.levelsDb[(size_t) c.bin]);
        }

        EXPECT_EQ (loudestBin (a), c.bin);
        EXPECT_NEAR (a.levelsDb[(size_t) c.bin], expectedDb, 0.05f);
        EXPECT_LE (highest, expectedDb + 0.05f);
        // Away from the main lobe only the window's low sidelobes and what is
        // left of the onset's splatter remain.
        for (int k : { c.bin - 40, c.bin + 40 })
            EXPECT_LT (a.levelsDb[(size_t) k], expectedDb - 60.0f) << "bin " << k;
    }
}

TEST (SpectrumAnalyzer, WithoutNewSamplesTheDisplayDecaysToTheFloorAndStops)
{
    SpectrumAnalyzer a;
    const auto sine = sineSamples (8192, 1000.0, 44100.0, 0.5f);
    push (a, sine, 0, 8192);
    a.runDisplayFrame();
    const float start = a.levelsDb[(size_t) loudestBin (a)];
    ASSERT_GT (start, -20.0f);

    int frames = 0;
    float previous = start;
    bool fell = true;
    while (a.runDisplayFrame() && frames < 10000)
    {
        ++frames;
        const float now = *std::max_element (a.levelsDb.begin(), a.levelsDb.end());
        fell = fell && now <= previous;
        previous = now;
    }
    EXPECT_TRUE (fell);
    EXPECT_GT (frames, 10); // a glide, not a drop
    EXPECT_LT (frames, 10000);
    EXPECT_TRUE (allAtFloor (a));
    EXPECT_EQ (a.getTransformCount(), 8192 / kHop); // all in the first frame, none while decaying
}

// Silence keeps arriving (a playing host with nothing on the track): the
// transforms go on, but once the levels rest on the floor a frame reports no
// change, so the display has nothing to redraw.
TEST (SpectrumAnalyzer, SilentInputStopsReportingChangesOnceTheLevelsRestOnTheFloor)
{
    SpectrumAnalyzer a;
    push (a, sineSamples (8192, 1000.0, 44100.0, 0.5f), 0, 8192);
    ASSERT_TRUE (a.runDisplayFrame());

    const std::vector<float> silence (768, 0.0f);
    int frames = 0;
    while (frames < 2000)
    {
        push (a, silence, 0, (int) silence.size());
        ++frames;
        if (! a.runDisplayFrame())
            break;
    }
    EXPECT_LT (frames, 2000);
    EXPECT_TRUE (std::all_of (a.levelsDb.begin(), a.levelsDb.end(), [] (float d) { return d == SpectrumAnalyzer::kFloorDb; }));

    const int transforms = a.getTransformCount();
    for (int i = 0; i < 20; ++i)
    {
        push (a, silence, 0, (int) silence.size());
        EXPECT_FALSE (a.runDisplayFrame()) << "frame " << i;
    }
    EXPECT_EQ (a.getTransformCount(), transforms + 20 * 3);
}

TEST (SpectrumAnalyzer, ProcessorFeedsItsFinalMonoOutputAndResetsWithPrepare)
{
    VelaProcessor processor;
    prepare (processor, 48000.0, 512);
    auto& a = processor.analyser;
    EXPECT_EQ (a.getSampleRate(), 48000.0);

    // Left carries a bin-centred sine, right is silent: the mono sum halves it.
    const int bin = 128;
    const double frequency = bin * 48000.0 / SpectrumAnalyzer::kFftSize;
    auto signal = sine (2, 48000, frequency, 48000.0, 0.5f);
    signal.clear (1, 0, signal.getNumSamples());
    juce::MidiBuffer midi;
    for (int start = 0; start < signal.getNumSamples(); start += 512)
    {
        const int n = std::min (512, signal.getNumSamples() - start);
        juce::AudioBuffer<float> view (signal.getArrayOfWritePointers(), 2, start, n);
        processor.processBlock (view, midi);
        a.runDisplayFrame(); // a display frame per block, as the editor runs them
    }
    const int waiting = a.pendingSamples();
    EXPECT_EQ (waiting, 48000 % kHop);
    EXPECT_EQ (loudestBin (a), bin);
    EXPECT_NEAR (a.levelsDb[(size_t) bin], 20.0f * std::log10 (0.125f), 0.1f);

    // Bypassed: the output crossing over to the bypassed signal still comes from
    // the processing and is shown; once the crossing is over, nothing reaches the ring.
    setPlain (processor, "active", 0.0f);
    auto crossing = sine (2, 1024, frequency, 48000.0, 0.5f);
    processInBlocks (processor, crossing, 512);
    const int afterCrossing = a.pendingSamples();
    EXPECT_EQ (afterCrossing, waiting + 1024);
    auto more = sine (2, 4096, frequency, 48000.0, 0.5f);
    processInBlocks (processor, more, 512);
    EXPECT_EQ (a.pendingSamples(), afterCrossing);
    setPlain (processor, "active", 1.0f);

    // A new prepare carries the rate and clears the display at its next frame.
    prepare (processor, 96000.0, 256);
    EXPECT_EQ (a.getSampleRate(), 96000.0);
    EXPECT_EQ (a.writeIndex.load(), 0);
    EXPECT_TRUE (a.runDisplayFrame());
    EXPECT_TRUE (allAtFloor (a));
    EXPECT_EQ (a.readIndex, 0);
    EXPECT_EQ (a.pendingSamples(), 0);

    processInBlocks (processor, more, 256);
    a.runDisplayFrame();
    EXPECT_FALSE (allAtFloor (a));
    processor.releaseResources();
    EXPECT_EQ (a.getSampleRate(), 96000.0);
    a.runDisplayFrame();
    EXPECT_TRUE (allAtFloor (a));
}
