// The graph painter's frame: what a paint draws in which order, the area a
// drag step asks to have redrawn, and the settled frame's cached overlay.

#include "editor/graph/GraphPainter.h"

#include "editor/graph/GraphLayers.h"
#include "editor/graph/GraphView.h"
#include "editor/panels/BandValueText.h"
#include "style/VelaLookAndFeel.h"

#include <cmath>

using namespace GraphLayers;

namespace
{
// How far from a point on the curve its drawing reaches sideways: half a glow
// sprite and a stroke's width.
constexpr float kCurveReach = 46.0f;
constexpr double kFlashMs = 200.0;

float physicalScale (juce::Graphics& g)
{
    return juce::jmax (0.5f, g.getInternalContext().getPhysicalPixelScaleFactor());
}
}

//==============================================================================
GraphPainter::GraphPainter (GraphView& v) : view (v)
{
    markerRadius.fill (kUnshapedRadius);
}

void GraphPainter::markStale() noexcept
{
    backgroundKey = {};
    curveLayerValid = false;
    fillsBelow.key = {};
    fillsAbove.key = {};
    markersBelow.key = {};
    markersAbove.key = {};
    overlayValid = false;
}

void GraphPainter::release()
{
    backgroundImage = {};
    curveLayerImage = {};
    fillsBelow = {};
    fillsAbove = {};
    markersBelow = {};
    markersAbove = {};
    overlayImage = {};
    glowSprites.clear();
    fadedGlowSprites.clear();
    markStale();
}

//==============================================================================
float GraphPainter::curveEasingStep (double dtMs, bool valueDrag, bool forceFresh, bool firstFrame)
{
    if (forceFresh)
        return 1.0f;
    double a = firstFrame ? 1.0 - std::exp (-0.66) : 1.0 - std::exp (-juce::jlimit (1.0, 200.0, dtMs) / 50.0);
    if (valueDrag)
        a = 1.0 - std::pow (1.0 - a, 5.0);
    return (float) a;
}

float GraphPainter::flashLevel (double elapsedMs)
{
    return (float) juce::jmax (0.0, 1.0 - elapsedMs / kFlashMs);
}

float GraphPainter::flashAmplitude (float distance)
{
    return juce::jmin (0.045f * distance, 7.0f);
}

juce::String GraphPainter::dbLabelText (int db)
{
    if (db > 0)
        return "+" + juce::String (db);
    if (db < 0)
        return juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92")) + juce::String (-db);
    return "0";
}

juce::String GraphPainter::readoutText (double hz, int type, float gainDb)
{
    auto text = GraphView::roundedFreqString (hz) + " Hz";
    if (type != Bell)
        text << " " << VelaEngine::getFilterTypeName (type);
    return text + "  " + juce::String (gainDb, 1) + " dB";
}

juce::String GraphPainter::bandReadoutText (int band, int type, float gainDb)
{
    return BandValueText::withNote (band, readoutText (VelaEngine::getBandTable()[(size_t) band].frequency, type, gainDb));
}

juce::Range<double> GraphPainter::auditionRange (double hz, double q)
{
    const double half = q <= 0.01 ? 70.0 : 0.7 / q;
    return { juce::jmax (hz * std::pow (2.0, -half), 20.0), juce::jmin (hz * std::pow (2.0, half), 22000.0) };
}

juce::Colour GraphPainter::slotColour (juce::Colour accent, int slot)
{
    switch (slot)
    {
        case 0: return accent.darker (0.8f);
        case 1: return accent.darker (0.5f);
        case 2: return accent.darker (0.2f);
        case 3: return accent;
        case 4: return accent.brighter (0.4f);
        default: return accent.brighter (0.8f);
    }
}

//==============================================================================
void GraphPainter::paint (juce::Graphics& g, juce::Rectangle<int> area)
{
    ++paintCount;

    const float scale = physicalScale (g);
    paintBackground (g, area, scale);

    const auto gb = view.graphBounds;
    if (gb.getWidth() <= 0.0f || gb.getHeight() <= 0.0f || view.refreshResponseCache (gb.getWidth()) == 0)
        return;

    const bool valueDrag = view.dragBand >= 0 || view.isBandViewDragging();
    paintSpectrum (g);
    updateCurve (valueDrag);
    updateMarkers (valueDrag);

    if (! valueDrag)
    {
        // What a drag knew of the screen and of its moving markers is stale once it ends.
        shownTotalDb.clear();
        liveMarkers = {};
        lastMarkers.clear();
        oversizedFrames = 0;
        askedDragArea.reset();
    }

    if (paintSettledOverlay (g, area, scale))
        return;

    paintCurveLayer (g, area, scale, valueDrag);
    paintAudition (g, auditionSpan());
    paintMoveFlash (g);
    paintDbScale (g);
    if (valueDrag && layeredDragMarkers && worthLayering())
        paintMarkersOverLayers (g, area, scale);
    else
        paintMarkers (g, scale);
    paintReadout (g);
    paintEdgeFades (g);
}

juce::Rectangle<int> GraphPainter::dragRepaintArea()
{
    const auto gb = view.graphBounds;
    const auto region = graphRegion();
    const auto& cache = view.responseCache;
    if (gb.getWidth() <= 0.0f || view.refreshResponseCache (gb.getWidth()) == 0)
        return region;

    // The readout follows the dragged band's gain and sits on the curve; its
    // text may be drawn a little wider by the time the paint runs.
    const auto readoutBox = readout().box.expanded (12.0f, 2.0f);
    const auto readoutSpan = readoutBox.getHorizontalRange();
    const int band = readoutBand();
    const float gain = view.eqProcessor.getDisplayDesigner().getBandGain (band);
    const auto otherBands = otherBandsSignature (band);

    // Anything but the curve moving (a marker easing its size, a fading
    // highlight, a band-move flash, the audition region) redraws everything,
    // and so does the first step of a drag: from then on what the screen
    // shows is known.
    if (gb != shownBounds || shownTotalDb.size() != cache.totalDb.size() || ! markersSettled
        || view.highlightAnimating || moveFlashActive() || auditionSpan().visible)
    {
        shownTotalDb = cache.totalDb;
        shownBounds = gb;
        shownReadout = readoutBox;
        shownBand = { band, gain };
        shownOtherBands = otherBands;
        askedDragArea = region;
        return region;
    }

    // A tenth of a pixel (a two-hundredth of a dB on a graph of ordinary
    // height) is under an antialiasing step; what stays under it adds up
    // against what the screen shows until it is redrawn.
    juce::Range<float> moved;
    const auto include = [&moved] (float x) { moved = moved.isEmpty() ? juce::Range<float> (x, x + 0.5f) : moved.getUnionWith (x); };
    for (size_t p = 0; p < cache.totalDb.size(); ++p)
        if (std::abs (view.gainToY ((float) cache.totalDb[p]) - view.gainToY ((float) shownTotalDb[p])) > 0.1f)
            include (gb.getX() + cache.pointStep * (float) p);
    for (size_t c = 0; c < view.curveY.size() && c < view.curveTargetY.size(); ++c)
        if (std::abs (view.curveY[c] - view.curveTargetY[c]) > 0.1f) // still easing toward it
            include (view.curveFirstX + view.curveStep * (float) c);
    // Its readout and marker change with any change of the band's gain.
    if (shownBand != std::make_pair (band, gain))
        include (view.freqToX (VelaEngine::getBandTable()[(size_t) band].frequency));
    if (moved.isEmpty())
    {
        askedDragArea = juce::Rectangle<int>();
        return {};
    }

    const auto span = moved.expanded (kCurveReach).getUnionWith (shownReadout.getHorizontalRange()).getUnionWith (readoutSpan);
    const auto everyRow = region.toFloat().getVerticalRange();
    const auto rows = shownBand.first == band && shownOtherBands == otherBands ? changedRows (span, band, gain, readoutBox, everyRow)
                                                                               : everyRow;
    const auto area = juce::Rectangle<float> (span.getStart(), rows.getStart(), span.getLength(), rows.getLength())
                          .getSmallestIntegerContainer()
                          .getIntersection (region);

    // The paint brings every point whose reach lies inside the area up to date.
    for (size_t p = 0; p < shownTotalDb.size(); ++p)
    {
        const float x = gb.getX() + cache.pointStep * (float) p;
        if (x - kCurveReach >= (float) area.getX() && x + kCurveReach <= (float) area.getRight())
            shownTotalDb[p] = cache.totalDb[p];
    }
    shownReadout = readoutBox;
    shownBand = { band, gain };
    shownOtherBands = otherBands;
    askedDragArea = area;
    return area;
}

juce::Rectangle<int> GraphPainter::graphRegion() const
{
    return view.graphBounds.expanded (15.0f, 9.0f).getSmallestIntegerContainer();
}

// What the response cache holds of every band but the dragged one: while it
// stays the same, a drag step changes no other band's fill.
juce::uint32 GraphPainter::otherBandsSignature (int band) const
{
    const auto& cache = view.responseCache;
    juce::uint32 signature = cache.routed ? 1u : 0u;
    for (int b = 0; b < kNumBands; ++b)
        if (b != band)
            signature = signature * 31u + (juce::uint32) cache.bandSeq[(size_t) b] * 2u + (cache.hasCurve[(size_t) b] ? 1u : 0u);
    return signature;
}

// The rows a step of a drag that bends only its own bell can change in the
// given columns: from the zero line to the curve as shown and as it now is
// (the summed fill, the strokes and the markers on them), the dragged band's
// own fill (a bell's stays between its gain and the zero line), and the
// readout as shown and as it now is, with every drawing's reach around them.
// A routed sum, whose side curve moves too, or another shape of band, whose
// fill may reach the graph's edge, takes every row.
juce::Range<float> GraphPainter::changedRows (juce::Range<float> columns, int band, float gain, juce::Rectangle<float> readoutBox,
                                              juce::Range<float> everyRow) const
{
    const auto& cache = view.responseCache;
    const auto gb = view.graphBounds;
    if (cache.routed || view.eqProcessor.getDisplayDesigner().getBandType (band) != Bell)
        return everyRow;

    const float zeroY = view.gainToY (0.0f);
    juce::Range<float> rows (zeroY, zeroY);
    const auto include = [&rows] (float y) { rows = rows.getUnionWith (y); };
    for (size_t p = 0; p < cache.totalDb.size() && p < shownTotalDb.size(); ++p)
        if (columns.contains (gb.getX() + cache.pointStep * (float) p))
        {
            include (view.gainToY ((float) cache.totalDb[p]));
            include (view.gainToY ((float) shownTotalDb[p]));
        }
    for (size_t c = 0; c < view.curveY.size() && c < view.curveTargetY.size(); ++c)
        if (columns.contains (view.curveFirstX + view.curveStep * (float) c))
        {
            include (view.curveY[c]);
            include (view.curveTargetY[c]);
        }
    include (view.gainToY (gain));
    include (view.gainToY (shownBand.second));
    rows = rows.getUnionWith (readoutBox.getVerticalRange()).getUnionWith (shownReadout.getVerticalRange());
    return rows.expanded (kCurveReach).getIntersectionWith (everyRow);
}

// While nothing moves, the whole picture above the spectrum is one blit; it is
// rebuilt only when something it shows differs from what it was built from.
bool GraphPainter::paintSettledOverlay (juce::Graphics& g, juce::Rectangle<int> area, float scale)
{
    const bool settled = markersSettled && ! view.curveEasing && view.dragBand < 0 && ! view.isBandViewDragging()
                      && ! moveFlashActive();
    if (! settled)
    {
        overlayValid = false;
        return false;
    }

    const int band = readoutBand();
    const auto& engine = view.eqProcessor.getDisplayDesigner();
    OverlayKey key { curveKey (area, scale, false),
                     view.curveY,
                     markers,
                     auditionSpan(),
                     view.lookAndFeel.graphShadeColour.getARGB(),
                     bandReadoutText (band, engine.getBandType (band), engine.getBandGain (band)) };

    // A picture asked for once (the first frame, a scale change, a one-off
    // edit) is drawn straight into the frame: its layer pays off only when the
    // same picture is asked for again, as the spectrum's frames do.
    if (! (key == overlayKey))
    {
        overlayKey = std::move (key);
        overlayValid = false;
        renderOverlay (g, scale);
        return true;
    }

    if (! overlayValid || ! overlayImage.isValid())
    {
        if (! clearLayerImage (overlayImage, area, scale))
            return false;

        juce::Graphics ig (overlayImage);
        ig.addTransform (juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY()).scaled (scale));
        renderOverlay (ig, scale);
        overlayValid = true;
        overlayRuns = occupiedRuns (overlayImage, { 0, overlayImage.getHeight() });
        ++curveLayerBuilds;
    }

    drawLayerRuns (g, overlayImage, overlayRuns, area.getPosition().toFloat(), scale);
    return true;
}

void GraphPainter::renderOverlay (juce::Graphics& g, float scale)
{
    renderCurveLayer (g, false);
    paintAudition (g, overlayKey.audition);
    paintDbScale (g);
    paintMarkers (g, scale);
    paintReadout (g);
    paintEdgeFades (g);
}
