// The EQ graph and the control panel, painted headless at 1280 x 720: the
// response cache and its frequency grid, what a paint puts where, the layer
// caches, the knobs and their value labels.
#include "EditorFixture.h"
#include "editor/graph/GraphPainter.h"
#include "editor/panels/VelaBandPanel.h"

#include <algorithm>
#include <cmath>

namespace
{
class EditorGraph : public EditorFixture
{
protected:
    // Boosts a band in the display designer the way the tick mirrors it.
    void shapeBand (int band, float gainDb, int type = Bell)
    {
        setPlain (VelaProcessor::getBandTypeParamID (band), (float) type);
        setPlain (VelaProcessor::getBandParamID (band), gainDb);
        editor->mirrorParametersIntoDisplayDesigner();
    }

    int pointNearest (double hz) const { return ::pointNearest (editor->graphView->responseCache.frequencies, hz); }

    // The pointer moving onto the ISO button, or leaving it, as the editor
    // hears it through its listener on the button.
    void pointAtIso (bool onto)
    {
        auto& iso = editor->isoButton;
        const auto centre = iso.getLocalBounds().getCentre().toFloat();
        const auto event = mouseEventOn (iso, centre, centre, {});
        if (onto)
            editor->mouseMove (event);
        else
            editor->mouseExit (event);
    }

    // Paints until every animation has settled.
    juce::Image settledPaint()
    {
        juce::Image image;
        for (int i = 0; i < 40; ++i)
            image = paintEditor();
        return image;
    }
};

//==============================================================================
TEST_F (EditorGraph, FrequencyGridFollowsTheGraphWidth)
{
    auto& e = openPrepared();
    paintEditor();
    const auto& cache = e.graphView->responseCache;
    ASSERT_TRUE (cache.valid);
    EXPECT_EQ (cache.numPoints, 4 * 577); // two points per pixel of the 1154 px graph
    EXPECT_FLOAT_EQ (cache.pointStep, 0.5f);
    EXPECT_NEAR (cache.frequencies.front(), 20.0, 1.0e-9);
    EXPECT_NEAR (cache.frequencies[1154], std::sqrt (20.0 * 22000.0), 1.0e-6); // the middle pixel
    EXPECT_NEAR (cache.frequencies.back(), std::pow (10.0, (2307.0 * 0.5 / 1154.0) * std::log10 (1100.0) + std::log10 (20.0)), 1.0e-6);
    EXPECT_LT (cache.frequencies.back(), 22000.0);

    // Same point count, width moved by 0.4 px: kept. By 0.8 px: rebuilt.
    struct Step { float width; bool rebuilt; };
    const Step steps[] = { { 1153.0f, true }, { 1153.4f, false }, { 1152.6f, false }, { 1152.2f, true } };
    for (const auto& s : steps)
    {
        const float before = cache.cacheWidth;
        e.graphView->refreshResponseCache (s.width);
        EXPECT_EQ (cache.cacheWidth != before, s.rebuilt) << s.width;
    }

    // A sample-rate change re-prepares the display designer: new layout.
    processor.setRateAndBufferSizeDetails (96000.0, 256);
    e.timerCallback();
    EXPECT_FALSE (cache.valid);
    e.graphView->refreshResponseCache (1152.2f);
    EXPECT_TRUE (cache.valid);
    EXPECT_EQ (cache.cacheGeneration, processor.getDisplayDesigner().getPrepareGeneration());
}

TEST_F (EditorGraph, ACollapsedGraphBuildsNoGridAndNoEmptyImages)
{
    auto& e = openPrepared();
    EXPECT_EQ (e.graphView->refreshResponseCache (0.0f), 0);
    EXPECT_FALSE (e.graphView->responseCache.valid);
    EXPECT_EQ (e.graphView->refreshResponseCache (std::nanf ("")), 0);

    // Too short for a graph, then too narrow for a faceplate: both paint
    // without building a grid or any image with a zero side.
    for (auto size : { juce::Point<int> (1280, 60), juce::Point<int> (40, 720), juce::Point<int> (0, 0) })
    {
        SCOPED_TRACE (size.toString());
        e.setSize (size.x, size.y);
        juce::Image image (juce::Image::ARGB, 1280, 720, true);
        juce::Graphics g (image);
        e.paint (g);
        EXPECT_FALSE (e.graphView->responseCache.valid);
        EXPECT_TRUE (e.graphView->curveY.empty() || e.graphView->graphBounds.getWidth() > 0.0f);
    }
    EXPECT_FALSE (e.faceplateImage.isValid()); // F = 0 at 40 px wide and at 0 px
}

TEST_F (EditorGraph, FlatEqDrawsAStraightZeroLineAndTheShadeAroundIt)
{
    auto& e = openPrepared();
    const auto image = paintEditor();
    for (int b = 0; b < kNumBands; ++b)
        ASSERT_FALSE (e.graphView->responseCache.hasCurve[(size_t) b]) << b;
    const float zeroY = e.graphView->gainToY (0.0f);
    for (float y : e.graphView->curveY)
        ASSERT_FLOAT_EQ (y, zeroY);

    // Between two grid lines, away from the 0 dB line, only the shade shows.
    const auto shade = e.lookAndFeel.graphShadeColour.getARGB();
    for (int y : { 150, 330, 420 })
        EXPECT_EQ (image.getPixelAt (300, y).getARGB(), shade) << y;
}

TEST_F (EditorGraph, BoostedBandPutsItsPeakOnTheGridAndItsFillUnderTheCurve)
{
    auto& e = openPrepared();
    const int band = 60; // 1.4 kHz, not a strip slot
    shapeBand (band, 6.0f);
    const auto image = paintEditor();

    const auto& cache = e.graphView->responseCache;
    ASSERT_TRUE (cache.hasCurve[(size_t) band]);
    const int peak = pointNearest (bandFrequency (band));
    EXPECT_NEAR (cache.totalDb[(size_t) peak], 6.0, 0.15);
    EXPECT_NEAR (cache.totalDb[(size_t) pointNearest (bandFrequency (band) * 4.0)], 0.0, 0.1);
    const auto maxAt = std::max_element (cache.totalDb.begin(), cache.totalDb.end()) - cache.totalDb.begin();
    EXPECT_LE (std::abs ((int) maxAt - peak), 2);

    // The drawn curve peaks at the band's column, at +6 dB.
    const float x = e.graphView->freqToX (bandFrequency (band));
    const int column = juce::roundToInt ((x - e.graphView->curveFirstX) / e.graphView->curveStep);
    EXPECT_NEAR (e.graphView->curveY[(size_t) column], e.graphView->gainToY (6.0f), 0.6f);

    // Under the curve the fill tints the shade pink; the same height far
    // from the band stays shade.
    const int y = juce::roundToInt (e.graphView->gainToY (3.0f));
    const auto filled = image.getPixelAt (juce::roundToInt (x) + 3, y);
    const auto clear = image.getPixelAt (juce::roundToInt (e.graphView->freqToX (bandFrequency (band) / 8.0)) + 3, y);
    EXPECT_EQ (clear.getARGB(), e.lookAndFeel.graphShadeColour.getARGB());
    EXPECT_GT (filled.getRed(), clear.getRed() + 20);
    EXPECT_GT (filled.getRed(), filled.getGreen() + 20);
}

TEST_F (EditorGraph, BypassDropsABandFromTheSumAndBringsItBack)
{
    auto& e = openPrepared();
    shapeBand (40, -8.0f);
    shapeBand (90, 5.0f);
    const float width = 1154.0f;
    e.graphView->refreshResponseCache (width);
    const int p40 = pointNearest (bandFrequency (40));
    const double withBoth = e.graphView->responseCache.totalDb[(size_t) p40];
    ASSERT_LT (withBoth, -7.5);

    auto& engine = processor.getDisplayDesigner();
    const int version = e.graphView->responseCache.version;
    engine.setBandBypass (40, true);
    e.graphView->refreshResponseCache (width);
    EXPECT_TRUE (e.graphView->responseCache.suppressed[40]);
    EXPECT_FALSE (e.graphView->responseCache.hasCurve[40]);
    EXPECT_NEAR (e.graphView->responseCache.totalDb[(size_t) p40], 0.0, 0.05);
    EXPECT_GT (e.graphView->responseCache.version, version);

    engine.setBandBypass (40, false);
    e.graphView->refreshResponseCache (width);
    EXPECT_FALSE (e.graphView->responseCache.suppressed[40]);
    EXPECT_NEAR (e.graphView->responseCache.totalDb[(size_t) p40], withBoth, 1.0e-6);

    // A band vacated by the running drag is hidden the same way.
    e.graphView->dragBand = 91;
    e.graphView->vacated[90] = true;
    e.graphView->refreshResponseCache (width);
    EXPECT_TRUE (e.graphView->responseCache.suppressed[90]);
    e.graphView->dragBand = -1;
}

TEST_F (EditorGraph, AGraphOnlyRepaintDrawsWhatAFullPaintDraws)
{
    // The display frame repaints only the graph rectangle, so the last colour
    // the main paint set before the graph is a faint seam colour: the cached
    // layers must not inherit its opacity.
    auto& e = openPrepared();
    shapeBand (53, 6.0f);
    for (int i = 0; i < 4; ++i)
    {
        e.graphView->lastCurveTime -= 300.0;
        paintEditor();
    }
    const auto full = paintEditor();
    juce::Image graphOnly (juce::Image::ARGB, 1280, 720, true);
    {
        juce::Graphics g (graphOnly);
        g.reduceClipRegion (e.graphView->graphBounds.getSmallestIntegerContainer());
        e.paint (g);
    }
    // (within a few levels: the settled curve still creeps by a fraction of a pixel)
    for (int y = 70; y < 480; y += 9)
        for (int x = 70; x < 1200; x += 13)
        {
            const auto a = graphOnly.getPixelAt (x, y), b = full.getPixelAt (x, y);
            ASSERT_LE (std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue()), 6)
                << x << "," << y;
        }
}

// A drag step redraws only the dragged band's fill: the fills beneath and over
// it come from layers the step does not rebuild, and the picture is the one
// drawing every fill directly gives.
TEST_F (EditorGraph, ADragStepRedrawsOnlyTheDraggedBandsFill)
{
    auto& e = openPrepared();
    for (int band = 10; band < 110; band += 4)
        shapeBand (band, band % 8 == 2 ? 5.0f : -4.0f);
    const int dragged = 58; // a dozen shaped bands on either side
    e.graphView->dragBand = e.graphView->pressedBand = dragged;

    const auto settleAt = [&] (float gain, float scale)
    {
        shapeBand (dragged, gain);
        for (int i = 0; i < 30; ++i)
        {
            e.graphView->lastCurveTime -= 300.0;
            paintEditor (scale);
        }
    };

    for (float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (testing::Message() << "scale " << scale);
        e.graphView->painter->layeredDragFills = true;
        settleAt (7.0f, scale);
        const int builds = e.graphView->painter->fillLayerBuilds;
        ASSERT_GT (builds, 0);

        settleAt (9.5f, scale);
        EXPECT_EQ (e.graphView->painter->fillLayerBuilds, builds);
        const auto layered = paintEditor (scale);

        e.graphView->painter->layeredDragFills = false;
        const auto direct = paintEditor (scale);

        // (within the rounding of blending into a layer first; markers and
        // curve have settled, so nothing else differs)
        const auto area = (e.graphView->graphBounds * scale).getSmallestIntegerContainer();
        int worst = 0;
        for (int y = area.getY(); y < area.getBottom(); y += 3)
            for (int x = area.getX(); x < area.getRight(); x += 5)
            {
                const auto a = layered.getPixelAt (x, y), b = direct.getPixelAt (x, y);
                worst = std::max ({ worst, std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                    std::abs (a.getBlue() - b.getBlue()) });
            }
        EXPECT_LE (worst, 4);
    }
    e.graphView->dragBand = e.graphView->pressedBand = -1;
}

// A drag takes the markers the curve's moving part leaves alone from layers:
// a pointer going back and forth over the same stretch rebuilds none once the
// first pass has found which markers move, and the picture is the one
// drawing every marker directly gives.
TEST_F (EditorGraph, ADragStepTakesTheMarkersThatStayPutFromLayers)
{
    auto& e = openPrepared();
    for (int band = 10; band < 110; band += 4)
        shapeBand (band, band % 8 == 2 ? 5.0f : -4.0f);
    const int dragged = 58;
    e.graphView->dragBand = e.graphView->pressedBand = dragged;
    e.graphView->bandHighlight[(size_t) dragged] = 1.0f;

    const auto sweep = [&] (float scale)
    {
        for (float gain : { 7.0f, 7.25f, 7.5f, 7.75f, 7.5f, 7.25f })
        {
            shapeBand (dragged, gain);
            e.graphView->lastCurveTime -= 16.0; // a display frame apart
            paintEditor (scale);
        }
    };
    const auto settle = [&] (float scale)
    {
        for (int i = 0; i < 30; ++i)
        {
            e.graphView->lastCurveTime -= 300.0;
            paintEditor (scale);
        }
    };

    for (float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (testing::Message() << "scale " << scale);
        auto& painter = *e.graphView->painter;
        painter.layeredDragMarkers = true;
        settle (scale);
        sweep (scale);
        const int builds = painter.markerLayerBuilds;
        ASSERT_GT (builds, 0);
        sweep (scale);
        sweep (scale);
        EXPECT_EQ (painter.markerLayerBuilds, builds);

        settle (scale);
        const auto layered = paintEditor (scale);
        painter.layeredDragMarkers = false;
        const auto direct = paintEditor (scale);
        painter.layeredDragMarkers = true;

        // Within the rounding of blending into a layer first: a few levels,
        // up to a dozen at the odd pixel where many faint glows overlap.
        const auto area = (e.graphView->graphBounds * scale).getSmallestIntegerContainer();
        int worst = 0, beyondFew = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto a = layered.getPixelAt (x, y), b = direct.getPixelAt (x, y);
                const int d = std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                          std::abs (a.getBlue() - b.getBlue()) });
                worst = std::max (worst, d);
                beyondFew += d > 4 ? 1 : 0;
            }
        EXPECT_LE (worst, 16);
        EXPECT_LE (beyondFew, area.getWidth() * area.getHeight() / 10000);
    }
    e.graphView->dragBand = e.graphView->pressedBand = -1;
}

TEST_F (EditorGraph, IdlePaintsRebuildNeitherBackgroundNorCurveLayer)
{
    auto& e = openPrepared();
    shapeBand (30, 4.0f);
    shapeBand (80, -3.0f);
    paintEditor();
    ASSERT_FALSE (e.graphView->curveEasing);
    const int background = e.graphView->painter->backgroundBuilds, curve = e.graphView->painter->curveLayerBuilds;
    const int version = e.graphView->responseCache.version;

    paintEditor();
    paintEditor();
    EXPECT_EQ (e.graphView->painter->backgroundBuilds, background);
    EXPECT_EQ (e.graphView->painter->curveLayerBuilds, curve);
    EXPECT_EQ (e.graphView->responseCache.version, version);

    // A change to a band does rebuild the curve, and only the curve.
    shapeBand (80, -6.0f);
    paintEditor();
    EXPECT_EQ (e.graphView->painter->backgroundBuilds, background);
    EXPECT_GT (e.graphView->painter->curveLayerBuilds, curve);
    EXPECT_GT (e.graphView->responseCache.version, version);
}

// A settled frame is one cached picture: whatever it shows must still reach
// the screen when it changes without the curve changing.
TEST_F (EditorGraph, SettledFramesShowHoverAuditionAndSelectionChanges)
{
    auto& e = openPrepared();
    shapeBand (30, 4.0f);
    auto differsNear = [&] (const juce::Image& a, const juce::Image& b, int band)
    {
        const int cx = juce::roundToInt (e.graphView->freqToX (bandFrequency (band)));
        for (int y = juce::roundToInt (e.graphView->graphBounds.getY()); y < juce::roundToInt (e.graphView->graphBounds.getBottom()); ++y)
            for (int x = cx - 8; x <= cx + 8; ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return true;
        return false;
    };

    struct Case { const char* what; std::function<void()> change; int band; };
    const Case cases[] = {
        { "hover", [&] { e.graphView->hoveredBand = 90; }, 90 },
        { "audition preview", [&] { pointAtIso (true); }, (int) e.eqProcessor.parameters.getRawParameterValue ("selectedBand")->load() },
        { "selection", [&] { setPlain ("selectedBand", 100.0f); }, 100 },
    };
    for (const auto& c : cases)
    {
        const auto before = settledPaint();
        ASSERT_FALSE (e.graphView->curveEasing) << c.what;
        c.change();
        EXPECT_TRUE (differsNear (before, settledPaint(), c.band)) << c.what;
    }
}

// Pointing at ISO shows, faintly, the span it would audition: the selected
// band's audition region, from one edge to the other. It goes with the pointer.
TEST_F (EditorGraph, PointingAtIsoPreviewsTheAuditionRegion)
{
    auto& e = openPrepared();
    setPlain ("selectedBand", 70.0f);
    const auto band = bandFrequency (70);
    const auto span = GraphPainter::auditionRange (band, processor.getDisplayDesigner().getBandQ (70));
    const int lo = juce::roundToInt (e.graphView->freqToX (span.getStart())), hi = juce::roundToInt (e.graphView->freqToX (span.getEnd()));
    ASSERT_GT (hi - lo, 10);

    // One row below the curve and the marker, so only the region can change it.
    const int row = juce::roundToInt (e.graphView->graphBounds.getBottom()) - 6;
    auto tinted = [row] (const juce::Image& before, const juce::Image& after, int x)
    {
        return before.getPixelAt (x, row) != after.getPixelAt (x, row);
    };

    const auto plain = settledPaint();
    pointAtIso (true);
    EXPECT_TRUE (e.graphView->graphRepaintRequested);
    const auto previewed = settledPaint();
    for (int x : { lo + 2, (lo + hi) / 2, hi - 2 })
        EXPECT_TRUE (tinted (plain, previewed, x)) << "inside the span at x " << x;
    for (int x : { lo - 4, hi + 4 })
        EXPECT_FALSE (tinted (plain, previewed, x)) << "outside the span at x " << x;

    pointAtIso (false);
    const auto left = settledPaint();
    EXPECT_FALSE (tinted (plain, left, (lo + hi) / 2)) << "the preview leaves with the pointer";
}

//==============================================================================
TEST (GraphPainterRules, CurveEasingSteps)
{
    struct Case { double dt; bool drag, fresh, first; float expected; };
    const auto a16 = 1.0f - std::exp (-16.0f / 50.0f);
    const Case cases[] = {
        { 16.0, false, false, false, a16 },
        { 0.2, false, false, false, 1.0f - std::exp (-1.0f / 50.0f) },    // dt clamped up to 1 ms
        { 900.0, false, false, false, 1.0f - std::exp (-200.0f / 50.0f) }, // and down to 200 ms
        { 16.0, false, false, true, 1.0f - std::exp (-0.66f) },
        { 16.0, true, false, false, 1.0f - std::pow (1.0f - a16, 5.0f) },
        { 16.0, true, true, false, 1.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (GraphPainter::curveEasingStep (c.dt, c.drag, c.fresh, c.first), c.expected, 1.0e-6f) << c.dt;
}

TEST_F (EditorGraph, DisplayedCurveSettlesAndStopsEasing)
{
    auto& e = openPrepared();
    paintEditor();
    shapeBand (50, 9.0f);
    paintEditor();
    EXPECT_TRUE (e.graphView->curveEasing);
    for (int frame = 0; frame < 200 && e.graphView->curveEasing; ++frame)
    {
        e.graphView->lastCurveTime -= 50.0; // each paint sees one 50 ms time constant
        paintEditor();
    }
    EXPECT_FALSE (e.graphView->curveEasing);
    for (size_t c = 0; c < e.graphView->curveY.size(); ++c)
        ASSERT_NEAR (e.graphView->curveY[c], e.graphView->curveTargetY[c], 0.3f);
}

TEST (GraphPainterRules, AuditionRegionFlashAndTexts)
{
    struct Audition { double hz, q, lo, hi; };
    const Audition regions[] = {
        { 1000.0, 0.7, 500.0, 2000.0 },      // half-width 0.7 / Q octaves
        { 1000.0, 1.4, 1000.0 / std::sqrt (2.0), 1000.0 * std::sqrt (2.0) },
        { 30.0, 0.35, 20.0, 120.0 },         // clipped at 20 Hz
        { 1000.0, 0.005, 20.0, 22000.0 },    // Q near zero: 70 octaves
    };
    for (const auto& r : regions)
    {
        const auto range = GraphPainter::auditionRange (r.hz, r.q);
        EXPECT_NEAR (range.getStart(), r.lo, 1.0e-6 * r.lo) << r.q;
        EXPECT_NEAR (range.getEnd(), r.hi, 1.0e-6 * r.hi) << r.q;
    }

    EXPECT_FLOAT_EQ (GraphPainter::flashLevel (0.0), 1.0f);
    EXPECT_FLOAT_EQ (GraphPainter::flashLevel (50.0), 0.75f);
    EXPECT_FLOAT_EQ (GraphPainter::flashLevel (200.0), 0.0f);
    EXPECT_FLOAT_EQ (GraphPainter::flashLevel (350.0), 0.0f);
    EXPECT_FLOAT_EQ (GraphPainter::flashAmplitude (100.0f), 4.5f);
    EXPECT_FLOAT_EQ (GraphPainter::flashAmplitude (400.0f), 7.0f);

    const juce::String minus (juce::CharPointer_UTF8 ("\xe2\x88\x92"));
    EXPECT_EQ (GraphPainter::dbLabelText (12), "+12");
    EXPECT_EQ (GraphPainter::dbLabelText (0), "0");
    EXPECT_EQ (GraphPainter::dbLabelText (-6), minus + "6");

    EXPECT_EQ (GraphPainter::readoutText (987.77, Bell, 3.04f), "990 Hz  3.0 dB");
    EXPECT_EQ (GraphPainter::readoutText (1000.0, LowCut, 0.0f), "1.0k Hz " + VelaEngine::getFilterTypeName (LowCut) + "  0.0 dB");
    EXPECT_EQ (GraphPainter::readoutText (9960.0, HighShelf, -4.56f), "10k Hz " + VelaEngine::getFilterTypeName (HighShelf) + "  -4.6 dB");
}

TEST_F (EditorGraph, AuditionShadesTheSelectedBandsRegionOnly)
{
    auto& e = openPrepared();
    const int band = 53; // 440 Hz, Q 4.318: about ±0.16 octave
    setPlain ("selectedBand", (float) band);
    processor.isolateRequested.store (true);
    const auto image = paintEditor();
    processor.isolateRequested.store (false);

    const auto range = GraphPainter::auditionRange (bandFrequency (band), processor.getDisplayDesigner().getBandQ (band));
    const int y = 150;
    const auto inside = image.getPixelAt (juce::roundToInt (e.graphView->freqToX (bandFrequency (band))) + 2, y);
    const auto outside = image.getPixelAt (juce::roundToInt (e.graphView->freqToX (range.getEnd())) + 4, y);
    EXPECT_EQ (outside.getARGB(), e.lookAndFeel.graphShadeColour.getARGB());
    EXPECT_GT (inside.getRed(), outside.getRed() + 20);
}

TEST_F (EditorGraph, MarkerColoursBySlotSelectionAndShape)
{
    auto& e = openPrepared();
    const int selected = 45, plain = 75;
    setPlain ("selectedBand", (float) selected);
    for (int i = 0; i < 10; ++i) // let the marker radii settle
        paintEditor();
    const auto image = paintEditor();
    const auto accent = e.lookAndFeel.accentColour;

    EXPECT_EQ (GraphPainter::slotColour (accent, 0), accent.darker (0.8f));
    EXPECT_EQ (GraphPainter::slotColour (accent, 5), accent.brighter (0.8f));

    auto markerPixel = [&] (int band)
    {
        const float x = e.graphView->freqToX (bandFrequency (band));
        const int column = juce::roundToInt ((x - e.graphView->curveFirstX) / e.graphView->curveStep);
        return image.getPixelAt (juce::roundToInt (x - 0.5f), juce::roundToInt (e.graphView->curveY[(size_t) column] - 0.5f));
    };
    auto sum = [] (juce::Colour c) { return c.getRed() + c.getGreen() + c.getBlue(); };

    // The six slot markers run from the darkest to the brightest shade of
    // the accent, all pink; a plain band is grey, the selected one white.
    int previous = -1;
    for (int slot = 0; slot < 6; ++slot)
    {
        SCOPED_TRACE (slot);
        const auto c = markerPixel (e.graphView->stripSlotBands[(size_t) slot]);
        EXPECT_GT (sum (c), previous);
        EXPECT_GT (c.getRed(), c.getGreen() + 40);
        previous = sum (c);
    }
    const auto grey = markerPixel (plain);
    EXPECT_LT (std::abs (grey.getRed() - grey.getBlue()) + std::abs (grey.getGreen() - grey.getBlue()), 40);
    const auto white = markerPixel (selected);
    EXPECT_GT (juce::jmin (white.getRed(), white.getGreen(), white.getBlue()), 200);
}

//==============================================================================
class ControlPanel : public EditorGraph {};

TEST_F (ControlPanel, ValueLabelTexts)
{
    EXPECT_EQ (::ControlPanel::gainValueText (0.0), "0.0 dB");
    EXPECT_EQ (::ControlPanel::gainValueText (-0.04), "0.0 dB"); // never "-0.0"
    EXPECT_EQ (::ControlPanel::gainValueText (6.26), "6.3 dB");
    EXPECT_EQ (::ControlPanel::gainValueText (-12.0), "-12.0 dB");
    const struct { std::optional<double> value; const char* slope; const char* q; } cases[] = {
        { 0.0, "12 dB/o", "0.0" }, { 1.0, "96 dB/o", "1.0" }, { 0.5, "54 dB/o", "0.5" },
        { 0.8, "79 dB/o", "0.8" }, { std::nullopt, "12 dB/o", "4.3" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (::ControlPanel::slopeValueText (c.value), c.slope);
        EXPECT_EQ (::ControlPanel::qValueText (c.value), c.q);
    }
    EXPECT_EQ (::ControlPanel::mixValueText (1.0), "100%");
    EXPECT_EQ (::ControlPanel::mixValueText (0.37), "37%");

    // Through the tick: the labels show the selected band's values.
    auto& e = openPrepared();
    setPlain ("selectedBand", 67.0f);
    setPlain (VelaProcessor::getBandParamID (67), -4.5f);
    setPlain (VelaProcessor::getBandSlopeParamID (67), 0.5f);
    setPlain (VelaProcessor::getBandQParamID (67), 2.0f);
    setPlain ("mix", 0.25f);
    e.timerCallback();
    EXPECT_EQ (e.controls->selectKnob().value.getText(), juce::String (juce::CharPointer_UTF8 ("B5 \xc2\xb7 990 Hz"))); // 987.8 Hz
    EXPECT_EQ (e.controls->gainKnob().value.getText(), "-4.5 dB");
    EXPECT_EQ (e.controls->slopeKnob().value.getText(), "54 dB/o");
    EXPECT_EQ (e.controls->qKnob().value.getText(), "2.0");
    EXPECT_EQ (e.controls->mixKnob.value.getText(), "25%");
    EXPECT_EQ (e.controls->selectKnob().slider.getValue(), 67.0);
}

TEST_F (ControlPanel, KnobsFollowTheParametersOnlyPastTheirThresholds)
{
    auto& e = openPrepared();
    setPlain ("selectedBand", 20.0f);
    struct Case { const char* knob; juce::String id; float start, nudge; bool follows; };
    const Case cases[] = {
        { "GAIN", VelaProcessor::getBandParamID (20), 3.0f, 0.04f, false },
        { "GAIN", VelaProcessor::getBandParamID (20), 3.0f, 0.1f, true },
        { "SLOPE", VelaProcessor::getBandSlopeParamID (20), 0.4f, 0.01f, false },
        { "SLOPE", VelaProcessor::getBandSlopeParamID (20), 0.4f, 0.03f, true },
        { "Q", VelaProcessor::getBandQParamID (20), 2.0f, 0.0002f, false },
        { "Q", VelaProcessor::getBandQParamID (20), 2.0f, 0.002f, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.knob) + " " + juce::String (c.nudge));
        auto& knob = juce::String (c.knob) == "GAIN" ? e.controls->gainKnob().slider
                   : juce::String (c.knob) == "SLOPE" ? e.controls->slopeKnob().slider : e.controls->qKnob().slider;
        setPlain (c.id, c.start);
        e.controls->syncKnobsToSelectedBand();
        const double before = knob.getValue();
        setPlain (c.id, c.start + c.nudge);
        e.controls->syncKnobsToSelectedBand();
        EXPECT_EQ (knob.getValue() != before, c.follows);
    }

    // During a drag of a band outside the table, nothing is touched.
    e.graphView->dragBand = 121;
    setPlain (VelaProcessor::getBandParamID (20), -9.0f);
    e.controls->syncKnobsToSelectedBand();
    e.controls->updateVisualBandReadout();
    EXPECT_GT (e.controls->gainKnob().slider.getValue(), 0.0);
    EXPECT_EQ (e.controls->selectKnob().slider.getValue(), 20.0);
    e.graphView->dragBand = -1;
}

TEST_F (ControlPanel, TurningAKnobWritesThePlainValueToParameterAndDisplayDesigner)
{
    auto& e = openPrepared();
    setPlain ("selectedBand", 33.0f);
    e.controls->syncKnobsToSelectedBand();
    auto& engine = processor.getDisplayDesigner();

    e.controls->gainKnob().slider.setValue (6.0, juce::sendNotificationSync);
    EXPECT_NEAR (plain (VelaProcessor::getBandParamID (33)), 6.0f, 1.0e-4f); // not 12 dB
    EXPECT_FLOAT_EQ (engine.getBandGain (33), plain (VelaProcessor::getBandParamID (33)));

    e.controls->qKnob().slider.setValue (2.5, juce::sendNotificationSync);
    EXPECT_NEAR (plain (VelaProcessor::getBandQParamID (33)), 2.5f, 1.0e-3f);
    EXPECT_NEAR (engine.getBandQ (33), 2.5, 1.0e-3);

    e.controls->slopeKnob().slider.setValue (0.75, juce::sendNotificationSync);
    EXPECT_NEAR (plain (VelaProcessor::getBandSlopeParamID (33)), 0.75f, 1.0e-4f);
    EXPECT_NEAR (engine.getBandSlope (33), 0.75f, 1.0e-4f);
    EXPECT_EQ (plain (VelaProcessor::getBandParamID (34)), 0.0f); // only the selected band

    // Turning SELECT changes the band the knobs show.
    setPlain (VelaProcessor::getBandParamID (50), -2.0f);
    e.controls->selectKnob().slider.setValue (50.0, juce::sendNotificationSync);
    EXPECT_EQ ((int) plain ("selectedBand"), 50);
    EXPECT_EQ (e.controls->currentBand, 50);
    EXPECT_NEAR (e.controls->gainKnob().slider.getValue(), -2.0, 1.0e-6);

    // Q's drag flag, and MIX's double-click value.
    e.controls->qKnob().slider.onDragStart();
    EXPECT_TRUE (e.controls->qKnobDragging);
    e.controls->qKnob().slider.onDragEnd();
    EXPECT_FALSE (e.controls->qKnobDragging);
    EXPECT_EQ (e.controls->mixKnob.slider.getDoubleClickReturnValue(), 1.0);
}

TEST_F (ControlPanel, HeaderHardwareAndSectionBoxesAtScaleOneAndTwo)
{
    const auto boxes = VelaEditor::panelSectionBoxes ({ 48, 503, 1184, 217 });
    EXPECT_EQ (boxes[0], Rect (62, 509, 298, 205));
    EXPECT_EQ (boxes[1], Rect (370, 509, 540, 205));
    EXPECT_EQ (boxes[2], Rect (920, 509, 298, 205));

    auto& e = openPrepared();
    for (float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        const int hardware = e.hardwareRenders, title = e.titleRenders;
        const auto image = paintEditor (scale);
        EXPECT_EQ (e.hardwareRenders, hardware + 1);
        EXPECT_EQ (e.titleRenders, title + 1);
        const int s = (int) scale;
        EXPECT_EQ (e.leftEarImage.getBounds(), Rect (0, 0, 48 * s, 720 * s));
        EXPECT_EQ (e.rightEarImage.getBounds(), Rect (0, 0, 48 * s, 720 * s));
        EXPECT_EQ (e.faceplateImage.getBounds(), Rect (0, 0, 1184 * s, 720 * s));
        EXPECT_EQ (e.titleImage.getBounds(), Rect (0, 0, 1184 * 2 * s, 53 * 2 * s)); // twice the physical scale
        EXPECT_EQ (e.titleKey, Rect (48, 0, 1184, 53));

        // The seam at the left ear, and a section box brighter than the panel beside it.
        EXPECT_EQ (image.getPixelAt (48 * s - 1, 300 * s).getARGB(), 0xFF050608u);
        const auto inBox = image.getPixelAt (70 * s, 600 * s), between = image.getPixelAt (365 * s, 600 * s);
        EXPECT_GE (inBox.getBrightness(), between.getBrightness());

        // A second paint at the same scale reuses every image.
        paintEditor (scale);
        EXPECT_EQ (e.hardwareRenders, hardware + 1);
        EXPECT_EQ (e.titleRenders, title + 1);
    }
}

// One name and one version, both from the build: the header and the about
// card name the product as the plug-in reports it to the host, and the card's
// version is the build's, the one vela-render --version prints. Each text is
// checked by the width of its ink against the width of the expected text.
TEST_F (ControlPanel, HeaderAndAboutCardShowTheBuildsNameAndVersion)
{
    EXPECT_STREQ (VELA_VERSION, JucePlugin_VersionString);
    auto& e = openPrepared();
    EXPECT_EQ (processor.getName(), JucePlugin_Name);

    // Light text on a dark ground: the span from the leftmost to the
    // rightmost column of an area holding a bright pixel.
    auto inkWidth = [] (const juce::Image& image, Rect area)
    {
        int left = area.getRight(), right = area.getX() - 1;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.3f)
                {
                    left = juce::jmin (left, x);
                    right = juce::jmax (right, x);
                }
        return (float) juce::jmax (0, right - left + 1);
    };
    auto textWidth = [] (const juce::Font& font, const juce::String& text)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        juce::Path outline;
        glyphs.createPath (outline);
        return outline.getBounds().getWidth();
    };

    // The title sits at the left of the header, well clear of the caption and
    // the preset bar on its right.
    const auto window = paintEditor();
    const auto titleFont = VelaLookAndFeel::fontFor (VelaLookAndFeel::getUiSemiBoldTypeface(), 26.0f).withExtraKerningFactor (0.12f);
    EXPECT_NEAR (inkWidth (window, Rect (60, 2, 500, 49)), textWidth (titleFont, processor.getName()), 3.0f);

    // The version line is small: the card is painted four times larger, so
    // that one digit more or less is well beyond the rounding of the ink.
    e.overlays->showAboutCard();
    constexpr int zoom = 4;
    const int x = e.getWidth() / 2 - 170, y = e.getHeight() / 2 - 148;
    juce::Image card (juce::Image::ARGB, 340 * zoom, 296 * zoom, true);
    {
        juce::Graphics g (card);
        g.addTransform (juce::AffineTransform::translation ((float) -x, (float) -y).scaled ((float) zoom));
        e.overlays->paint (g);
    }
    const auto versionFont = VelaLookAndFeel::fontFor (VelaLookAndFeel::getUiRegularTypeface(), 10.0f * zoom);
    EXPECT_NEAR (inkWidth (card, Rect (10, 58, 320, 14) * zoom), textWidth (versionFont, "v" VELA_VERSION), 4.0f);
}

TEST_F (ControlPanel, OverlayPlateBehindTheFloatingKnobs)
{
    auto& e = openPrepared();
    e.setOverlayMode (true);
    juce::Image image (juce::Image::ARGB, 366, 126, true);
    juce::Graphics g (image);
    e.bandPanel->paint (g);
    const auto centre = image.getPixelAt (183, 63);
    EXPECT_EQ (centre.getAlpha(), juce::Colour (0xFF15161A).withAlpha (0.94f).getAlpha());
    EXPECT_EQ (centre.withAlpha (1.0f).getRed(), 0x15);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0); // rounded corner
}
}
