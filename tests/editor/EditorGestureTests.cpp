// Graph drags with synthetic mouse events at 1280 x 720: drop targets, gain
// and Q drags, drop-in conversion, sideways moves, snapping and the host's
// change gestures.
#include "GraphGestureFixture.h"
#include "editor/graph/GraphPainter.h"

#include <cmath>

namespace
{
// Records only the order in which the host sees change gestures open and close; the other two
// callbacks are empty because the listener interface requires them. Indexes are stored shifted by
// one so that parameter 0 still gives a begin that differs in sign from its end.
struct GestureLog : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.push_back (index + 1); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.push_back (-(index + 1)); }
    std::vector<int> events; // +(index + 1) for a begin, -(index + 1) for an end
};


//==============================================================================
TEST_F (GraphGestures, DropTargetsSwitchPastTheMidpointPlusStickiness)
{
    auto& e = openPainted();
    setBand (40, 6.0f);
    e.graphView->dragBand = 40;

    const float x39 = bandX (39), x40 = bandX (40), x41 = bandX (41);
    // Each switch line sits 2 px beyond the midpoint between neighbours, on the far side from band
    // 40. The pointer must therefore pass the midpoint by that much before the target changes.
    const float leftLine = (x39 + x40) * 0.5f - 2.0f, rightLine = (x40 + x41) * 0.5f + 2.0f; // ~9.4 px apart: 2 px stickiness
    // The boundary points are asymmetric: just inside leftLine stays 40 and just outside goes to
    // 39, while exactly on rightLine still stays 40. Points far off either end clamp to bands 0
    // and 120, and a NaN position keeps the current band.
    const struct { float x; int expected; } cases[] = {
        { x40, 40 },
        { leftLine + 0.01f, 40 }, { leftLine - 0.01f, 39 },
        { rightLine, 40 }, { rightLine + 0.01f, 41 },
        { bandX (45), 45 }, { bandX (0) - 50.0f, 0 }, { bandX (120) + 50.0f, 120 },
        { std::numeric_limits<float>::quiet_NaN(), 40 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (e.graphView->findDragDestinationBand (c.x), c.expected) << c.x;

    // A strip slot band (51) and a shaped band (49) are never targets: the
    // drag hops over them to the next free band.
    setBand (49, -2.0f);
    // Band 51 is a slot band and band 49 is shaped, so neither can be a target while band 50 is
    // dragged.
    e.graphView->dragBand = 50;
    EXPECT_EQ (e.graphView->findDragDestinationBand (bandX (51)), 50);
    // Past a skipped band, the switch line is taken from the midpoint of 50 and 52, not of 50 and
    // 51, and still carries the 2 px stickiness.
    EXPECT_EQ (e.graphView->findDragDestinationBand ((bandX (50) + bandX (52)) * 0.5f + 2.01f), 52);
    EXPECT_EQ (e.graphView->findDragDestinationBand (bandX (49)), 50);
    EXPECT_EQ (e.graphView->findDragDestinationBand ((bandX (48) + bandX (50)) * 0.5f - 2.01f), 48);

    // No free band anywhere: the band stays.
    auto& engine = processor.getDisplayDesigner();
    // Gains are written straight into the display designer here, so every other band counts as
    // shaped without touching the parameters.
    for (int b = 0; b < kNumBands; ++b)
        if (b != 50)
            engine.setBandGain (b, 1.0f);
    EXPECT_EQ (e.graphView->findDragDestinationBand (bandX (10)), 50);
    EXPECT_EQ (e.graphView->findDragDestinationBand (bandX (110)), 50);
}

TEST_F (GraphGestures, GainDragFollowsThePointerHeightWithinTwelveDecibels)
{
    auto& e = openPainted();
    const int band = 40;
    press ({ bandX (band), zeroY() });
    ASSERT_EQ (e.graphView->dragBand, band);
    EXPECT_EQ (selected(), band);

    const auto gb = e.graphView->graphBounds;
    // Gain is linear in height over 24 dB: gain = 12 − 24·(y − top)/height. A quarter of the way
    // down gives 12 − 6 = 6 dB. Heights above the top or below the bottom clamp to ±12 dB.
    const struct { float y; float gain; } cases[] = {
        { gb.getY(), 12.0f }, { gb.getY() - 80.0f, 12.0f }, { gb.getY() + gb.getHeight() * 0.25f, 6.0f },
        { gb.getCentreY(), 0.0f }, { gb.getY() + gb.getHeight() * 0.75f, -6.0f }, { gb.getBottom(), -12.0f },
        { gb.getBottom() + 80.0f, -12.0f },
    };
    for (const auto& c : cases)
    {
        dragTo ({ bandX (band), c.y });
        // The same value must appear in three places: the view's dragged gain, the band's
        // parameter and the display designer.
        EXPECT_NEAR (e.graphView->draggedGain(), c.gain, 0.01f) << c.y;
        EXPECT_NEAR (gainOf (band), c.gain, 0.01f) << c.y;
        EXPECT_NEAR (processor.getDisplayDesigner().getBandGain (band), c.gain, 0.01f);
    }
    release ({ bandX (band), gb.getBottom() });
    // Releasing the mouse ends the drag; −1 means no band is being dragged.
    EXPECT_EQ (e.graphView->dragBand, -1);
}

TEST_F (GraphGestures, GainDragMakesTheSumPassThroughThePointerNextToABoostedNeighbour)
{
    auto& e = openPainted();
    setBand (60, 6.0f);
    repaintGraph();
    const auto& cache = e.graphView->responseCache;
    // Converts band 61's x position into an index in the response cache, counting pointStep pixels
    // per point from the graph's left edge.
    const int c = juce::roundToInt ((bandX (61) - e.graphView->graphBounds.getX()) / cache.pointStep);
    const float neighbour = (float) cache.totalDb[(size_t) c];
    ASSERT_GT (neighbour, 1.0f); // band 60 lifts band 61's place noticeably

    press ({ bandX (61), e.graphView->gainToY (neighbour) });
    dragTo ({ bandX (61), e.graphView->gainToY (8.0f) });
    // The band is given whatever gain makes the summed curve pass through the pointer. For
    // example, if the sum already reads 2.5 dB at band 61, a pointer at 8 dB sets the band to 5.5
    // dB.
    EXPECT_NEAR (e.graphView->draggedGain(), 8.0f - neighbour, 0.02f);
    EXPECT_NEAR (gainOf (61), 8.0f - neighbour, 0.02f);
}

TEST_F (GraphGestures, DropInConversionOfLowAndHighBands)
{
    auto& e = openPainted();
    // A downward drag of more than 6 px from an unshaped band converts it. Band 18 becomes a low
    // cut and switches to Q mode, and band 116 becomes a high shelf. Bands 19 and 115 stay bells,
    // as do a drag of exactly 6 px and a band that already has gain.
    const struct { int band; float dy, startGain; int type; bool qMode; } cases[] = {
        { 18, 7.0f, 0.0f, LowCut, true },     // 58 Hz
        { 19, 7.0f, 0.0f, Bell, false },      // 62 Hz
        { 0, 6.0f, 0.0f, Bell, false },       // not more than 6 px down
        { 10, 7.0f, 3.0f, Bell, false },      // already boosted
        { 116, 7.0f, 0.0f, HighShelf, false }, // 16.7 kHz
        { 115, 7.0f, 0.0f, Bell, false },     // 15.8 kHz
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.band);
        // Each case starts from flat bands, so a conversion made in one case cannot change the
        // next.
        e.resetAllBands();
        setBand (c.band, c.startGain);
        repaintGraph();
        const float y0 = e.graphView->gainToY (c.startGain);
        press ({ bandX (c.band), y0 });
        dragTo ({ bandX (c.band), y0 + c.dy });
        EXPECT_EQ (typeOf (c.band), c.type);
        EXPECT_EQ (processor.getDisplayDesigner().getBandType (c.band), c.type);
        EXPECT_EQ (e.graphView->qDragMode, c.qMode);
        if (c.type != Bell)
        {
            // Both converted types start at Q 0.707.
            EXPECT_NEAR (qOf (c.band), 0.707f, 0.002f);
        }
        if (c.type == LowCut)
        {
            EXPECT_EQ (gainOf (c.band), 0.0f);
        }
        if (c.type == HighShelf) // and keeps dragging the shelf's gain down
        {
            // After the conversion the shelf's gain follows the pointer at 24 dB per graph height,
            // so 7 px down gives −7·24/gh dB.
            EXPECT_NEAR (gainOf (c.band), -c.dy * 24.0f / gh(), 0.02f);
        }
        release ({ bandX (c.band), y0 + c.dy });
    }
}

TEST_F (GraphGestures, QDragDoublesPerEighthOfTheGraphHeight)
{
    auto& e = openPainted();
    setBand (10, 0.0f, LowCut, 1.0f);
    const float y0 = 250.0f;
    press ({ bandX (10), y0 });
    ASSERT_TRUE (e.graphView->qDragMode);

    // Q = 2^(dy/(gh/8)) from the Q at the press, where dy is measured down from the press point. Q
    // is clamped to the range 0.5 to 20, so a full graph height down gives 20 rather than 256. The
    // last case returns to Q 1 after the earlier clamping, which shows Q is worked out from the
    // press point each step rather than accumulated.
    const struct { float dy; float q; } cases[] = {
        { gh() / 8.0f, 2.0f }, { gh() / 4.0f, 4.0f }, { -gh() / 8.0f, 0.5f }, { gh(), 20.0f }, { -gh(), 0.5f }, { 0.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        dragTo ({ bandX (10), y0 + c.dy });
        EXPECT_NEAR (qOf (10), c.q, 0.002f) << c.dy;
        EXPECT_NEAR (processor.getDisplayDesigner().getBandQ (10), c.q, 0.002) << c.dy;
    }
}

TEST_F (GraphGestures, SidewaysMoveInGainModeCarriesEverySetting)
{
    auto& e = openPainted();
    setBand (40, 6.0f, Bell, 2.0f, 0.3f);
    settleCurve();
    // Reads the settled curve's height at band 40's column so the press lands on the displayed
    // peak rather than on the zero line.
    const float y = e.graphView->curveY[(size_t) juce::roundToInt ((bandX (40) - e.graphView->curveFirstX) / e.graphView->curveStep)];
    press ({ bandX (40), y });
    dragTo ({ bandX (42), y });

    EXPECT_EQ (e.graphView->dragBand, 42);
    EXPECT_EQ (selected(), 42);
    // Band 40 is marked vacated only while the drag runs; the release clears the mark.
    EXPECT_TRUE (e.graphView->vacated[40]);
    EXPECT_NEAR (e.graphView->draggedGain(), 6.0f, 0.3f); // the pointer stayed on the band's peak
    EXPECT_NEAR (gainOf (42), e.graphView->draggedGain(), 0.05f);
    EXPECT_NEAR (qOf (42), 2.0f, 0.002f);
    EXPECT_NEAR (slopeOf (42), 0.3f, 0.001f);
    EXPECT_EQ (typeOf (42), (int) Bell);
    EXPECT_EQ (gainOf (40), 0.0f);
    // The vacated band is left at gain 0, slope 0 and Q 4.318.
    EXPECT_NEAR (qOf (40), 4.318f, 0.002f);
    EXPECT_EQ (slopeOf (40), 0.0f);
    const auto& engine = processor.getDisplayDesigner();
    EXPECT_FLOAT_EQ (engine.getBandGain (42), e.graphView->draggedGain());
    EXPECT_EQ (engine.getBandGain (40), 0.0f);

    release ({ bandX (42), y });
    // Release starts the move flash at full level, from the old band to the new one.
    EXPECT_EQ (e.graphView->moveFlash, 1.0f);
    EXPECT_EQ (e.graphView->moveFlashFrom, 40);
    EXPECT_EQ (e.graphView->moveFlashTo, 42);
    EXPECT_FALSE (e.graphView->vacated[40]);

    // A slot band takes its slot along.
    setBand (19, 4.0f);
    repaintGraph();
    press ({ bandX (19), e.graphView->gainToY (4.0f) });
    dragTo ({ bandX (16), e.graphView->gainToY (4.0f) });
    release ({ bandX (16), e.graphView->gainToY (4.0f) });
    // Slot 0 now names band 16, the band the slot band was dragged to.
    EXPECT_EQ (e.graphView->stripSlotBands[0], 16);
    // The tolerance allows for the moved gain being taken from the pointer's height rather than
    // copied exactly.
    EXPECT_NEAR (gainOf (16), 4.0f, 0.2f);
}

TEST_F (GraphGestures, SidewaysMoveInQModeKeepsTheCutsTrim)
{
    auto& e = openPainted();
    setBand (10, -3.0f, LowCut, 1.0f);
    press ({ bandX (10), 250.0f });
    ASSERT_TRUE (e.graphView->qDragMode);
    dragTo ({ bandX (13), 250.0f });

    EXPECT_EQ (e.graphView->dragBand, 13);
    EXPECT_EQ (typeOf (13), (int) LowCut);
    EXPECT_NEAR (qOf (13), 1.0f, 0.002f);
    // In Q mode the pointer sets Q, not gain, so the cut's −3 dB has to be carried across as a
    // setting.
    EXPECT_NEAR (gainOf (13), -3.0f, 0.01f); // the output trim travels too
    EXPECT_NEAR (processor.getDisplayDesigner().getBandGain (13), -3.0f, 0.01f);
    EXPECT_EQ (gainOf (10), 0.0f);
    // The band left behind goes back to being a flat bell.
    EXPECT_EQ (typeOf (10), (int) Bell);
    release ({ bandX (13), 250.0f });
}

TEST_F (GraphGestures, AMovedBandKeepsItsRoutingAndBypass)
{
    auto& e = openPainted();
    setBand (40, 5.0f);
    processor.setBandRouting (40, 2, true);
    repaintGraph();
    press ({ bandX (40), e.graphView->gainToY (5.0f) });
    dragTo ({ bandX (43), e.graphView->gainToY (5.0f) });
    ASSERT_EQ (e.graphView->dragBand, 43);

    // Routing channel 2 and the bypass flag move with the band, and band 40 falls back to channel
    // 0, not bypassed.
    EXPECT_EQ (processor.getBandChannel (43), 2);
    EXPECT_TRUE (processor.isBandBypassed (43));
    EXPECT_EQ (processor.getBandChannel (40), 0);
    EXPECT_FALSE (processor.isBandBypassed (40));
    expectSideBypassCarried (processor, 40, 43);
    release ({ bandX (43), e.graphView->gainToY (5.0f) });
}

TEST_F (GraphGestures, SelectCarriesAShapedBandOnlyWhileTheUserTurnsIt)
{
    auto& e = openPainted();
    auto& knob = e.controls->selectKnob().slider;
    // JUCE's slider drops a wheel event carrying the same time as the one
    // before, so each turn gets a time of its own.
    juce::int64 wheelMs = juce::Time::currentTimeMillis();
    // Sends one synthetic wheel step at the knob's centre and returns the band the knob lands on.
    auto turn = [&]
    {
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = 0.1f;
        const juce::Time when (wheelMs += 50);
        const juce::Point<float> centre { 54.0f, 54.0f };
        knob.mouseWheelMove ({ juce::Desktop::getInstance().getMainMouseSource(), centre, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                               &knob, &knob, when, centre, when, 1, false },
                             wheel);
        return (int) knob.getValue();
    };

    // Host automation of the selection: the boost stays where it is.
    setBand (40, 3.0f);
    // Setting the parameter directly stands for host automation, which changes only the selection.
    setPlain ("selectedBand", 40.0f);
    setPlain ("selectedBand", 44.0f);
    EXPECT_EQ (e.controls->currentBand, 44);
    EXPECT_NEAR (gainOf (40), 3.0f, 1.0e-4f);
    EXPECT_EQ (gainOf (44), 0.0f);

    // The user turns SELECT from the boosted band: the boost comes along.
    setPlain ("selectedBand", 40.0f);
    const int reached = turn();
    // The wheel step must actually leave band 40, or the carried boost would prove nothing.
    ASSERT_NE (reached, 40);
    EXPECT_EQ (selected(), reached);
    EXPECT_EQ (gainOf (40), 0.0f);
    EXPECT_NEAR (gainOf (reached), 3.0f, 1.0e-4f);

    // From an unshaped band the knob only selects.
    setPlain ("selectedBand", 70.0f);
    const int next = turn();
    ASSERT_NE (next, 70);
    EXPECT_EQ (selected(), next);
    EXPECT_NEAR (gainOf (reached), 3.0f, 1.0e-4f);
    EXPECT_EQ (gainOf (next), 0.0f);
}

TEST_F (GraphGestures, MouseUpSnapsResidualGainsOnly)
{
    // Gains the 0.1 dB parameter step cannot hold, as a drag leaves them in
    // the display designer.
    auto& e = openPainted();
    auto& engine = processor.getDisplayDesigner();
    for (int b : { 30, 31, 32 })
        setBand (b, 0.1f);
    engine.setBandGain (30, 0.07f);
    engine.setBandGain (31, -0.07f);
    engine.setBandGain (32, 0.12f);
    // A press on a band counts as a drag even without movement, and its release snaps gains
    // smaller in size than one 0.1 dB step to zero. The 0.12 dB gain stays off the step grid in
    // the engine, and moveFlash stays 0 because nothing moved.
    press ({ bandX (80), zeroY() });
    release ({ bandX (80), zeroY() });
    EXPECT_EQ (gainOf (30), 0.0f);
    EXPECT_EQ (gainOf (31), 0.0f);
    EXPECT_EQ (engine.getBandGain (30), 0.0f);
    EXPECT_EQ (engine.getBandGain (31), 0.0f);
    EXPECT_NEAR (gainOf (32), 0.1f, 1.0e-4f);
    EXPECT_FLOAT_EQ (engine.getBandGain (32), 0.12f);
    EXPECT_EQ (e.graphView->moveFlash, 0.0f);

    // A click that never started a drag snaps nothing.
    engine.setBandGain (33, 0.05f);
    press ({ 5.0f, 300.0f });
    release ({ 5.0f, 300.0f });
    EXPECT_FLOAT_EQ (engine.getBandGain (33), 0.05f);
}

TEST_F (GraphGestures, ChangeGesturesOpenOncePerParameterAndCloseNewestFirst)
{
    GestureLog log;
    processor.addListener (&log);
    auto& e = openPainted();
    // Shifted by one to match GestureLog's encoding.
    const int sel = indexOf ("selectedBand") + 1, gain40 = indexOf (VelaProcessor::getBandParamID (40)) + 1;

    press ({ bandX (40), zeroY() });
    dragTo ({ bandX (40), zeroY() - 20.0f });
    dragTo ({ bandX (40), zeroY() - 40.0f });
    // Two drag steps still open each gesture only once: first the selection, then the band's gain.
    EXPECT_EQ (log.events, (std::vector<int> { sel, gain40 }));
    release ({ bandX (40), zeroY() - 40.0f });
    EXPECT_EQ (log.events, (std::vector<int> { sel, gain40, -gain40, -sel }));
    EXPECT_FALSE (e.graphView->dragEditOpen);

    // A new press ends a drag that never saw its release, newest first.
    press ({ bandX (5), zeroY() });
    dragTo ({ bandX (5), zeroY() - 20.0f });
    const int g5 = indexOf (VelaProcessor::getBandParamID (5)) + 1;
    log.events.clear();
    press ({ bandX (70), zeroY() });
    // The stale drag's gain and selection gestures close first, newest first. The new press then
    // opens only the selection, since no drag step has set a gain yet.
    EXPECT_EQ (log.events, (std::vector<int> { -g5, -sel, sel }));
    release ({ bandX (70), zeroY() });

    // Double-click resets the band inside one gesture per parameter, with
    // plain values converted.
    log.events.clear();
    setBand (67, 5.0f, HighShelf, 2.0f, 0.4f);
    editor->graphView->mouseDoubleClick (onGraph ({ bandX (67), 200.0f }, juce::ModifierKeys::leftButtonModifier, 2));
    const int g67 = indexOf (VelaProcessor::getBandParamID (67)) + 1, t67 = indexOf (VelaProcessor::getBandTypeParamID (67)) + 1;
    // The reset opens gain and type, sets the selection inside them, then closes all three in
    // reverse. Q and slope are left as they were.
    EXPECT_EQ (log.events, (std::vector<int> { g67, t67, sel, -sel, -t67, -g67 }));
    EXPECT_EQ (gainOf (67), 0.0f);
    EXPECT_EQ (typeOf (67), (int) Bell);
    EXPECT_EQ (selected(), 67); // not the top of the range
    EXPECT_NEAR (qOf (67), 2.0f, 0.002f);
    EXPECT_NEAR (slopeOf (67), 0.4f, 0.001f);
    processor.removeListener (&log);
}

TEST_F (GraphGestures, CarryDragVisualsMovesTheMarkerAndHighlight)
{
    auto& e = open();
    auto& radius = e.graphView->painter->markerRadius;
    radius[10] = 6.5f;
    e.graphView->bandHighlight[10] = 0.8f;
    e.graphView->bandHighlight[12] = 0.3f;
    // Moves band 10's marker radius and highlight onto band 12. Band 10 is reset to the unshaped
    // radius with no highlight.
    e.graphView->carryDragVisuals (10, 12);
    EXPECT_EQ (radius[12], 6.5f);
    EXPECT_EQ (radius[10], GraphPainter::kUnshapedRadius);
    EXPECT_EQ (e.graphView->bandHighlight[12], 0.8f);
    EXPECT_EQ (e.graphView->bandHighlight[10], 0.0f);

    // −1, 121 and a move of a band onto itself must leave the radius already carried to band 12
    // untouched.
    for (auto pair : { std::pair<int, int> (-1, 3), { 3, 121 }, { 5, 5 } })
    {
        e.graphView->carryDragVisuals (pair.first, pair.second);
        EXPECT_EQ (radius[12], 6.5f);
    }
}
}
