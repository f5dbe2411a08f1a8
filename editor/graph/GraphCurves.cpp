// The summed curve, its easing, the band fills (and their cached layers
// during a drag) and the side channel's curve.

#include "editor/graph/GraphPainter.h"

#include "editor/graph/GraphLayers.h"
#include "editor/graph/GraphView.h"
#include "style/VelaLookAndFeel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace GraphLayers;

namespace
{
constexpr std::size_t kFewestCachedFills = 8;

// Where a band's curve lies within a twentieth of a pixel of the zero line,
// its fill is a sliver that shifts no pixel by a visible level (its coverage
// times the fill's alpha there stays under one level in 255), yet the
// renderer still walks an edge along every column of it. Those stretches at
// either end are cut off, keeping the last flat point before the band rises
// and the first after it falls, so the outline where it shows is unchanged.
void trimFlatEnds (std::vector<juce::Point<float>>& points, float zeroY)
{
    constexpr float kFlatPx = 0.05f;
    const auto raised = [zeroY] (juce::Point<float> p) { return std::abs (p.y - zeroY) >= kFlatPx; };
    const auto first = std::find_if (points.begin(), points.end(), raised);
    if (first == points.end())
    {
        points.clear();
        return;
    }
    const auto pastLast = std::find_if (points.rbegin(), points.rend(), raised).base();
    points.erase (pastLast == points.end() ? pastLast : pastLast + 1, points.end());
    points.erase (points.begin(), first == points.begin() ? first : first - 1);
}
}

void GraphPainter::updateCurve (bool valueDrag)
{
    const auto& cache = view.responseCache;
    const auto gb = view.graphBounds;
    const int columns = (int) (gb.getWidth() / 2.0f) + 1;

    const bool geometryChanged = gb != curveTargetBounds || (int) view.curveTargetY.size() != columns;
    const bool forceFresh = geometryChanged || (int) view.easedY.size() != columns;
    if (geometryChanged || cache.version != curveTargetVersion)
    {
        curveTargetBounds = gb;
        curveTargetVersion = cache.version;
        view.curveTargetY.resize ((size_t) columns);
        const int lastPoint = cache.numPoints - 1;
        for (int c = 0; c < columns; ++c)
        {
            double peak = 0.0;
            for (int k = 0; k < 4; ++k)
            {
                const double v = cache.totalDb[(size_t) juce::jmin (4 * c + k, lastPoint)];
                if (std::abs (v) > std::abs (peak))
                    peak = v;
            }
            view.curveTargetY[(size_t) c] = juce::jlimit (gb.getY(), gb.getBottom(), view.gainToY ((float) peak));
        }
    }

    view.curveFirstX = gb.getX();
    view.curveStep = 2.0f;

    const double now = juce::Time::getMillisecondCounterHiRes();
    const bool firstFrame = view.lastCurveTime <= 0.0;
    const float a = curveEasingStep (now - view.lastCurveTime, valueDrag, forceFresh, firstFrame);
    view.lastCurveTime = now;

    if (forceFresh)
        view.easedY = view.curveTargetY;

    bool moving = false;
    for (size_t c = 0; c < view.easedY.size(); ++c)
    {
        auto& y = view.easedY[c];
        y += (view.curveTargetY[c] - y) * a;
        moving = moving || std::abs (view.curveTargetY[c] - y) > 0.3f;
    }
    // Within a third of a pixel the curve lands on its target, so a settled
    // curve stays exactly still and cached layers drawn from it stay valid.
    if (! moving)
        view.easedY = view.curveTargetY;
    view.curveEasing = moving;
    view.curveY = view.easedY;
}

GraphPainter::CurveLayerKey GraphPainter::curveKey (juce::Rectangle<int> area, float scale, bool valueDrag) const
{
    // Unsigned, so that the hash wraps instead of overflowing.
    juce::uint32 highlightSignature = 0;
    for (int b = 0; b < kNumBands; ++b)
        highlightSignature = highlightSignature * 31u + (juce::uint32) juce::roundToInt (view.bandHighlight[(size_t) b] * 64.0f);

    auto* selected = view.eqProcessor.parameters.getRawParameterValue ("selectedBand");
    return { view.lookAndFeel.accentColour.getARGB(),
             view.responseCache.version,
             selected != nullptr ? (int) selected->load() : 0,
             view.dragBand,
             juce::roundToInt (scale * 100.0f),
             highlightSignature,
             valueDrag,
             area };
}

void GraphPainter::paintCurveLayer (juce::Graphics& g, juce::Rectangle<int> area, float scale, bool valueDrag)
{
    // A drag changes the picture at every step, so an image of it would only be
    // one more full-size clear and blit: the picture is drawn straight into
    // the frame, with the fills of the bands that stay put from their layers.
    if (layeredDragFills && view.dragBand >= 0)
    {
        const auto order = bandFillOrder();
        const auto live = std::find (order.begin(), order.end(), view.dragBand);
        if (live != order.end())
        {
            curveLayerValid = false;
            renderCurveLayerOverFills (g, area, scale, valueDrag, { order.begin(), live }, *live, { live + 1, order.end() });
            return;
        }
    }

    const auto key = curveKey (area, scale, valueDrag);

    if (! curveLayerValid || view.curveEasing || ! (key == curveLayerKey) || ! curveLayerImage.isValid())
    {
        curveLayerKey = key;
        if (! clearLayerImage (curveLayerImage, area, scale))
            return;

        juce::Graphics ig (curveLayerImage);
        ig.addTransform (juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY()).scaled (scale));
        renderCurveLayer (ig, valueDrag);
        curveLayerValid = true;
        ++curveLayerBuilds;
    }

    drawLayer (g, curveLayerImage, area.getPosition().toFloat(), scale);
}

juce::Path GraphPainter::summedCurve (std::vector<juce::Point<float>>& points, juce::Range<float> columns) const
{
    const auto gb = view.graphBounds;
    points.clear();
    for (size_t c = 0; c < view.curveY.size(); ++c)
    {
        const float x = juce::jmin (gb.getRight(), view.curveFirstX + view.curveStep * (float) c);
        if (columns.contains (x))
            points.push_back ({ x, view.curveY[c] });
    }
    return pathThrough (points);
}

// The columns a paint can change, widened past the clip by more than a
// stroke's width: a curve cut to them ends, caps and all, outside the clip,
// so inside it the picture is the one the whole curve gives.
juce::Range<float> GraphPainter::columnsToDraw (juce::Graphics& g)
{
    return g.getClipBounds().toFloat().getHorizontalRange().expanded (12.0f);
}

void GraphPainter::paintSummedFill (juce::Graphics& g, const std::vector<juce::Point<float>>& points) const
{
    const auto accent = view.lookAndFeel.accentColour;
    const float zeroY = view.gainToY (0.0f);
    juce::ColourGradient sumFill (accent.withAlpha (0.42f), 0.0f, view.graphBounds.getY(), accent.withAlpha (0.05f), 0.0f,
                                  zeroY, false);
    sumFill.addColour (0.5, accent.withAlpha (0.18f));
    g.setGradientFill (sumFill);
    g.fillPath (areaDownTo (points, zeroY));
}

// The bands whose fills are drawn, the most highlighted last so the selected
// and hovered bands sit on top. A single band gets no fill of its own.
std::vector<int> GraphPainter::bandFillOrder() const
{
    const auto& cache = view.responseCache;
    std::vector<int> order;
    for (int b = 0; b < kNumBands; ++b)
        if (cache.hasCurve[(size_t) b] && (int) cache.bandDb[(size_t) b].size() == cache.numPoints)
            order.push_back (b);
    if (order.size() < 2)
        return {};
    std::stable_sort (order.begin(), order.end(), [this] (int l, int r)
                      { return view.bandHighlight[(size_t) l] < view.bandHighlight[(size_t) r]; });
    return order;
}

juce::Range<float> GraphPainter::paintBandFill (juce::Graphics& g, int band, juce::Range<float> columns) const
{
    const auto& cache = view.responseCache;
    const auto gb = view.graphBounds;
    const auto accent = view.lookAndFeel.accentColour;
    const float zeroY = view.gainToY (0.0f);
    const float top = gb.getY();

    const auto& db = cache.bandDb[(size_t) band];
    std::vector<juce::Point<float>> bandPoints;
    bandPoints.reserve ((size_t) (gb.getWidth() / 3.0f) + 2);
    for (float x = 0.0f; x <= gb.getWidth(); x += 3.0f)
    {
        if (! columns.contains (gb.getX() + x))
            continue;
        const int p = juce::jlimit (0, cache.numPoints - 1, juce::roundToInt (x / cache.pointStep));
        bandPoints.push_back ({ gb.getX() + x, juce::jlimit (top, gb.getBottom(), view.gainToY (db[(size_t) p])) });
    }
    trimFlatEnds (bandPoints, zeroY);
    const float h = view.bandHighlight[(size_t) band];
    const auto colour = accent.brighter (0.35f * h);
    g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.14f + 0.26f * h), 0.0f, top,
                                             colour.withAlpha (0.02f + 0.04f * h), 0.0f, zeroY, false));
    if (bandPoints.size() < 2)
        return {};
    const auto path = areaDownTo (bandPoints, zeroY);
    g.fillPath (path);
    return { path.getBounds().getY(), path.getBounds().getBottom() };
}

void GraphPainter::paintCurveStrokes (juce::Graphics& g, const juce::Path& curve, bool valueDrag) const
{
    const auto accent = view.lookAndFeel.accentColour;
    if (! valueDrag)
    {
        g.setColour (accent.withAlpha (0.06f));
        g.strokePath (curve, roundStroke (10.0f));
        g.setColour (accent.withAlpha (0.1f));
        g.strokePath (curve, roundStroke (5.0f));
    }
    g.setColour (accent.withAlpha (0.25f));
    g.strokePath (curve, roundStroke (2.5f));
    g.setColour (accent.brighter (0.6f).withAlpha (0.9f));
    g.strokePath (curve, roundStroke (1.0f));
    if (! valueDrag)
    {
        g.setColour (juce::Colours::white.withAlpha (0.18f));
        g.strokePath (curve, roundStroke (0.7f), juce::AffineTransform::translation (0.0f, 1.8f));
    }
}

void GraphPainter::renderCurveLayer (juce::Graphics& g, bool valueDrag) const
{
    std::vector<juce::Point<float>> points;
    const auto curve = summedCurve (points);
    if (points.size() < 2)
        return;

    paintSummedFill (g, points);
    for (int band : bandFillOrder())
        paintBandFill (g, band);
    paintCurveStrokes (g, curve, valueDrag);
    paintSideCurve (g);
}

// What renderCurveLayer draws, with the fills beneath and over the live band
// taken from their cached layers: blending fills into a clear layer and that
// layer over the picture gives the same picture as blending them one by one.
void GraphPainter::renderCurveLayerOverFills (juce::Graphics& g, juce::Rectangle<int> area, float scale, bool valueDrag,
                                               const std::vector<int>& below, int liveBand, const std::vector<int>& above)
{
    std::vector<juce::Point<float>> points;
    const auto columns = columnsToDraw (g);
    const auto curve = summedCurve (points, columns);
    if (points.size() < 2)
        return;
    // A whole-layer blit costs about as much as a handful of fills.
    const auto drawFills = [&] (FillLayer& layer, const std::vector<int>& bands)
    {
        if (bands.size() < kFewestCachedFills)
        {
            for (int band : bands)
                paintBandFill (g, band, columns);
            return;
        }
        const auto& image = fillLayer (layer, area, scale, bands);
        if (image.isValid())
            drawLayerRuns (g, image, layer.runs, area.getPosition().toFloat(), scale);
    };

    paintSummedFill (g, points);
    drawFills (fillsBelow, below);
    paintBandFill (g, liveBand, columns);
    drawFills (fillsAbove, above);
    paintCurveStrokes (g, curve, valueDrag);
    paintSideCurve (g);
}

float GraphPainter::sideCurveYAt (float x) const
{
    const auto& cache = view.responseCache;
    if (cache.sideDb.empty())
        return view.gainToY (0.0f);
    const auto gb = view.graphBounds;
    const int p = juce::jlimit (0, (int) cache.sideDb.size() - 1, juce::roundToInt ((x - gb.getX()) / cache.pointStep));
    return juce::jlimit (gb.getY(), gb.getBottom(), view.gainToY ((float) cache.sideDb[(size_t) p]));
}

// While bands are routed, the main curve is the mid channel's sum: the side
// channel's sum runs beside it in its own colour, and a legend names both.
void GraphPainter::paintSideCurve (juce::Graphics& g) const
{
    const auto& cache = view.responseCache;
    if (! cache.routed || cache.sideDb.empty())
        return;

    const auto gb = view.graphBounds;
    std::vector<juce::Point<float>> points;
    for (float x = gb.getX(); x <= gb.getRight(); x += 2.0f)
        points.push_back ({ x, sideCurveYAt (x) });
    if (points.size() < 2)
        return;

    const auto side = view.lookAndFeel.sideCurveColour;
    const auto curve = pathThrough (points);
    g.setColour (side.withAlpha (0.25f));
    g.strokePath (curve, roundStroke (2.5f));
    g.setColour (side.withAlpha (0.9f));
    g.strokePath (curve, roundStroke (1.0f));

    const auto font = view.lookAndFeel.getValueFont (9.0f);
    g.setFont (font);
    float x = gb.getX() + 36.0f;
    const float y = gb.getY() + 8.0f;
    for (const auto& [text, colour] : { std::pair { "MID", view.lookAndFeel.accentColour }, std::pair { "SIDE", side } })
    {
        g.setColour (colour);
        g.fillRoundedRectangle (x, y + 3.5f, 10.0f, 2.0f, 1.0f);
        g.setColour (view.lookAndFeel.textColour.withAlpha (0.75f));
        const float w = font.getStringWidthFloat (text) + 2.0f;
        g.drawText (text, juce::Rectangle<float> (x + 13.0f, y, w, 9.0f), juce::Justification::centredLeft, false);
        x += 13.0f + w + 10.0f;
    }
}

const juce::Image& GraphPainter::fillLayer (FillLayer& layer, juce::Rectangle<int> area, float scale, const std::vector<int>& bands)
{
    const auto& cache = view.responseCache;
    std::size_t signature = (std::size_t) cache.cacheGeneration * 31u + (std::size_t) cache.numPoints;
    for (int band : bands)
    {
        juce::uint32 highlightBits;
        std::memcpy (&highlightBits, &view.bandHighlight[(size_t) band], sizeof (highlightBits));
        signature = ((signature * 1000003u) ^ (std::size_t) band) * 1000003u ^ (std::size_t) cache.bandSeq[(size_t) band];
        signature = signature * 1000003u ^ highlightBits;
    }
    const auto key = std::make_tuple (view.lookAndFeel.accentColour.getARGB(), area, juce::roundToInt (scale * 100.0f),
                                      signature);
    if (key == layer.key && layer.image.isValid())
        return layer.image;

    layer.key = key;
    layer.runs.clear();
    ++fillLayerBuilds;
    if (clearLayerImage (layer.image, area, scale))
    {
        juce::Graphics ig (layer.image);
        ig.addTransform (juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY()).scaled (scale));
        juce::Range<float> reach;
        for (int band : bands)
        {
            const auto span = paintBandFill (ig, band);
            reach = reach.isEmpty() ? span : reach.getUnionWith (span);
        }
        // Antialiased edges reach one pixel past the paths.
        const int first = juce::jmax (0, (int) std::floor ((reach.getStart() - (float) area.getY()) * scale) - 1);
        const int last = juce::jmin (layer.image.getHeight(), (int) std::ceil ((reach.getEnd() - (float) area.getY()) * scale) + 1);
        layer.runs = occupiedRuns (layer.image, { first, juce::jmax (first, last) });
    }
    return layer.image;
}
