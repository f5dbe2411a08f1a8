// The console strip and the band list: which bands they show, their layout,
// value texts, knob and drag edits, band moves and the type menu.
#include "EditorFixture.h"
#include "editor/panels/BandListView.h"
#include "editor/panels/BandStripView.h"
#include "editor/panels/BandValueText.h"

namespace
{
using Rect = juce::Rectangle<int>;

// A view on a bare processor, laid out at the editor's list area size, with
// the display designer as the views read it.
class BandViews : public ::testing::Test
{
protected:
    // The views read band data from the display designer, so the fixtures shape bands there rather
    // than through the parameters.
    DisplayDesigner& engine() { return processor.getDisplayDesigner(); }

    // Writes only to the display designer; the parameters are not touched, so the knob and drag
    // tests can check that edits reach both.
    void shape (int band, float gainDb, int type = Bell, double q = 2.0, float slope = 0.0f)
    {
        engine().setBandFilterType (band, type);
        engine().setBandGain (band, gainDb);
        engine().setBandQ (band, q);
        engine().setBandSlope (band, slope);
    }

    // Turns the parameter's normalised value into its plain range, using the parameter's own
    // range.
    float plain (const juce::String& id)
    {
        auto* p = processor.parameters.getParameter (id);
        return p->convertFrom0to1 (p->getValue());
    }

    // Runs the message loop for 30 ms so that work posted asynchronously, such as removing a
    // column after a drag, gets done.
    void pump() { juce::MessageManager::getInstance()->runDispatchLoopUntil (30); }

    juce::ScopedJuceInitialiser_GUI juceInit;
    VelaProcessor processor;
};

class Strip : public BandViews
{
protected:
    void SetUp() override { view.setBounds (0, 0, 504, 185); }
    // The layout numbers the Strip tests expect (content 232 × 176, columns 116 wide) follow from
    // these bounds.
    BandStripView view { &processor, nullptr };
};

class List : public BandViews
{
protected:
    void SetUp() override { view.setBounds (0, 0, 504, 185); }

    // Refreshes first, so a row exists for bands shaped since the view was built.
    BandListView::Row& firstRow()
    {
        view.refreshNow();
        return view.row (0);
    }

    // Centre of a field's column in a row, at the row's vertical middle.
    juce::Point<float> centreOf (BandListView::Row& row, int column)
    {
        // Column 0 is the 24 px leading column, which has no field; 1 is frequency, 2 type, 3
        // gain, 4 Q and 5 slope.
        return BandListView::columnsFor (row.getLocalBounds())[(size_t) column].getCentre().toFloat();
    }

    // A positive dy moves the mouse up, because screen y falls as it rises; the press point is
    // passed as the second position of both events, so distance is measured from the press.
    void drag (BandListView::Row& row, int column, float dy)
    {
        const auto down = centreOf (row, column);
        row.mouseDown (mouseEventOn (row, down, down));
        row.mouseDrag (mouseEventOn (row, down.translated (0.0f, -dy), down));
    }

    BandListView view { &processor, nullptr };
};

// Moves like the editor's band move, with band 41 reserved (a strip slot):
// a move onto it lands one band further in the direction of travel.
struct ReservingMover
{
    // Records every call. A request onto 41 lands one band further in the direction of travel: 40
    // → 41 gives 42, and 42 → 41 gives 40. Any other target is taken as asked.
    int operator() (int from, int to)
    {
        calls.push_back ({ from, to });
        if (to == from)
            return from;
        return to == 41 ? (to > from ? 42 : 40) : to;
    }
    std::vector<std::pair<int, int>> calls;
};

//==============================================================================
TEST (BandValueTexts, RoundingAndTexts)
{
    // Halves go to the even neighbour (0.5 → 0, 2.5 → 2, 4.5 → 4, -1.5 → -2); other values round
    // to the nearest integer (2.4 → 2, -2.6 → -3).
    const std::pair<double, int> roundings[] = { { 0.5, 0 },  { 1.5, 2 },   { 2.5, 2 },  { -0.5, 0 },
                                                 { -1.5, -2 }, { 2.4, 2 },  { -2.6, -3 }, { 4.5, 4 } };
    for (auto [value, expected] : roundings)
        EXPECT_EQ (BandValueText::roundHalfEven (value), expected) << value;

    // The slope is scaled to steps 0 to 9: 0.5 × 9 = 4.5, which rounds half-even to 4.
    EXPECT_EQ (BandValueText::slopeStep (0.5f), 4); // 4.5 rounds to even
    EXPECT_EQ (BandValueText::slopeStep (1.0f), 9);
    // The texts 12, 54 and 96 lie on a straight line in the slope value rather than the rounded
    // step: 0.5 gives step 4 yet "54".
    EXPECT_EQ (BandValueText::slope (0.5f), "54");
    EXPECT_EQ (BandValueText::slope (0.0f), "12");
    EXPECT_EQ (BandValueText::slope (1.0f), "96");

    // Gain always carries a sign and one decimal, and negative zero still shows "+0.0"; -2.54
    // shows "-2.5".
    EXPECT_EQ (BandValueText::gain (0.0f), "+0.0");
    EXPECT_EQ (BandValueText::gain (-0.0f), "+0.0");
    EXPECT_EQ (BandValueText::gain (12.0f), "+12.0");
    EXPECT_EQ (BandValueText::gain (-2.54f), "-2.5");

    // In these cases values below 1 kHz show whole hertz (987.77 → "988 Hz") and from 1046.5 Hz
    // upwards show kHz with one decimal.
    EXPECT_EQ (BandValueText::frequency (440.0), "440 Hz");
    EXPECT_EQ (BandValueText::frequency (987.77), "988 Hz");
    EXPECT_EQ (BandValueText::frequency (1046.5), "1.0 kHz");
    EXPECT_EQ (BandValueText::frequency (21096.0), "21.1 kHz");
    EXPECT_EQ (BandValueText::q (4.318), "4.32");

    // Letters are separated by single spaces, so a one-letter caption is unchanged.
    EXPECT_EQ (BandValueText::letterSpaced ("SLOPE"), "S L O P E");
    EXPECT_EQ (BandValueText::letterSpaced ("Q"), "Q");
}

//==============================================================================
TEST_F (Strip, ShowsBandsByTheViewsOwnRuleInBandOrder)
{
    struct Case
    {
        int band;
        float gainDb;
        int type;
        bool shown;
    };
    // Bells at 0.05 dB are hidden while 0.06 dB and -0.06 dB are shown; shelves at 0 dB are
    // hidden; notch, cuts, all-pass and band-pass show at 0 dB. Bands are shaped out of order, and
    // the expected list follows band order.
    const Case cases[] = {
        { 10, 0.05f, Bell, false },    { 20, 0.06f, Bell, true },       { 30, 0.0f, LowShelf, false },
        { 35, 0.0f, HighShelf, false }, { 40, 0.0f, Notch, true },      { 50, 0.0f, HighCut, true },
        { 60, -3.0f, LowShelf, true },  { 70, 0.0f, AllPass, true },    { 80, 0.0f, BandPass, true },
        { 90, -0.06f, Bell, true },     { 100, 0.0f, LowCut, true },
    };
    std::vector<int> expected;
    for (const auto& c : cases)
    {
        shape (c.band, c.gainDb, c.type);
        if (c.shown)
            expected.push_back (c.band);
    }

    // refreshNow rebuilds the columns at once instead of waiting for a scheduled refresh.
    view.refreshNow();
    EXPECT_EQ (view.shapedBands, expected);
    ASSERT_EQ (view.numColumns(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (view.column (i).bandIndex, expected[i]);
}

TEST_F (Strip, NoColumnsWhenEverythingIsFlat)
{
    view.refreshNow();
    EXPECT_EQ (view.numColumns(), 0u);
    // With no columns the content stays 1 px wide rather than 0.
    EXPECT_EQ (view.content.getWidth(), 1);

    // A flattened band loses its column at the next refresh.
    shape (40, 3.0f);
    view.refreshNow();
    ASSERT_EQ (view.numColumns(), 1u);
    shape (40, 0.0f);
    view.refreshNow();
    EXPECT_EQ (view.numColumns(), 0u);
}

TEST_F (Strip, ColumnLayoutAtTheEditorsListSize)
{
    shape (40, 3.0f);
    shape (50, 3.0f);
    view.refreshNow();
    ASSERT_EQ (view.numColumns(), 2u);

    // Two columns of 116 px give 232; each column is 176 high inside the 185 px view.
    EXPECT_EQ (view.content.getBounds(), Rect (0, 0, 232, 176));
    EXPECT_EQ (view.column (1).getBounds(), Rect (116, 0, 116, 176));

    auto& c = view.column (0);
    // Each column holds two rows of 50 px knobs (y 32 and 105) in halves x 4–58 and 58–112; a
    // caption sits just above each knob (24 + 8 = 32) and a value text just below it (32 + 50 =
    // 82).
    EXPECT_EQ (c.typeLabelArea, Rect (4, 3, 108, 15));
    EXPECT_EQ (c.gainKnob.getBounds(), Rect (6, 32, 50, 50));
    EXPECT_EQ (c.freqKnob.getBounds(), Rect (60, 32, 50, 50));
    EXPECT_EQ (c.qKnob.getBounds(), Rect (6, 105, 50, 50));
    EXPECT_EQ (c.slopeKnob.getBounds(), Rect (60, 105, 50, 50));
    EXPECT_EQ (c.captionAreas[0], Rect (4, 24, 54, 8));
    EXPECT_EQ (c.valueAreas[1], Rect (58, 82, 54, 11));
    EXPECT_EQ (c.captionAreas[3], Rect (58, 97, 54, 8));
    EXPECT_EQ (c.valueAreas[2], Rect (4, 155, 54, 11));
}

TEST_F (Strip, KnobsShowTheModelAndWriteBothParameterAndDisplayDesigner)
{
    shape (40, -4.0f, LowShelf, 1.5, 0.5f);
    view.refreshNow();
    auto& c = view.column (0);
    // The slope knob works in steps and the frequency knob's value is the band index itself.
    EXPECT_DOUBLE_EQ (c.gainKnob.getValue(), -4.0);
    EXPECT_NEAR (c.qKnob.getValue(), 1.5, 1e-9);
    EXPECT_DOUBLE_EQ (c.slopeKnob.getValue(), 4.0); // slope 0.5 sits on step 4
    EXPECT_DOUBLE_EQ (c.freqKnob.getValue(), 40.0);

    std::vector<int> edited;
    view.onBandEdited = [&] (int band) { edited.push_back (band); };
    // Synchronous notification runs the knob callbacks before setValue returns, so the checks can
    // follow straight after.
    c.gainKnob.setValue (5.5, juce::sendNotificationSync);
    // Step 9 turns back into slope 9 / 9 = 1.0.
    c.slopeKnob.setValue (9.0, juce::sendNotificationSync);
    c.qKnob.setValue (3.0, juce::sendNotificationSync);

    EXPECT_NEAR (plain (VelaProcessor::getBandParamID (40)), 5.5f, 1e-4);
    EXPECT_FLOAT_EQ (engine().getBandGain (40), 5.5f);
    EXPECT_NEAR (plain (VelaProcessor::getBandSlopeParamID (40)), 1.0f, 1e-4);
    EXPECT_FLOAT_EQ (engine().getBandSlope (40), 1.0f);
    EXPECT_NEAR (plain (VelaProcessor::getBandQParamID (40)), 3.0f, 1e-3);
    EXPECT_NEAR (engine().getBandQ (40), 3.0, 1e-9);
    // onBandEdited fires once per knob change, each time with the band the column shows.
    EXPECT_EQ (edited, (std::vector<int> { 40, 40, 40 }));

    // A double-click returns the gain knob to 0 dB; the band is then flat.
    c.gainKnob.setValue (c.gainKnob.getDoubleClickReturnValue(), juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (engine().getBandGain (40), 0.0f);
}

TEST_F (Strip, ADragEndThatFlattensTheBandRemovesTheColumnOnlyAfterTheCallback)
{
    shape (40, 3.0f);
    view.refreshNow();
    auto& c = view.column (0);

    // The drag callbacks are called directly, as the slider would call them.
    c.gainKnob.onDragStart();
    EXPECT_TRUE (view.userDragging);
    c.gainKnob.setValue (0.0, juce::sendNotificationSync);
    view.refreshNow(); // a layout change during the drag keeps the column
    EXPECT_EQ (view.numColumns(), 1u);
    c.gainKnob.onDragEnd();

    // The slider still runs code after its drag-end callback: its column
    // must outlive it.
    EXPECT_FALSE (view.userDragging);
    // Removing the column waits for the message loop: it is still there after the drag ends and
    // goes only after pump.
    EXPECT_EQ (view.numColumns(), 1u);
    pump();
    EXPECT_EQ (view.numColumns(), 0u);
}

TEST_F (Strip, FreqKnobMovesTheBandAndNeverBouncesOverAReservedBand)
{
    shape (40, 3.0f);
    view.refreshNow();
    auto& c = view.column (0);
    ReservingMover mover;
    // std::ref makes the view call this mover rather than a copy, so its recorded calls stay
    // visible to the test.
    view.moveBand = std::ref (mover);

    c.freqKnob.onDragStart();
    // Asking for reserved 41 lands on 42, and the knob is set to the landing band.
    c.freqKnob.setValue (41.0, juce::sendNotificationSync);
    EXPECT_EQ (c.bandIndex, 42);
    EXPECT_DOUBLE_EQ (c.freqKnob.getValue(), 42.0);
    // The column's edits now go to the band it carries.
    c.setGain (5.0f);
    // setGain writes through the band the column now carries.
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (VelaProcessor::getBandParamID (42))->load(), 5.0f);

    // The drag keeps pointing at 41 (JUCE derives the value from the mouse):
    // the band stays where it landed.
    c.freqKnob.setValue (41.0, juce::sendNotificationSync);
    // A repeated request for the target of the last move makes no call; otherwise 42 → 41 would
    // come back as 40 and the band would bounce.
    c.freqKnob.setValue (41.0, juce::sendNotificationSync);
    EXPECT_EQ (c.bandIndex, 42);

    // A new target leads to a real move, from 42 to 43.
    c.freqKnob.setValue (43.0, juce::sendNotificationSync);
    EXPECT_EQ (c.bandIndex, 43);
    const std::vector<std::pair<int, int>> expected { { 40, 41 }, { 42, 43 } };
    EXPECT_EQ (mover.calls, expected);

    // With no free band in the way the band stays, and so does the knob.
    view.moveBand = [] (int from, int) { return from; };
    c.freqKnob.setValue (50.0, juce::sendNotificationSync);
    EXPECT_EQ (c.bandIndex, 43);
    EXPECT_DOUBLE_EQ (c.freqKnob.getValue(), 43.0);
}

TEST_F (Strip, TypeMenuSetsTypeAndResetsQ)
{
    // Indexed by filter type from Bell upwards: the Q each type is reset to when it is chosen.
    const double expectedQ[] = { 4.318, 0.707, 0.707, 0.707, 0.707, 4.318, 0.707, 0.707 };
    for (int type = Bell; type <= AllPass; ++type)
    {
        SCOPED_TRACE (VelaEngine::getFilterTypeName (type));
        // Starts from a different type and from Q 9, so both the type change and the Q reset are
        // visible.
        shape (40, 3.0f, type == Bell ? Notch : Bell, 9.0);
        // Menu item ids are type + 1, so a result of 0 means the menu was dismissed.
        view.typeMenuResultHandler (40) (type + 1);
        EXPECT_EQ ((int) plain (VelaProcessor::getBandTypeParamID (40)), type);
        EXPECT_NEAR (plain (VelaProcessor::getBandQParamID (40)), expectedQ[type], 1e-3);
        EXPECT_EQ (engine().getBandType (40), type);
        EXPECT_NEAR (engine().getBandQ (40), expectedQ[type], 1e-6);
    }

    // Dismissing the menu changes nothing.
    shape (40, 3.0f, Bell, 9.0);
    view.typeMenuResultHandler (40) (0);
    EXPECT_EQ (engine().getBandType (40), Bell);
    EXPECT_NEAR (engine().getBandQ (40), 9.0, 1e-9);
}

TEST_F (Strip, TypeMenuResultGoesToTheBandItWasOpenedFor)
{
    shape (40, 3.0f);
    view.refreshNow();
    // The handler captures the band index, not the column, when the menu opens.
    auto result = view.typeMenuResultHandler (view.column (0).bandIndex);

    // While the menu is open, a band below is shaped: column 0 now shows it.
    shape (30, 3.0f);
    view.refreshNow();
    // Band 30 sorts before 40, so column 0 now shows band 30; the result must still go to 40.
    ASSERT_EQ (view.column (0).bandIndex, 30);

    result (Notch + 1);
    EXPECT_EQ (engine().getBandType (40), Notch);
    EXPECT_EQ (engine().getBandType (30), Bell);
}

//==============================================================================
TEST (BandListColumns, WidthsFromTheLeft)
{
    struct Case
    {
        int width;
        std::array<int, 6> widths;
    };
    // The first column is 24 px and the rest is shared out: 494 leaves 470 for 113, 94, 87, 87 and
    // 89. In each case the last column takes what is left, and at width 10 the first column gets
    // all 10 px.
    const Case cases[] = {
        { 494, { 24, 113, 94, 87, 87, 89 } },
        { 100, { 24, 18, 15, 14, 14, 15 } },
        { 30, { 24, 1, 1, 1, 1, 2 } },
        { 10, { 10, 0, 0, 0, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        // The bounds start at (5, 7), so columns must be placed from the given origin rather than
        // 0.
        const auto columns = BandListView::columnsFor ({ 5, 7, c.width, 30 });
        int x = 5;
        for (size_t i = 0; i < columns.size(); ++i)
        {
            EXPECT_EQ (columns[i], Rect (x, 7, c.widths[i], 30)) << "column " << i;
            x += c.widths[i];
        }
    }
}

TEST_F (List, RowsAndFields)
{
    shape (40, 3.0f);
    shape (60, 0.0f, Notch);
    view.refreshNow();
    ASSERT_EQ (view.numRows(), 2u);
    // The list starts 18 px down; rows are 30 px high and 494 px wide in the 504 px view.
    EXPECT_EQ (view.viewport.getBounds(), Rect (0, 18, 504, 167));
    EXPECT_EQ (view.row (1).getBounds(), Rect (0, 30, 494, 30));
    EXPECT_EQ (view.row (1).bandIndex, 60);

    using F = BandListView::Field;
    // The probes test the column edges from the widths above: frequency covers x 24–136, type
    // starts at 137, gain covers 231–317, Q starts at 318, slope ends at 493; y 0–29 is inside the
    // row, while 30 and -1 are outside it.
    const std::pair<juce::Point<int>, F> probes[] = {
        { { 10, 15 }, F::none }, { { 24, 15 }, F::freq },  { { 136, 15 }, F::freq }, { { 137, 15 }, F::type },
        { { 231, 0 }, F::gain }, { { 317, 29 }, F::gain }, { { 318, 15 }, F::q },    { { 493, 15 }, F::slope },
        { { 300, 30 }, F::none }, { { 300, -1 }, F::none },
    };
    for (auto [point, field] : probes)
        EXPECT_EQ (view.row (0).fieldAt (point), field) << point.toString();
}

TEST_F (List, DragRulesPerField)
{
    enum { freqColumn = 1, gainColumn = 3, qColumn = 4, slopeColumn = 5 };
    struct Case
    {
        int column;
        float start, dy;
        float expected;
    };
    // Gain moves 0.08 dB per px (50 px → +4) and is clamped to ±12. Q doubles per 83⅓ px (83 px →
    // 2^0.996) within 0.5–20. Slope moves one step per 14 px, rounded half-even and clamped to
    // 0–9.
    const Case cases[] = {
        { gainColumn, 0.0f, 50.0f, 4.0f },      { gainColumn, 0.0f, 200.0f, 12.0f },
        { gainColumn, 2.0f, -300.0f, -12.0f },  { qColumn, 1.0f, 83.0f, std::pow (2.0f, 0.996f) },
        { qColumn, 10.0f, 400.0f, 20.0f },      { qColumn, 1.0f, -400.0f, 0.5f },
        { slopeColumn, 4.0f, -7.0f, 4.0f },     { slopeColumn, 4.0f, -21.0f, 2.0f }, // −0.5 → 0, −1.5 → −2
        { slopeColumn, 4.0f, 7.0f, 4.0f },      { slopeColumn, 4.0f, 21.0f, 6.0f },  // 0.5 → 0, 1.5 → 2
        { slopeColumn, 4.0f, 200.0f, 9.0f },    { slopeColumn, 1.0f, -200.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "column " << c.column << " from " << c.start << " by " << c.dy);
        // A notch is listed whatever its gain, so a 0 dB start still has a row.
        shape (40, c.column == gainColumn ? c.start : 3.0f, Notch, c.column == qColumn ? c.start : 2.0,
               c.column == slopeColumn ? c.start / 9.0f : 0.0f);
        auto& row = firstRow();
        drag (row, c.column, c.dy);

        if (c.column == gainColumn)
        {
            EXPECT_NEAR (engine().getBandGain (40), c.expected, 1e-4);
            EXPECT_NEAR (plain (VelaProcessor::getBandParamID (40)), c.expected, 1e-3);
        }
        else if (c.column == qColumn)
        {
            EXPECT_NEAR (engine().getBandQ (40), c.expected, 1e-4);
            EXPECT_NEAR (plain (VelaProcessor::getBandQParamID (40)), c.expected, 1e-3);
        }
        else
        {
            EXPECT_NEAR (engine().getBandSlope (40), c.expected / 9.0f, 1e-6);
            EXPECT_NEAR (plain (VelaProcessor::getBandSlopeParamID (40)), c.expected / 9.0f, 0.006); // 0.01 steps
        }
        // Ending the drag and pumping lets each case start without a drag in progress.
        row.mouseUp (mouseEventOn (row, {}, {}));
        pump();
    }
}

TEST_F (List, DeadZoneOfTheDragDirection)
{
    shape (40, 3.0f);
    auto& row = firstRow();
    const auto down = centreOf (row, 3);
    row.mouseDown (mouseEventOn (row, down, down));
    EXPECT_TRUE (view.userDragging);

    // Moves of up to 2 px either way give no direction, 3 px gives ±1, and coming back to the
    // press point resets it to 0.
    const std::pair<float, int> moves[] = { { 2.0f, 0 }, { 3.0f, 1 }, { -2.0f, 0 }, { -3.0f, -1 }, { 0.0f, 0 } };
    for (auto [dy, direction] : moves)
    {
        row.mouseDrag (mouseEventOn (row, down.translated (0.0f, -dy), down));
        EXPECT_EQ (row.dragDirection, direction) << dy;
    }

    row.mouseUp (mouseEventOn (row, down, down));
    // Mouse-up clears both the dragged field and the view's dragging flag.
    EXPECT_EQ (row.dragField, BandListView::Field::none);
    EXPECT_FALSE (view.userDragging);
}

TEST_F (List, DoubleClickZeroesTheGainOnlyOnTheGainField)
{
    shape (40, 3.0f, Bell);
    shape (60, 5.0f, Notch);
    auto& row = firstRow();
    const auto q = centreOf (row, 4), gain = centreOf (row, 3);

    // Double-clicking the Q field leaves the gain at 3 dB.
    row.mouseDoubleClick (mouseEventOn (row, q, q, {}, 2));
    EXPECT_FLOAT_EQ (engine().getBandGain (40), 3.0f);
    row.mouseDoubleClick (mouseEventOn (row, gain, gain, {}, 2));
    EXPECT_FLOAT_EQ (engine().getBandGain (40), 0.0f);
    EXPECT_FLOAT_EQ (plain (VelaProcessor::getBandParamID (40)), 0.0f);

    // A Notch row shows no gain, yet its stored gain still follows a drag
    // and a double-click.
    auto& notch = view.row (1);
    ASSERT_EQ (notch.bandIndex, 60);
    // Dragging 25 px down at 0.08 dB per px takes the notch's stored gain from 5 to 3 dB.
    drag (notch, 3, -25.0f);
    EXPECT_NEAR (engine().getBandGain (60), 3.0f, 1e-4);
    notch.mouseUp (mouseEventOn (notch, {}, {}));
    // The gain point was taken from row 0, but rows share the same local bounds, so it hits row
    // 1's gain field too.
    notch.mouseDoubleClick (mouseEventOn (notch, gain, gain, {}, 2));
    EXPECT_FLOAT_EQ (engine().getBandGain (60), 0.0f);
    EXPECT_EQ (engine().getBandType (60), Notch);
}

TEST_F (List, FreqDragFollowsTheBandAndNeverBouncesOverAReservedBand)
{
    shape (40, 3.0f);
    auto& row = firstRow();
    ReservingMover mover;
    view.moveBand = std::ref (mover);

    const auto down = centreOf (row, 1);
    row.mouseDown (mouseEventOn (row, down, down));
    // The band moves one step per 10 px from 40: 10 px asks for 41 and lands on 42; 11 and 14 px
    // still ask for 41 and are ignored; 20 px asks for 42; 30 px asks for 43.
    for (float dy : { 10.0f, 11.0f, 14.0f, 20.0f, 30.0f })
        row.mouseDrag (mouseEventOn (row, down.translated (0.0f, -dy), down));

    // 10 px asks for 41 (reserved) and lands on 42; further events still
    // asking for 41 do nothing; 20 px asks for 42 where the band already is.
    const std::vector<std::pair<int, int>> expected { { 40, 41 }, { 42, 42 }, { 42, 43 } };
    EXPECT_EQ (mover.calls, expected);
    EXPECT_EQ (row.bandIndex, 43);
}
} // namespace

//==============================================================================
// The views inside the editor, moving bands with the editor's band move.
class EditorBandViews : public EditorFixture
{
};

TEST_F (EditorBandViews, StripFreqKnobCarriesTheBandAndSelectsIt)
{
    auto& e = open();
    // Two bands are shaped, so the strip shows 30 and then 40.
    setPlain (VelaProcessor::getBandParamID (40), 6.0f);
    setPlain (VelaProcessor::getBandParamID (30), 2.0f);
    e.mirrorParametersIntoDisplayDesigner();
    e.setBandListVisible (true);
    ASSERT_TRUE (e.bandStrip->isVisible());
    ASSERT_EQ (e.bandStrip->numColumns(), 2u);

    auto& c = e.bandStrip->column (1);
    ASSERT_EQ (c.bandIndex, 40);
    // The strip in the editor uses the editor's band move, so the settings move, the old band goes
    // flat and the selection follows.
    c.freqKnob.setValue (45.0, juce::sendNotificationSync);
    EXPECT_EQ (c.bandIndex, 45);
    EXPECT_FLOAT_EQ (plain (VelaProcessor::getBandParamID (45)), 6.0f);
    EXPECT_FLOAT_EQ (plain (VelaProcessor::getBandParamID (40)), 0.0f);
    EXPECT_EQ ((int) plain ("selectedBand"), 45);

    // Moving below the other band regroups the columns in band order.
    c.freqKnob.setValue (20.0, juce::sendNotificationSync);
    // Regrouping happens on refresh, so the column order is checked after refreshNow.
    e.bandStrip->refreshNow();
    EXPECT_EQ (e.bandStrip->shapedBands, (std::vector<int> { 20, 30 }));
    EXPECT_EQ (e.bandStrip->column (0).bandIndex, 20);
}

TEST_F (EditorBandViews, ListFreqDragMovesThreeBandsUpAndTheRowFollows)
{
    auto& e = open();
    // Chooses the list view rather than the strip.
    e.bandViewStyle = false;
    setPlain (VelaProcessor::getBandParamID (40), -5.0f);
    e.mirrorParametersIntoDisplayDesigner();
    e.setBandListVisible (true);
    ASSERT_TRUE (e.bandList->isVisible());

    auto& row = e.bandList->row (0);
    const auto down = BandListView::columnsFor (row.getLocalBounds())[1].getCentre().toFloat();
    row.mouseDown (mouseEventOn (row, down, down));
    // A 30 px rise asks for three bands up, 40 → 43, with no shaped band in the way.
    row.mouseDrag (mouseEventOn (row, down.translated (0.0f, -30.0f), down));

    EXPECT_EQ (row.bandIndex, 43);
    EXPECT_FLOAT_EQ (plain (VelaProcessor::getBandParamID (43)), -5.0f);
    EXPECT_EQ ((int) plain ("selectedBand"), 43);
    EXPECT_EQ (e.bandList->getSelectedBand(), 43);
}
