// The colour stages at levels far beyond full scale, as floating-point hosts pass
// them between plug-ins: the saturators stay within a few dB of what Normal mode
// gives for the same input, and the output goes silent when the input stops.

#include "EngineTestAccess.h"
#include "TestHelpers.h"

#include <functional>

using namespace testing_helpers;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

struct Mode
{
    int mode, voice;
    const char* name;
};

const Mode kColourModes[] { { Console, British, "Console British" },
                            { Console, American, "Console American" },
                            { Console, Air, "Console Air" },
                            { MasterTube, British, "Master Tube" } };

struct Signal
{
    const char* name;
    std::function<float (int, juce::Random&)> sample;
    bool boostTopBands;
};

float hundredHertz (int i) { return (float) std::sin (juce::MathConstants<double>::twoPi * 100.0 * i / kRate); }

const Signal kSignals[] {
    { "+40 dBFS sine", [] (int i, juce::Random&) { return 100.0f * hundredHertz (i); }, false },
    { "+40 dBFS square", [] (int i, juce::Random&) { return hundredHertz (i) >= 0.0f ? 100.0f : -100.0f; }, false },
    { "-20 dBFS noise on 25 boosted top bands", [] (int, juce::Random& r) { return 0.1f * (2.0f * r.nextFloat() - 1.0f); }, true },
};

struct Outcome
{
    double peakDb, afterStopDb;
};

// One second of the signal, then one of silence, through an engine in the mode;
// the level after the stop is the peak over 0.5 .. 1 s after the last input
// sample. Without an oversampler the engine runs no colour stage: the same band
// designs alone.
Outcome run (const Mode& m, const Signal& signal, bool withColourStage)
{
    auto owner = std::make_unique<VelaEngine> (false);
    auto& engine = *owner;
    engine.applyGlobalSettings (m.mode, m.voice, 0.5f, 0.5f);
    engine.prepare ({ kRate, (juce::uint32) kBlock, 2 });
    if (signal.boostTopBands)
        for (int band = 96; band < kNumBands; ++band)
        {
            engine.setBandQ (band, 4.318);
            engine.setBandGain (band, 12.0f);
        }
    if (! withColourStage)
        ColourStageTestAccess::removeOversampler (VelaEngineTestAccess::colourStage (engine));

    const int length = (int) kRate, silence = (int) kRate;
    juce::AudioBuffer<float> buffer (2, length + silence);
    buffer.clear();
    juce::Random random (11);
    for (int i = 0; i < length; ++i)
    {
        const float x = signal.sample (i, random);
        buffer.setSample (0, i, x);
        buffer.setSample (1, i, x);
    }
    juce::dsp::AudioBlock<float> whole (buffer);
    for (int start = 0; start < buffer.getNumSamples(); start += kBlock)
    {
        auto block = whole.getSubBlock ((size_t) start, (size_t) std::min (kBlock, buffer.getNumSamples() - start));
        engine.process (block);
    }

    const auto dB = [] (float v) { return 20.0 * std::log10 (std::max (v, 1.0e-30f)); };
    const int quietFrom = length + silence / 2;
    return { dB (buffer.getMagnitude (0, length + 256)), dB (buffer.getMagnitude (quietFrom, length + silence - quietFrom)) };
}
} // namespace

// The mode's band designs differ from Normal's (the modes scale the Q of
// boosts, and 25 neighbouring +12 dB bells add up differently), so the colour
// stage is held to what the same bands give on their own: with flat bands that
// is Normal mode's output, the input itself.
TEST (ColourBounds, SaturatorsStayWithinSixDecibelsOfTheBandsAndFallSilentAfterTheInput)
{
    for (const auto& signal : kSignals)
        for (const auto& m : kColourModes)
        {
            SCOPED_TRACE (testing::Message() << m.name << ", " << signal.name);
            const auto bandsAlone = run (m, signal, false);
            const auto coloured = run (m, signal, true);
            EXPECT_LE (coloured.peakDb, bandsAlone.peakDb + 6.0) << "the bands alone peak at " << bandsAlone.peakDb << " dBFS";
            EXPECT_LT (coloured.afterStopDb, -100.0);
        }
}
