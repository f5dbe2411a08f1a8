// The band model: the one way the editor changes a band. Its writes reach the
// parameter (inside the caller's edit, as one host gesture per parameter), the
// display designer and the routing texts with one set of clamps, and the
// display designer follows parameters changed elsewhere with one threshold.
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

namespace
{
// Reads the parameter's normalised 0..1 value and converts it back through its range to plain
// units; the id must exist, since the pointer is used unchecked.
float plain (VelaProcessor& processor, const juce::String& id)
{
    auto* p = processor.parameters.getParameter (id);
    return p->convertFrom0to1 (p->getValue());
}

// Counts the host gestures each parameter sees.
struct GestureCounter : juce::AudioProcessorListener
{
    // Both change callbacks are empty because only gesture begin and end are counted.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++begun[index]; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ++ended[index]; }
    // Keyed by parameter index, so the size of begun is the number of distinct parameters that
    // started a gesture.
    std::map<int, int> begun, ended;
};

// Returns the index that the listener callbacks receive, so results can be looked up in
// GestureCounter's maps.
int parameterIndex (VelaProcessor& processor, const juce::String& id)
{
    return processor.parameters.getParameter (id)->getParameterIndex();
}
} // namespace

// Each case writes one out-of-range value through the model and expects the parameter and the
// display designer to agree on the clamped value; for example, a gain of 30 dB lands at 12 and -40
// dB at -12.
TEST (BandModel, WritesClampToTheParameterRangesAndReachTheDisplayDesigner)
{
    VelaProcessor processor;
    auto& model = processor.getBandModel();
    const auto& display = processor.getDisplayDesigner();

    // shown returns a double so that the float and double getters can both be checked against one
    // expected float.
    struct Case
    {
        const char* what;
        std::function<void()> write;
        const char* parameter;
        float expected;
        std::function<double()> shown;
    };
    const Case cases[] {
        { "gain above the range", [&] { model.setGain (10, 30.0f); }, "band10", 12.0f, [&] { return (double) display.getBandGain (10); } },
        { "gain below the range", [&] { model.setGain (10, -40.0f); }, "band10", -12.0f, [&] { return (double) display.getBandGain (10); } },
        { "Q below the range", [&] { model.setQ (10, 0.01); }, "bandQ10", 0.5f, [&] { return display.getBandQ (10); } },
        { "Q above the range", [&] { model.setQ (10, 100.0); }, "bandQ10", 20.0f, [&] { return display.getBandQ (10); } },
        { "slope above the range", [&] { model.setSlope (10, 3.0f); }, "bandSlope10", 1.0f, [&] { return (double) display.getBandSlope (10); } },
        { "type past the last", [&] { model.setType (10, 42); }, "bandType10", (float) AllPass, [&] { return (double) display.getBandType (10); } },
        { "type before the first", [&] { model.setType (10, -3); }, "bandType10", (float) Bell, [&] { return (double) display.getBandType (10); } },
    };
    // Every case writes band 10 in turn, so state carries over; the last gain written here (-12)
    // is what the final check below expects to survive the out-of-range writes.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.write();
        EXPECT_NEAR (plain (processor, c.parameter), c.expected, 1e-4f);
        EXPECT_NEAR (c.shown(), c.expected, 1e-4);
    }

    // A drag's exact value stays on the graph; the parameter keeps its steps.
    model.setQ (10, 1.99446);
    // The parameter rounds Q to its step (1.99446 becomes 1.994), while the display keeps the
    // exact drag value, so the display does not merely read the parameter back.
    EXPECT_NEAR (plain (processor, "bandQ10"), 1.994f, 1e-4f);
    EXPECT_DOUBLE_EQ (display.getBandQ (10), 1.99446);

    // Bands outside the table are ignored, whatever the write.
    model.set (-1, { 6.0f, 2.0, LowShelf, 0.5f, 1, true });
    // kNumBands is one past the last index, just as -1 is one before the first; both writes carry
    // non-default settings that must leave no trace.
    model.set (kNumBands, { 6.0f, 2.0, LowShelf, 0.5f, 1, true });
    // Reading a band outside the table yields default settings.
    EXPECT_EQ (model.get (kNumBands), BandSettings {});
    EXPECT_EQ (plain (processor, "band10"), -12.0f); // the last in-range write
}

TEST (BandModel, SetAndGetRoundTripEverySettingAndResetReturnsTheDefaults)
{
    VelaProcessor processor;
    auto& model = processor.getBandModel();
    // Every field differs from the defaults checked after reset, so a field that is not written or
    // not reset would show up.
    const BandSettings shaped { -7.5f, 2.5, HighCut, 0.4f, 2, true };

    model.set (33, shaped);
    const auto read = model.get (33);
    EXPECT_NEAR (read.gainDb, shaped.gainDb, 1e-4f);
    // A looser tolerance is used because Q comes back through the parameter's step.
    EXPECT_NEAR (read.q, shaped.q, 1e-3);
    EXPECT_EQ (read.type, shaped.type);
    EXPECT_NEAR (read.slope, shaped.slope, 1e-4f);
    EXPECT_EQ (read.channel, 2);
    EXPECT_TRUE (read.bypassed);
    // A generic lambda, so the same checks run on the audio engine and the display designer, two
    // types that share these getter names.
    const auto expectRouted = [] (const auto& engine)
    {
        EXPECT_EQ (engine.getBandChannel (33), 2);
        EXPECT_TRUE (engine.isBandBypassed (33));
    };
    expectRouted (processor.getAudioEngine());
    expectRouted (processor.getDisplayDesigner());

    model.reset (33);
    const auto reset = model.get (33);
    EXPECT_EQ (reset.type, Bell);
    EXPECT_EQ (reset.gainDb, 0.0f);
    EXPECT_NEAR (reset.q, BandSettings::kDefaultQ, 1e-3);
    EXPECT_EQ (reset.slope, 0.0f);
    EXPECT_EQ (reset.channel, 0);
    EXPECT_FALSE (reset.bypassed);
    // Reset also clears routing, so the engine is left with no routed band.
    EXPECT_EQ (processor.getAudioEngine().getNumRoutedBands(), 0);
}

TEST (BandModel, WritesInsideAnEditGiveEachParameterOneGestureAndOneUndoStep)
{
    VelaProcessor processor;
    GestureCounter gestures;
    processor.addListener (&gestures);
    auto& model = processor.getBandModel();
    {
        // The edit covers everything up to the closing brace; all writes inside it must form one
        // gesture per parameter and one undo step.
        const ScopedEdit edit (processor.getEditHistory(), "test");
        // Three writes to the same parameter must still produce only one gesture.
        for (float gain : { 1.0f, 2.0f, 3.0f })
            model.setGain (50, gain);
        // Channel and bypass change here, but they must start no parameter gesture, as the size
        // check below confirms.
        model.setRouting (50, 1, true);
    }
    processor.removeListener (&gestures);

    const int gain = parameterIndex (processor, "band50");
    EXPECT_EQ (gestures.begun[gain], 1);
    EXPECT_EQ (gestures.ended[gain], 1);
    EXPECT_EQ (gestures.begun.size(), 1u); // nothing else moved
    // ASSERT, because the undo below relies on exactly one step existing.
    ASSERT_EQ (processor.getEditHistory().getNumUndoSteps(), 1u);

    // A single undo must restore both the gain and the routing, which shows they were recorded in
    // the same step.
    ASSERT_TRUE (processor.getEditHistory().undo());
    const auto undone = model.get (50);
    EXPECT_EQ (undone.gainDb, 0.0f);
    EXPECT_EQ (undone.channel, 0);
    EXPECT_FALSE (undone.bypassed);
}

TEST (BandModel, TheDisplayDesignerFollowsParametersPastOneThreshold)
{
    VelaProcessor processor;
    auto& model = processor.getBandModel();
    auto& display = processor.getDisplayDesigner();

    // Sets the parameters directly rather than through the model, as a change made elsewhere
    // would.
    testing_helpers::setBand (processor, 70, 4.0f, 3.0f, LowShelf, 0.25f);
    for (int band = 0; band < kNumBands; ++band)
        model.mirrorIntoDisplay (band);
    EXPECT_EQ (display.getBandType (70), LowShelf);
    EXPECT_FLOAT_EQ (display.getBandGain (70), 4.0f);
    EXPECT_NEAR (display.getBandQ (70), 3.0, 1e-6);
    EXPECT_FLOAT_EQ (display.getBandSlope (70), 0.25f);

    // A value the display already shows within the threshold is left alone,
    // so the graph keeps a drag's exact value instead of the parameter's step.
    display.setBandGain (70, 4.0f + 0.0004f);
    // A difference of 0.0004 is left alone while 0.002 is replaced, so the threshold lies between
    // these two values.
    model.mirrorIntoDisplay (70);
    EXPECT_FLOAT_EQ (display.getBandGain (70), 4.0004f);
    display.setBandGain (70, 4.0f + 0.002f);
    model.mirrorIntoDisplay (70);
    EXPECT_FLOAT_EQ (display.getBandGain (70), 4.0f);
}

// The one read of a band's parameters that the audio engine's per-block push
// and the band model share.
TEST (BandParameterValues, ReadKeepsTheLastValidValueForWhatIsNotFiniteAndKeepsTheTypeKnown)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    BandSettings lastValid;
    lastValid.gainDb = -3.0f;
    lastValid.q = 2.0;
    lastValid.type = HighShelf;
    lastValid.slope = 0.5f;
    lastValid.channel = 2;
    lastValid.bypassed = true;

    struct Case
    {
        const char* what;
        float gain, q, type, slope;
        BandSettings expected;
    };
    // Expected values start from lastValid, so every case also requires channel and bypassed to
    // come from lastValid rather than from the atomics.
    auto with = [&] (float gain, double q, int type, float slope)
    {
        auto s = lastValid;
        s.gainDb = gain;
        s.q = q;
        s.type = type;
        s.slope = slope;
        return s;
    };
    const Case cases[] {
        { "finite values", 6.0f, 0.75f, (float) Notch, 0.25f, with (6.0f, 0.75, Notch, 0.25f) },
        { "NaN everywhere", nan, nan, nan, nan, lastValid },
        { "infinities", inf, -inf, inf, -inf, lastValid },
        { "a fractional type truncates", 1.0f, 1.0f, 2.9f, 0.0f, with (1.0f, 1.0, HighShelf, 0.0f) },
        { "a type past the last", 1.0f, 1.0f, 42.0f, 0.0f, with (1.0f, 1.0, AllPass, 0.0f) },
        { "a type before the first", 1.0f, 1.0f, -5.0f, 0.0f, with (1.0f, 1.0, Bell, 0.0f) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // read dereferences pointers to these atomics, so they must outlive values.
        std::atomic<float> gain { c.gain }, q { c.q }, type { c.type }, slope { c.slope };
        const BandParameterValues values { &gain, &q, &type, &slope };
        EXPECT_EQ (values.read (lastValid), c.expected);
    }

    // With no pointers set, read returns lastValid unchanged.
    EXPECT_EQ (BandParameterValues {}.read (lastValid), lastValid) << "missing parameters";
}
