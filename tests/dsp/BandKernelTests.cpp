// The band kernel must reproduce the per-sample path bit for bit: every path
// this CPU can run is compared with the reference path over a table of band
// settings, changes during processing and block sizes.

#include "DspTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>

using namespace testing_helpers;

namespace
{
// 6000 samples is not a multiple of 128, 512 or 4096, so every run ends on a partial block: 46
// blocks of 128 and then 112, or 4096 and then 1904.
constexpr double kRate = 48000.0;
constexpr int kLength = 6000;
// 1 feeds single samples, 7 is an odd size, and 4096 equals the maximum block size render prepares
// with.
constexpr int kBlockSizes[] { 1, 7, 128, 512, 4096 };

struct Event
{
    // With blocks of 512, an event at 700 is applied before the block at 1024, not at 700 itself.
    int position; // applied before the first block that starts at or after it
    std::function<void (VelaEngine&)> apply;
};

struct Case
{
    const char* name;
    int channels;
    // The engine is built with this flag, and render waits for the designs before any audio runs.
    bool matched; // needs the matched-design worker
    std::function<void (VelaEngine&)> setup;
    std::vector<Event> events;
    // Optional; when set, it edits the noise before processing.
    std::function<void (juce::AudioBuffer<float>&)> alterInput;
};

// Maps orders 1..10 onto 0..1 in ninths: order 1 gives 0, order 3 gives 2/9, and order 10 gives 1.
float slopeForOrder (int order) { return (float) (order - 1) / 9.0f; }

void bell (VelaEngine& e, int band, float gainDb, double q, int order)
{
    e.setBandQ (band, q);
    e.setBandSlope (band, slopeForOrder (order));
    e.setBandGain (band, gainDb);
}

// Bells of every order 1..10 spread over the whole range, with both signs.
void mixedOrders (VelaEngine& e)
{
    // Bands 2, 5, 8 and so on. Even bands boost and odd bands cut, by 1 + band % 11 dB, with Q 0.5
    // + band % 7 and order 1 + band % 10. Band 5 gets -6 dB, Q 5.5 and order 6. A step of 3 is
    // coprime to 10, so all ten orders occur.
    for (int band = 2; band < kNumBands; band += 3)
        bell (e, band, (band % 2 == 0 ? 1.0f : -1.0f) * (float) (1 + band % 11), 0.5 + (band % 7), 1 + band % 10);
}

void everyType (VelaEngine& e)
{
    mixedOrders (e);
    const int types[] { LowShelf, HighShelf, HighCut, LowCut, Notch, BandPass, AllPass };
    // Bands 10, 25, 40 and onward in steps of 15, like band 4 below, are all 1 mod 3, so none of
    // them overwrites one of mixedOrders' bells.
    int band = 10;
    for (int type : types)
    {
        e.setBandFilterType (band, type);
        e.setBandSlope (band, 0.4f);
        e.setBandGain (band, type == HighCut ? 0.0f : 4.0f);
        band += 15;
    }
    e.setBandFilterType (4, Notch);
    e.setBandSlope (4, 1.0f);
}

std::vector<Case> cases()
{
    return {
        { "orders 1..10 mixed", 2, false, mixedOrders, {}, {} },
        { "order-1 bells only", 2, false,
          [] (VelaEngine& e) { for (int b = 0; b < kNumBands; ++b) bell (e, b, b % 2 == 0 ? 3.0f : -2.0f, 4.318, 1); }, {}, {} },
        { "every band type", 2, false, everyType, {}, {} },
        { "mono", 1, false, everyType, {}, {} },
        { "gain and Q changes in flight", 2, false, mixedOrders,
          { { 700, [] (VelaEngine& e) { e.setBandQ (20, 9.0); e.setBandGain (23, 7.5f); } },
            { 1500, [] (VelaEngine& e) { e.setBandSlope (29, 1.0f); e.setBandGain (32, -11.0f); } },
            { 1530, [] (VelaEngine& e) { e.setBandQ (20, 2.0); e.setBandGain (41, 0.0f); } },
            { 3000, [] (VelaEngine& e) { e.setBandFilterType (44, LowShelf); e.setBandGain (47, 5.0f); } } },
          {} },
        { "mid- and side-only bands", 2, false, mixedOrders,
          { { 0, [] (VelaEngine& e) { e.setBandChannel (20, 1); e.setBandChannel (50, 2); e.setBandChannel (53, 2); } },
            { 2500, [] (VelaEngine& e) { e.setBandChannel (50, 0); } } },
          {} },
        { "bypass toggles", 2, false, mixedOrders,
          { { 900, [] (VelaEngine& e) { e.setBandBypass (38, true); e.setBandBypass (41, true); } },
            { 2100, [] (VelaEngine& e) { e.setBandBypass (38, false); } } },
          {} },
        { "Punchy", 2, false,
          [] (VelaEngine& e)
          {
              // Global settings are applied before the bells, so the bells are set on top of them.
              e.applyGlobalSettings (Punchy, British, 0.5f, 0.5f);
              mixedOrders (e);
          },
          {}, {} },
        { "matched high bells", 2, true,
          [] (VelaEngine& e)
          {
              // Bands 40, 42, 44 and so on, at +6 dB where the band is a multiple of 4 and -5 dB
              // otherwise.
              for (int band = 40; band < kNumBands; band += 2)
                  bell (e, band, band % 4 == 0 ? 6.0f : -5.0f, 2.0, 1 + band % 10);
          },
          {}, {} },
        // Few bands of different kinds: bells, matched bells and shelves share small groups.
        { "a few bands of mixed kinds", 2, true,
          [] (VelaEngine& e)
          {
              e.setBandFilterType (22, LowCut);
              e.setBandSlope (22, 0.143f);
              bell (e, 45, -2.5f, 2.0, 1);
              bell (e, 83, 2.0f, 1.2, 1);
              bell (e, 93, 2.5f, 1.5, 1);
              bell (e, 97, -4.0f, 3.0, 3);
              e.setBandFilterType (100, AllPass);
              e.setBandGain (100, 1.0f);
              e.setBandFilterType (110, HighShelf);
              e.setBandSlope (110, 0.0f);
              e.setBandGain (110, 2.0f);
          },
          { { 2000, [] (VelaEngine& e) { e.setBandGain (83, -3.0f); } },
            { 4000, [] (VelaEngine& e) { bell (e, 60, 3.0f, 1.0, 2); } } },
          {} },
        { "non-finite input", 2, false, mixedOrders, {},
          [] (juce::AudioBuffer<float>& in)
          {
              // NaN on channel 0 at 1000, +infinity on channel 1 at 3000, and -infinity on channel
              // 0 right after.
              in.setSample (0, 1000, std::numeric_limits<float>::quiet_NaN());
              in.setSample (1, 3000, std::numeric_limits<float>::infinity());
              in.setSample (0, 3001, -std::numeric_limits<float>::infinity());
          } },
        { "input beyond the float range after the bells", 2, false,
          [] (VelaEngine& e) { for (int b = 0; b < kNumBands; ++b) bell (e, b, 12.0f, 0.5, 10); }, {},
          [] (juce::AudioBuffer<float>& in) { in.setSample (0, 2000, 3.0e38f); } },
    };
}

juce::AudioBuffer<float> render (const Case& c, BandKernel::Path path, int blockSize)
{
    VelaEngine engine (c.matched);
    // The path is chosen before prepare, and the same seed of noise is used every time, so runs
    // differ only by path and block size.
    EXPECT_TRUE (engine.setKernelPath (path));
    // 4096 is the largest entry of kBlockSizes, so no sub-block exceeds the prepared maximum.
    engine.prepare ({ kRate, 4096, (juce::uint32) c.channels });
    c.setup (engine);
    if (c.matched)
    {
        EXPECT_TRUE (engine.waitForMatchedDesigns (20000));
    }

    auto buffer = noise (c.channels, kLength, 5);
    if (c.alterInput)
        c.alterInput (buffer);

    size_t nextEvent = 0;
    juce::dsp::AudioBlock<float> block (buffer);
    for (int start = 0; start < kLength; start += blockSize)
    {
        // All events due at or before this block's start are applied in order, so two events 30
        // samples apart can fall before the same block.
        while (nextEvent < c.events.size() && c.events[nextEvent].position <= start)
            c.events[nextEvent++].apply (engine);
        auto sub = block.getSubBlock ((size_t) start, (size_t) std::min (blockSize, kLength - start));
        // Processed in place, so the returned buffer holds the output.
        engine.process (sub);
    }
    return buffer;
}

int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int& channel)
{
    for (channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (std::memcmp (a.getReadPointer (channel) + i, b.getReadPointer (channel) + i, sizeof (float)) != 0)
                return i;
    // When nothing differs, channel is left equal to the channel count.
    return -1;
}

std::vector<BandKernel::Path> fastPaths()
{
    std::vector<BandKernel::Path> paths;
    // Only paths this CPU can run are tested, so the list may be empty and the comparisons
    // skipped.
    for (auto path : { BandKernel::Path::sse2, BandKernel::Path::avx2, BandKernel::Path::avx512 })
        if (BandKernel::isSupported (path))
            paths.push_back (path);
    return paths;
}
} // namespace

TEST (BandKernel, EveryPathMatchesThePerSamplePathBitForBit)
{
    for (const auto& c : cases())
        for (int blockSize : kBlockSizes)
        {
            // The reference output is rendered once per case and block size and shared by every
            // fast path.
            const auto expected = render (c, BandKernel::Path::reference, blockSize);
            for (auto path : fastPaths())
            {
                SCOPED_TRACE (std::string (c.name) + ", block " + std::to_string (blockSize) + ", " + BandKernel::pathName (path));
                const auto actual = render (c, path, blockSize);
                int channel = 0;
                const int at = firstDifference (expected, actual, channel);
                EXPECT_EQ (at, -1) << "channel " << channel << ": " << expected.getSample (channel, std::max (at, 0))
                                   << " vs " << actual.getSample (channel, std::max (at, 0));
            }
        }
}

TEST (BandKernel, NonFiniteInputRecoversAsThePerSamplePathDoes)
{
    // The per-sample rules: a non-finite bell output is replaced by its input, a
    // blown-up section is cleared. So NaN and infinity pass through where they
    // enter, and the audio after them is finite again.
    const auto all = cases();
    const auto& c = *std::find_if (all.begin(), all.end(), [] (const Case& k) { return std::string (k.name) == "non-finite input"; });
    for (auto path : fastPaths())
    {
        SCOPED_TRACE (BandKernel::pathName (path));
        const auto out = render (c, path, 128);
        // The NaN comes out where it went in, and so does the +infinity on channel 1.
        EXPECT_TRUE (std::isnan (out.getSample (0, 1000)));
        EXPECT_EQ (out.getSample (1, 3000), std::numeric_limits<float>::infinity());
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 3100; i < kLength; ++i)
                ASSERT_TRUE (std::isfinite (out.getSample (ch, i))) << ch << ", " << i;
    }
}

TEST (BandKernel, PathSelection)
{
    // SSE2 is taken as always available, and the best supported path must never be the reference
    // path.
    EXPECT_TRUE (BandKernel::isSupported (BandKernel::Path::sse2));
    EXPECT_TRUE (BandKernel::isSupported (BandKernel::bestSupportedPath()));
    EXPECT_NE (BandKernel::bestSupportedPath(), BandKernel::Path::reference);

    VelaEngine engine (false);
    EXPECT_EQ (engine.getKernelPath(), BandKernel::bestSupportedPath()) << "the engine starts on the best path";
    EXPECT_TRUE (engine.setKernelPath (BandKernel::Path::reference));
    EXPECT_EQ (engine.getKernelPath(), BandKernel::Path::reference);
    for (auto path : { BandKernel::Path::avx2, BandKernel::Path::avx512 })
        if (! BandKernel::isSupported (path))
        {
            // Refusing an unsupported path returns false and leaves the engine on the path it was
            // on.
            EXPECT_FALSE (engine.setKernelPath (path));
            EXPECT_EQ (engine.getKernelPath(), BandKernel::Path::reference) << "an unsupported path changes nothing";
        }
}
