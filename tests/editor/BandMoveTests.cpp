// Moving a band's settings to another band, as the SELECT knob and the band
// views do: where they land, what travels with them and what stays put.
#include "EditorFixture.h"

namespace
{
// One band's plain parameter values as the tests write and read them; type holds a filter-type
// enumerator such as Bell or LowShelf and is stored in its parameter as a float.
struct Settings
{
    float gain, q;
    int type;
    float slope;
};

class BandMove : public EditorFixture
{
protected:
    // Writes the four plain parameters, then mirrors them into the display designer, so both
    // copies that expectBand checks hold the same values before a move.
    void shape (int band, Settings s)
    {
        setPlain (VelaProcessor::getBandParamID (band), s.gain);
        setPlain (VelaProcessor::getBandQParamID (band), s.q);
        setPlain (VelaProcessor::getBandTypeParamID (band), (float) s.type);
        setPlain (VelaProcessor::getBandSlopeParamID (band), s.slope);
        editor->mirrorParametersIntoDisplayDesigner();
    }

    // Checks one band in the parameters and then in the display designer, so a move that updates
    // only one side still fails.
    void expectBand (int band, Settings s)
    {
        SCOPED_TRACE (testing::Message() << "band " << band);
        EXPECT_NEAR (plain (VelaProcessor::getBandParamID (band)), s.gain, 1e-3);
        EXPECT_NEAR (plain (VelaProcessor::getBandQParamID (band)), s.q, 1e-3);
        EXPECT_EQ ((int) plain (VelaProcessor::getBandTypeParamID (band)), s.type);
        EXPECT_NEAR (plain (VelaProcessor::getBandSlopeParamID (band)), s.slope, 1e-3);

        const auto& display = processor.getDisplayDesigner();
        EXPECT_NEAR (display.getBandGain (band), s.gain, 1e-3);
        EXPECT_NEAR (display.getBandQ (band), s.q, 1e-3);
        EXPECT_EQ (display.getBandType (band), s.type);
        EXPECT_NEAR (display.getBandSlope (band), s.slope, 1e-3);
    }

    // What a band reads after its settings have moved away; the Q of 4.318 is also what the type
    // menu gives a Bell.
    static constexpr Settings flat { 0.0f, 4.318f, Bell, 0.0f };
    static constexpr Settings boost { 6.0f, 2.0f, Bell, 0.0f };
    static constexpr Settings shelf { -4.5f, 0.9f, LowShelf, 0.5f };
};

TEST_F (BandMove, SettingsLandOnTheFirstFreeBandInTheDirectionOfTravel)
{
    // Bands 44 and 45 are shaped; 51 is a console-strip slot band; 30 is shaped.
    struct Case
    {
        int from, to, expected;
    };
    // Each case traces the rule: 40 → 44 finds 44 and 45 shaped and lands on 46; 40 → 30 going
    // down finds 30 shaped and lands on 29.
    const Case cases[] = {
        { 40, 43, 43 }, // free target
        { 40, 44, 46 }, // hops over shaped bands
        { 49, 51, 52 }, // hops over a strip slot band
        { 40, 31, 31 }, // downward, free target
        { 40, 30, 29 }, // downward past a shaped band
    };

    auto& e = open();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.from << " -> " << c.to);
        // Reset per case, so a band shaped by an earlier move can't block or shift a later one.
        e.resetAllBands();
        shape (44, boost);
        shape (45, boost);
        shape (30, boost);
        shape (c.from, shelf);

        // The return value is the band the settings landed on.
        EXPECT_EQ (e.graphView->moveBandSettings (c.from, c.to), c.expected);
        expectBand (c.expected, shelf);
        expectBand (c.from, flat);
        // An untouched shaped band keeps its settings whatever was hopped over.
        expectBand (44, boost);
    }
}

TEST_F (BandMove, NothingMovesWithoutAFreeBandOrWithBadIndices)
{
    auto& e = open();
    shape (118, boost);
    shape (119, shelf);
    shape (120, shelf);

    struct Case
    {
        int from, to;
    };
    // 119 and 120 are shaped, so 118 has no free band upwards; 118 → 118 is no move; -1 and 121
    // are rejected as indices. In each case the return value is the from band.
    const Case cases[] = { { 118, 119 }, { 118, 120 }, { 118, 118 }, { 118, -1 }, { 118, 121 }, { -1, 5 }, { 121, 5 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.from << " -> " << c.to);
        EXPECT_EQ (e.graphView->moveBandSettings (c.from, c.to), c.from);
        expectBand (118, boost);
        expectBand (119, shelf);
        expectBand (120, shelf);
        // Band 5 is the target of the bad-from cases and must stay flat.
        expectBand (5, flat);
    }
}

TEST_F (BandMove, RoutingAndBypassTravelWithTheBand)
{
    auto& e = open();
    shape (40, boost);
    // Gives band 40 channel 2 and turns on its bypass flag, both stored as per-band characters in
    // the state texts.
    processor.setBandRouting (40, 2, true);

    ASSERT_EQ (e.graphView->moveBandSettings (40, 47), 47);

    const auto& state = processor.parameters.state;
    // The substring covers bands 40 to 47: the last character is the landing band, and the leading
    // 0 shows the origin was reset.
    EXPECT_EQ (state["bandChannel"].toString().substring (40, 48), "00000002");
    EXPECT_EQ (state["bandBypass"].toString().substring (40, 48), "00000001");
    expectSideBypassCarried (processor, 40, 47);
    // Still exactly one routed band, so the move carries the routing rather than copying it.
    EXPECT_EQ (processor.getAudioEngine().getNumRoutedBands(), 1);
}

TEST_F (BandMove, AStripSlotBandTakesItsSlotAlong)
{
    auto& e = open();
    // The band that strip slot 1 holds by default.
    const int slotBand = GraphView::stripDefaultBands()[1];
    shape (slotBand, boost);

    const int landed = e.graphView->moveBandSettings (slotBand, slotBand + 2);
    ASSERT_EQ (landed, slotBand + 2);
    // The slot now points at the landing band, and the old band is no longer a slot band.
    EXPECT_EQ (e.graphView->stripSlotBands[1], landed);
    EXPECT_FALSE (e.graphView->isStripSlotBand (slotBand));
}

TEST (BandRouting, WritingDefaultsLeavesAbsentTextsAbsentAndShortTextsArePadded)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    VelaProcessor processor;
    auto& state = processor.parameters.state;

    // Writing channel 0 and no bypass to a state without the texts leaves both properties absent.
    processor.setBandRouting (3, 0, false);
    EXPECT_FALSE (state.hasProperty ("bandChannel"));
    EXPECT_FALSE (state.hasProperty ("bandBypass"));

    // A two-character text is padded with '0' up to kNumBands before band 5 is written, giving
    // "120001…"; band 0 reads its 1 from the first character and band 120 reads 0 from the
    // padding.
    state.setProperty ("bandChannel", "12", nullptr);
    processor.setBandRouting (5, 1, false);
    const auto text = state["bandChannel"].toString();
    EXPECT_EQ (text.length(), kNumBands);
    EXPECT_TRUE (text.startsWith ("120001"));
    EXPECT_EQ (processor.getBandChannel (0), 1);
    EXPECT_EQ (processor.getBandChannel (5), 1);
    EXPECT_EQ (processor.getBandChannel (120), 0);
}
} // namespace
