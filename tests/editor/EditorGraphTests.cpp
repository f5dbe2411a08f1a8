// The EQ graph painted headless at 1280 x 720: the response cache and its
// frequency grid, what a paint puts where, the layer caches, the curve's
// easing, audition and the markers.
#include "EditorGraphFixture.h"
#include "editor/graph/GraphPainter.h"

#include <algorithm>
#include <cmath>

namespace
{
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

// A band whose curve is redrawn (each step of a drag) is taken out of the
// sums and put back in place of adding up every band again: the sums must stay
// what adding them up afresh gives, on both channels of a routed graph.
TEST_F (EditorGraph, RedrawingOneBandKeepsTheSumsThoseOfAFreshSum)
{
    auto& e = openPrepared();
    shapeBand (30, 4.0f);
    shapeBand (60, -6.0f);
    shapeBand (90, 3.0f);
    processor.setBandRouting (30, 1, false); // mid only
    processor.setBandRouting (90, 2, false); // side only
    const float width = 1154.0f;
    auto& cache = e.graphView->responseCache;
    e.graphView->refreshResponseCache (width);
    ASSERT_TRUE (cache.routed);

    auto& engine = processor.getDisplayDesigner();
    for (const auto& [band, gain] : { std::pair (60, 9.0f), std::pair (30, -2.5f), std::pair (90, 7.0f), std::pair (60, -6.0f) })
    {
        SCOPED_TRACE (testing::Message() << "band " << band << " at " << gain << " dB");
        const int version = cache.version;
        engine.setBandGain (band, gain);
        e.graphView->refreshResponseCache (width);
        EXPECT_GT (cache.version, version);

        auto fresh = cache;
        GraphView::sumChannels (fresh);
        ASSERT_EQ (fresh.sideDb.size(), cache.sideDb.size());
        for (size_t p = 0; p < cache.totalDb.size(); ++p)
        {
            ASSERT_NEAR (cache.totalDb[p], fresh.totalDb[p], 1.0e-9) << "mid at point " << p;
            ASSERT_NEAR (cache.sideDb[p], fresh.sideDb[p], 1.0e-9) << "side at point " << p;
        }
    }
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
} // namespace
