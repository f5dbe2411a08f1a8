// Settings that change while audio runs: steps and switches must not click,
// ramps must keep a boosted bell's level where it belongs and always arrive,
// and an offline bounce must not depend on how fast the matched designer is.
// The signal is a 196 Hz sine at -6 dBFS on band 39 (G3), at 48 kHz in 512-frame
// host blocks; "splatter" is the output's peak above 3 kHz, where a clean sine
// has nothing, so a discontinuity shows there.

#include "TestHelpers.h"
#include "engine/matched/MatchedDesignThread.h"

#include <cmath>
#include <functional>
#include <thread>

using namespace testing_helpers;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kToneBand = 39;
constexpr double kToneHz = 196.0;
constexpr float kToneAmplitude = 0.5f;

using Edit = std::function<void (VelaProcessor&)>;

// Level of the tone in a Hann-windowed stretch, in dB relative to full scale
// amplitude (a sine of amplitude 1 reads 0 dB).
double toneLevelDb (const juce::AudioBuffer<float>& buffer, int channel, int start, int length)
{
    std::complex<double> sum {};
    double windowSum = 0.0;
    for (int n = 0; n < length; ++n)
    {
        const double w = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * n / length);
        sum += w * (double) buffer.getSample (channel, start + n)
               * std::polar (1.0, -juce::MathConstants<double>::twoPi * kToneHz * (start + n) / kRate);
        windowSum += w;
    }
    return 20.0 * std::log10 (2.0 * std::abs (sum) / windowSum);
}

struct Rig
{
    VelaProcessor processor;

    explicit Rig (const Edit& setup, int blockSize = kBlock)
    {
        setup (processor);
        prepare (processor, kRate, blockSize);
    }

    // Runs the tone (the right channel at half level, so mid and side both
    // carry it) for `seconds`, calling `onBlock` with each block's index first.
    juce::AudioBuffer<float> run (double seconds, int blockSize, const std::function<void (int)>& onBlock)
    {
        const int length = (int) (seconds * kRate);
        auto signal = sine (2, length, kToneHz, kRate, kToneAmplitude);
        signal.applyGain (1, 0, length, 0.5f);
        juce::MidiBuffer midi;
        for (int start = 0, index = 0; start < length; start += blockSize, ++index)
        {
            onBlock (index);
            const int n = std::min (blockSize, length - start);
            juce::AudioBuffer<float> view (signal.getArrayOfWritePointers(), 2, start, n);
            processor.processBlock (view, midi);
        }
        return signal;
    }

    void silence (double seconds, int blockSize)
    {
        juce::AudioBuffer<float> zeros (2, (int) (seconds * kRate));
        zeros.clear();
        processInBlocks (processor, zeros, blockSize);
    }
};

Edit bell (float gain, float q = 4.318f, int type = Bell, float slope = 0.0f)
{
    return [=] (VelaProcessor& p) { setBand (p, kToneBand, gain, q, type, slope); };
}

Edit routing (int channel, bool bypassed)
{
    return [=] (VelaProcessor& p) { p.setBandRouting (kToneBand, channel, bypassed); };
}

Edit both (Edit a, Edit b)
{
    return [=] (VelaProcessor& p) { a (p), b (p); };
}

Edit plain (const char* id, float value)
{
    return [=] (VelaProcessor& p) { setPlain (p, id, value); };
}
} // namespace

//==============================================================================
// One change between two blocks, after the tone has run steadily for half a
// second: no change of a band's value, type, bypass or routing may splatter.
TEST (SoundInMotion, BandStepsAndSwitchesDoNotClick)
{
    struct Case
    {
        const char* name;
        Edit before, change;
    };
    const Case cases[] {
        { "gain +12 to 0", bell (12.0f), plain ("band39", 0.0f) },
        { "gain -12 to 0", bell (-12.0f), plain ("band39", 0.0f) },
        { "gain 0 to +12", bell (0.0f), plain ("band39", 12.0f) },
        { "Q 4.3 to 20 at +12", bell (12.0f), plain ("bandQ39", 20.0f) },
        { "slope 0 to 1 at +12", bell (12.0f), plain ("bandSlope39", 1.0f) },
        { "bell to low shelf", bell (6.0f), plain ("bandType39", (float) LowShelf) },
        { "bell to high cut", bell (6.0f), plain ("bandType39", (float) HighCut) },
        { "low cut to bell", bell (6.0f, 0.7071f, LowCut, 0.5f), plain ("bandType39", (float) Bell) },
        { "low shelf to high shelf", bell (6.0f, 0.7f, LowShelf), plain ("bandType39", (float) HighShelf) },
        { "bypass a boosted band", bell (12.0f), routing (0, true) },
        { "bring back a bypassed band", both (bell (12.0f), routing (0, true)), routing (0, false) },
        { "boosted band to mid only", bell (12.0f), routing (1, false) },
        { "boosted band to side only", bell (12.0f), routing (2, false) },
        { "side only back to stereo", both (bell (12.0f), routing (2, false)), routing (0, false) },
        { "another band routed beside a boosted one", bell (12.0f),
          [] (VelaProcessor& p) { p.setBandRouting (80, 1, false); } },
    };

    for (const auto& c : cases)
    {
        Rig rig (c.before);
        const int changeBlock = (int) (0.5 * kRate) / kBlock;
        const auto out = rig.run (1.0, kBlock, [&] (int block) {
            if (block == changeBlock)
                c.change (rig.processor);
        });
        // ...and the change arrives: the tone ends at the level of a band set
        // that way from the start.
        Rig reference (both (c.before, c.change));
        const auto settled = reference.run (1.0, kBlock, [] (int) {});
        const int tail = out.getNumSamples() - 4096;
        EXPECT_LE (splatterDb (out, kRate, (int) (0.3 * kRate)), -60.0) << c.name;
        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_NEAR (toneLevelDb (out, ch, tail, 4096), toneLevelDb (settled, ch, tail, 4096), 0.05)
                << c.name << ", channel " << ch;
        }
    }
}

// A bell's centre sits at its gain whatever its Q or slope, so ramping either
// on a boosted bell must leave the level at the centre where it is.
TEST (SoundInMotion, QAndSlopeRampsKeepABoostedBellsCentreLevel)
{
    struct Case
    {
        const char* name;
        float gain, q, slope;
        const char* id;
        float from, to;
    };
    const Case cases[] {
        { "Q 20 to 10", 12.0f, 20.0f, 0.0f, "bandQ39", 20.0f, 10.0f },
        { "Q 1 to 30", 12.0f, 1.0f, 0.0f, "bandQ39", 1.0f, 30.0f },
        { "slope 0 to 1 at Q 20", 12.0f, 20.0f, 0.0f, "bandSlope39", 0.0f, 1.0f },
        { "slope 1 to 0 at Q 8, cut", -12.0f, 8.0f, 1.0f, "bandSlope39", 1.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        Rig rig (bell (c.gain, c.q, Bell, c.slope));
        const int rampStart = (int) (1.0 * kRate) / kBlock;
        const int rampBlocks = (int) kRate / kBlock;
        const auto out = rig.run (3.0, kBlock, [&] (int block) {
            const int k = block - rampStart;
            if (k >= 0 && k <= rampBlocks)
                setPlain (rig.processor, c.id, c.from + (c.to - c.from) * (float) k / (float) rampBlocks);
        });

        const double staticDb = toneLevelDb (out, 0, (int) (0.9 * kRate) - 4096, 4096);
        EXPECT_NEAR (staticDb - 20.0 * std::log10 ((double) kToneAmplitude), (double) c.gain, 0.1) << c.name;

        double worst = 0.0;
        for (int start = (int) (0.9 * kRate); start + 2048 <= out.getNumSamples(); start += 512)
            worst = std::max (worst, std::abs (toneLevelDb (out, 0, start, 2048) - staticDb));
        EXPECT_LE (worst, 1.5) << c.name;
    }
}

// However small each block's step and however short the blocks, the value a
// ramp ends on is what the engine runs: the band responds as one set to that
// value from the start.
TEST (SoundInMotion, EveryRampArrivesAtEveryBlockSize)
{
    struct Case
    {
        const char* name;
        Edit setup;
        const char* id;
        float from, to;
    };
    const Case cases[] {
        { "high cut slope 0 to 1", bell (0.0f, 0.7071f, HighCut, 0.0f), "bandSlope39", 0.0f, 1.0f },
        { "bell slope 0 to 0.5", bell (9.0f, 4.0f, Bell, 0.0f), "bandSlope39", 0.0f, 0.5f },
        { "shelf slope 0.1 to 0.6", bell (6.0f, 0.7f, LowShelf, 0.1f), "bandSlope39", 0.1f, 0.6f },
        { "bell gain 0 to 0.3", bell (0.0f), "band39", 0.0f, 0.3f },
        { "bell Q 4 to 4.6", bell (9.0f, 4.0f), "bandQ39", 4.0f, 4.6f },
    };

    for (const int blockSize : { 1, 32, 512, 4096 })
        for (const auto& c : cases)
        {
            const auto where = std::string (c.name) + ", blocks of " + std::to_string (blockSize);
            Rig ramped (c.setup, blockSize);
            const int rampBlocks = std::max (1, (int) (0.5 * kRate) / blockSize);
            ramped.run (1.0, blockSize, [&] (int block) {
                if (block <= rampBlocks)
                    setPlain (ramped.processor, c.id, c.from + (c.to - c.from) * (float) block / (float) rampBlocks);
            });

            Rig settled (both (c.setup, plain (c.id, c.to)), blockSize);
            settled.run (0.1, blockSize, [] (int) {});
            for (auto* rig : { &ramped, &settled })
                rig->silence (0.5, blockSize);

            const auto h = impulseResponse (ramped.processor, 1 << 16, blockSize);
            const auto reference = impulseResponse (settled.processor, 1 << 16, blockSize);
            for (const double hz : { 98.0, 196.0, 392.0, 1000.0 })
                EXPECT_NEAR (magnitudeDbAt (h, hz, kRate), magnitudeDbAt (reference, hz, kRate), 0.01)
                    << where << " at " << hz << " Hz";
        }
}

//==============================================================================
namespace
{
// The processor's designer, slowed where it hurts most: between announcing a
// result and telling the audio thread to look for it. The pause widens that
// moment so the test does not depend on luck; nothing here measures time.
class SlowDesigner : public VelaEngine::MatchedDesignThread
{
public:
    using MatchedDesignThread::MatchedDesignThread;

protected:
    void resultAnnounced() override { std::this_thread::sleep_for (std::chrono::milliseconds (5)); }
};

juce::AudioBuffer<float> offlineBounce (bool slowDesigner)
{
    VelaProcessor processor;
    if (slowDesigner)
        processor.getAudioEngine().replaceMatchedDesignThread (
            std::make_unique<SlowDesigner> (processor.getAudioEngine()));
    return bounceAutomatedHighBell (processor);
}
} // namespace

// Offline, a high bell automated mid-bounce gets each matched design at the same
// sample however slowly the designer works.
TEST (SoundInMotion, OfflineBouncesDoNotDependOnTheDesignersSpeed)
{
    const auto reference = offlineBounce (false);
    const auto slow = offlineBounce (true);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < reference.getNumSamples(); ++i)
            ASSERT_EQ (reference.getSample (ch, i), slow.getSample (ch, i)) << "channel " << ch << " sample " << i;
}
