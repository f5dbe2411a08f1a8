#include "editor/graph/GraphPainter.h"
#include "editor/panels/BandValueText.h"

#include "editor/FilterIcons.h"
#include "editor/graph/GraphView.h"
#include "style/VelaLookAndFeel.h"
#include "engine/ResponseSnapshots.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace
{
constexpr std::size_t kFewestCachedFills = 8;
// Bands kept live on either side of the markers a drag moves, so that a drag
// reaching a little further does not rebuild the marker layers at once.
constexpr int kLiveMarkerMargin = 6;
constexpr int kFramesBeforeShrinking = 30;
constexpr int kFewestLayeredGlows = 8;
constexpr double kLog20 = 1.3010299956639813;
constexpr double kLogSpan = 3.0413926851582254;
constexpr int kMaxGlowSprites = 48;
constexpr float kGlowRadius = 7.0f; // the selected marker's, the largest drawn
// How far from a point on the curve its drawing reaches sideways: half a glow
// sprite and a stroke's width.
constexpr float kCurveReach = 46.0f;
// How far a marker's drawing reaches sideways: half its glow sprite.
constexpr float kMarkerReach = 41.0f;
constexpr double kFlashMs = 200.0;
const juce::Colour kLabelColour (0xFFAEB2BD);

float physicalScale (juce::Graphics& g)
{
    return juce::jmax (0.5f, g.getInternalContext().getPhysicalPixelScaleFactor());
}

// Draws an image rendered at scale s for a region starting at origin: the
// origin on the physical pixel grid, the size shrunk by s. Images are drawn
// with the context's opacity, which the colour set last would otherwise
// decide.
void drawLayer (juce::Graphics& g, const juce::Image& image, juce::Point<float> origin, float s, float opacity = 1.0f)
{
    g.setOpacity (opacity);
    const auto x = (float) juce::roundToInt (origin.x * s) / s;
    const auto y = (float) juce::roundToInt (origin.y * s) / s;
    g.drawImage (image, { x, y, (float) image.getWidth() / s, (float) image.getHeight() / s });
}

// The parts of a layer worth drawing: runs of 32 x 16 pixel tiles, row by
// row, that hold at least one pixel that is not fully transparent. Blending a
// transparent pixel leaves the picture as it was, so drawing only these runs
// gives the same picture for a fraction of the blending.
// Only the given rows are looked at: nothing is drawn outside them.
std::vector<juce::Rectangle<int>> occupiedRuns (const juce::Image& image, juce::Range<int> rows)
{
    constexpr int kTileW = 32, kTileH = 16;
    std::vector<juce::Rectangle<int>> runs;
    if (! image.isValid() || image.getFormat() != juce::Image::ARGB)
        return runs;

    rows = rows.getIntersectionWith ({ 0, image.getHeight() });
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    const int columns = (image.getWidth() + kTileW - 1) / kTileW;
    std::vector<bool> occupied ((size_t) columns);
    for (int top = rows.getStart(); top < rows.getEnd(); top += kTileH)
    {
        const int h = std::min (kTileH, rows.getEnd() - top);
        std::fill (occupied.begin(), occupied.end(), false);
        for (int y = top; y < top + h; ++y)
        {
            const auto* row = data.getLinePointer (y);
            for (int x = 0; x < image.getWidth(); ++x)
                if (row[x * data.pixelStride + juce::PixelARGB::indexA] != 0)
                {
                    occupied[(size_t) (x / kTileW)] = true;
                    x = (x / kTileW + 1) * kTileW - 1; // the rest of this tile cannot add anything
                }
        }
        for (int c = 0; c < columns;)
        {
            if (! occupied[(size_t) c])
            {
                ++c;
                continue;
            }
            const int first = c;
            while (c < columns && occupied[(size_t) c])
                ++c;
            const int left = first * kTileW;
            runs.push_back ({ left, top, std::min (c * kTileW, image.getWidth()) - left, h });
        }
    }
    return runs;
}

// drawLayer for only the given runs of the image.
void drawLayerRuns (juce::Graphics& g, const juce::Image& image, const std::vector<juce::Rectangle<int>>& runs,
                    juce::Point<float> origin, float s)
{
    for (const auto& run : runs)
        drawLayer (g, image.getClippedImage (run), origin + run.getPosition().toFloat() / s, s);
}

// A new image of ceil(size · s) pixels, or an invalid one when a side would be
// zero (a collapsed window must not allocate empty images).
juce::Image makeLayerImage (juce::Rectangle<int> area, float s, juce::Image::PixelFormat format = juce::Image::ARGB)
{
    const int w = (int) std::ceil ((float) area.getWidth() * s);
    const int h = (int) std::ceil ((float) area.getHeight() * s);
    if (w <= 0 || h <= 0)
        return {};
    return juce::Image (format, w, h, true);
}

// Leaves image a clear ARGB layer for area at scale: the same pixels cleared
// when its size still fits, else a new image. False when a side would be zero.
bool clearLayerImage (juce::Image& image, juce::Rectangle<int> area, float s)
{
    if (image.getWidth() != (int) std::ceil ((float) area.getWidth() * s)
        || image.getHeight() != (int) std::ceil ((float) area.getHeight() * s))
        image = makeLayerImage (area, s);
    else
        image.clear (image.getBounds());
    return image.isValid();
}

juce::Path pathThrough (const std::vector<juce::Point<float>>& points)
{
    juce::Path p;
    if (points.empty())
        return p;
    p.preallocateSpace ((int) points.size() * 3 + 8);
    p.startNewSubPath (points.front());
    for (size_t i = 1; i < points.size(); ++i)
        p.lineTo (points[i]);
    return p;
}

juce::Path closedTo (juce::Path open, float firstX, float lastX, float baseY)
{
    open.lineTo (lastX, baseY);
    open.lineTo (firstX, baseY);
    open.closeSubPath();
    return open;
}

// The same square image without the fully transparent border it shares on all
// four sides: the centre stays put and every visible pixel is kept, but a
// blit touches far fewer pixels (a faint glow fades out well inside its box).
juce::Image trimTransparentBorder (const juce::Image& image)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    const int side = image.getWidth();
    int margin = side / 2;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < side; ++x)
            if (data.getPixelColour (x, y).getAlpha() != 0)
                margin = std::min ({ margin, x, y, side - 1 - x, image.getHeight() - 1 - y });
    if (margin <= 0 || 2 * margin >= side)
        return image;
    return image.getClippedImage ({ margin, margin, side - 2 * margin, image.getHeight() - 2 * margin });
}

const juce::PathStrokeType roundStroke (float width)
{
    return juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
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
    const auto region = gb.expanded (15.0f, 9.0f).getSmallestIntegerContainer();
    const auto& cache = view.responseCache;
    if (gb.getWidth() <= 0.0f || view.refreshResponseCache (gb.getWidth()) == 0)
        return region;

    // The readout follows the dragged band's gain and sits on the curve; its
    // text may be drawn a little wider by the time the paint runs.
    const auto readoutSpan = readout().box.getHorizontalRange().expanded (12.0f);
    const int band = readoutBand();
    const float gain = view.eqProcessor.getDisplayDesigner().getBandGain (band);

    // Anything but the curve moving (a marker easing its size, a fading
    // highlight, a band-move flash, the audition region) redraws everything,
    // and so does the first step of a drag: from then on what the screen
    // shows is known.
    if (gb != shownBounds || shownTotalDb.size() != cache.totalDb.size() || ! markersSettled
        || view.highlightAnimating || moveFlashActive() || auditionSpan().visible)
    {
        shownTotalDb = cache.totalDb;
        shownBounds = gb;
        shownReadout = readoutSpan;
        shownBand = { band, gain };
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

    const auto span = moved.expanded (kCurveReach).getUnionWith (shownReadout).getUnionWith (readoutSpan);
    const auto area = juce::Rectangle<float> (span.getStart(), (float) region.getY(), span.getLength(), (float) region.getHeight())
                          .getSmallestIntegerContainer()
                          .getIntersection (region);

    // The paint brings every point whose reach lies inside the area up to date.
    for (size_t p = 0; p < shownTotalDb.size(); ++p)
    {
        const float x = gb.getX() + cache.pointStep * (float) p;
        if (x - kCurveReach >= (float) area.getX() && x + kCurveReach <= (float) area.getRight())
            shownTotalDb[p] = cache.totalDb[p];
    }
    shownReadout = readoutSpan;
    shownBand = { band, gain };
    askedDragArea = area;
    return area;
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

    if (! overlayValid || ! overlayImage.isValid() || ! (key == overlayKey))
    {
        if (! clearLayerImage (overlayImage, area, scale))
            return false;

        overlayKey = std::move (key);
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

//==============================================================================
void GraphPainter::paintBackground (juce::Graphics& g, juce::Rectangle<int> area, float scale)
{
    const auto key = std::make_tuple (area.getWidth(), area.getHeight(), juce::roundToInt (scale * 1000.0f),
                                      view.lookAndFeel.accentColour.getARGB());
    if (key != backgroundKey || ! backgroundImage.isValid())
    {
        backgroundKey = key;
        backgroundImage = makeLayerImage (area, scale, juce::Image::RGB);
        if (backgroundImage.isValid())
        {
            // Opaque, with the faceplate beneath it, so the editor skips the
            // faceplate here and the blit is a copy rather than a blend.
            juce::Graphics ig (backgroundImage);
            ig.addTransform (juce::AffineTransform::scale (scale).translated ((float) -juce::roundToInt ((float) area.getX() * scale),
                                                                              (float) -juce::roundToInt ((float) area.getY() * scale)));
            view.paintBackdrop (ig);
            renderBackground (ig, area);
            ++backgroundBuilds;
        }
    }

    if (backgroundImage.isValid())
        drawLayer (g, backgroundImage, area.getPosition().toFloat(), scale);
}

void GraphPainter::renderBackground (juce::Graphics& g, juce::Rectangle<int> area) const
{
    const auto& laf = view.lookAndFeel;
    const auto a = area.toFloat();
    const juce::Rectangle<float> outer (a.getX() + 12.0f, a.getY() + 6.0f, a.getWidth() - 24.0f, a.getHeight() - 12.0f);
    if (outer.isEmpty())
        return;

    g.setColour (laf.graphColour);
    g.fillRoundedRectangle (outer, 6.0f);
    g.setColour (laf.graphShadeColour);
    g.fillRoundedRectangle (outer.reduced (1.0f), 5.0f);
    g.setColour (juce::Colours::white.withAlpha (0.09f));
    g.drawRoundedRectangle (outer.reduced (0.5f), 6.0f, 1.0f);

    const auto gb = view.graphBounds;
    if (gb.getWidth() <= 0.0f || gb.getHeight() <= 0.0f)
        return;

    const float right = gb.getRight(), bottom = gb.getBottom();
    const float labelTop = bottom - 13.0f;
    g.setColour (juce::Colours::white.withAlpha (0.03f));
    for (double hz : { 20.0, 30.0, 50.0, 100.0, 200.0, 300.0, 500.0, 1000.0, 2000.0, 3000.0, 5000.0, 10000.0, 20000.0 })
        g.fillRect (juce::Rectangle<float> (view.freqToX (hz), gb.getY(), 1.0f, juce::jmax (0.0f, labelTop - 2.0f - gb.getY())));
    for (float db : { 12.0f, 6.0f, 0.0f, -6.0f, -12.0f })
        g.fillRect (juce::Rectangle<float> (gb.getX() + 22.0f, view.gainToY (db), juce::jmax (0.0f, right - gb.getX() - 22.0f), 1.0f));

    g.setFont (laf.getValueFont (9.0f));
    g.setColour (kLabelColour.withAlpha (0.62f));
    const std::pair<double, const char*> labels[] = { { 20.0, "20" },   { 50.0, "50" },   { 100.0, "100" }, { 200.0, "200" },
                                                      { 500.0, "500" }, { 1000.0, "1k" }, { 2000.0, "2k" }, { 5000.0, "5k" },
                                                      { 10000.0, "10k" }, { 20000.0, "20k" } };
    for (const auto& [hz, text] : labels)
    {
        const float x = view.freqToX (hz);
        juce::Rectangle<float> box (x - 17.0f, labelTop, 34.0f, 11.0f);
        auto justification = juce::Justification::centred;
        if (x - 17.0f < gb.getX() + 1.0f)
        {
            box.setX (juce::jmax (gb.getX() + 1.0f, x - 2.0f));
            justification = juce::Justification::centredLeft;
        }
        else if (x - 17.0f > right - 35.0f)
        {
            box.setX (juce::jmin (right - 35.0f, x - 32.0f));
            justification = juce::Justification::centredRight;
        }
        g.drawText (text, box, justification, false);
    }
}

//==============================================================================
// The spectrum's height at every second pixel of the graph, from the
// analyser's levels smoothed over neighbouring bins; levels below -70 dB sit
// just under the graph, where nothing shows.
void GraphPainter::traceSpectrum (juce::Rectangle<float> gb, std::vector<float>& ys) const
{
    const auto& analyser = view.eqProcessor.analyser;
    const auto& levels = analyser.levelsDb;
    const double fs = juce::jmax (1.0, analyser.getSampleRate());
    const int last = SpectrumAnalyzer::kNumBins - 1;

    auto meanAround = [&levels, last] (int centre, int w)
    {
        const int lo = juce::jlimit (0, last, centre - w), hi = juce::jlimit (0, last, centre + w);
        float sum = 0.0f;
        for (int k = lo; k <= hi; ++k)
            sum += levels[(size_t) k];
        return sum / (float) (hi - lo + 1);
    };

    ys.clear();
    const float bottom = gb.getBottom();
    for (float x = 0.0f; x < gb.getWidth(); x += 2.0f)
    {
        const double f = std::pow (10.0, ((double) x / gb.getWidth()) * kLogSpan + kLog20);
        const double p = f * SpectrumAnalyzer::kFftSize / fs;
        const int k = (int) p;
        float level;
        if (k < 0)
            level = levels[0];
        else if (k >= last)
            level = levels[(size_t) last];
        else
        {
            const int w = juce::jlimit (3, 20, (int) (0.04 * p));
            const float t = (float) (p - k);
            level = meanAround (k, w) * (1.0f - t) + meanAround (k + 1, w) * t;
        }
        const float n = (level + 70.0f) / 80.0f;
        ys.push_back (n <= 0.0005f ? bottom + 3.0f : bottom - juce::jmin (n, 1.0f) * gb.getHeight());
    }
}

juce::Rectangle<int> GraphPainter::followSpectrum()
{
    const auto gb = view.graphBounds;
    if (gb.getWidth() <= 0.0f || gb.getHeight() <= 0.0f)
        return {};

    traceSpectrum (gb, nextSpectrumY);
    const bool sameGrid = gb == spectrumBounds && nextSpectrumY.size() == spectrumY.size();
    // A tenth of a pixel is below what antialiasing shows: a spectrum creeping
    // that little (a fading tail under the floor) is not redrawn.
    const bool moved = ! sameGrid || ! std::equal (spectrumY.begin(), spectrumY.end(), nextSpectrumY.begin(),
                                                   [] (float a, float b) { return std::abs (a - b) <= 0.1f; });
    if (! moved)
        return {};

    const float hidden = gb.getBottom() + 3.0f;
    const auto highest = [hidden] (const std::vector<float>& ys)
    { return ys.empty() ? hidden : *std::min_element (ys.begin(), ys.end()); };
    const float top = sameGrid ? std::min (highest (spectrumY), highest (nextSpectrumY)) : gb.getY();

    std::swap (spectrumY, nextSpectrumY);
    spectrumBounds = gb;
    spectrumVisible = std::any_of (spectrumY.begin(), spectrumY.end(), [hidden] (float y) { return y < hidden; });

    // The stroke and its antialiasing reach two pixels past the points.
    return juce::Rectangle<float>::leftTopRightBottom (gb.getX() - 3.0f, top - 3.0f, gb.getRight() + 3.0f, hidden + 3.0f)
        .getSmallestIntegerContainer();
}

void GraphPainter::paintSpectrum (juce::Graphics& g)
{
    const auto gb = view.graphBounds;
    if (gb != spectrumBounds)
        followSpectrum(); // the graph moved since the last display frame
    if (! spectrumVisible || spectrumY.size() < 2)
        return;

    std::vector<juce::Point<float>> points (spectrumY.size());
    for (size_t c = 0; c < points.size(); ++c)
        points[c] = { gb.getX() + 2.0f * (float) c, spectrumY[c] };

    const float bottom = gb.getBottom();
    const auto open = pathThrough (points);
    g.setColour (juce::Colour (0x0DCCCCCC));
    g.fillPath (closedTo (open, points.front().x, points.back().x, bottom));
    g.setColour (juce::Colour (0x40BBBBBB));
    g.strokePath (open, roundStroke (1.5f));
}

//==============================================================================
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

void GraphPainter::paintSummedFill (juce::Graphics& g, const juce::Path& curve, const std::vector<juce::Point<float>>& points) const
{
    const auto accent = view.lookAndFeel.accentColour;
    const float zeroY = view.gainToY (0.0f);
    juce::ColourGradient sumFill (accent.withAlpha (0.42f), 0.0f, view.graphBounds.getY(), accent.withAlpha (0.05f), 0.0f,
                                  zeroY, false);
    sumFill.addColour (0.5, accent.withAlpha (0.18f));
    g.setGradientFill (sumFill);
    g.fillPath (closedTo (curve, points.front().x, points.back().x, zeroY));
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
    const float h = view.bandHighlight[(size_t) band];
    const auto colour = accent.brighter (0.35f * h);
    g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.14f + 0.26f * h), 0.0f, top,
                                             colour.withAlpha (0.02f + 0.04f * h), 0.0f, zeroY, false));
    if (bandPoints.size() < 2)
        return {};
    const auto path = closedTo (pathThrough (bandPoints), bandPoints.front().x, bandPoints.back().x, zeroY);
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

    paintSummedFill (g, curve, points);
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

    paintSummedFill (g, curve, points);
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

//==============================================================================
bool GraphPainter::auditionOn() const
{
    return view.eqProcessor.isolateRequested.load();
}

int GraphPainter::readoutBand() const
{
    if (view.dragBand >= 0 && view.dragBand < kNumBands)
        return view.dragBand;
    auto* v = view.eqProcessor.parameters.getRawParameterValue ("selectedBand");
    return juce::jlimit (0, kNumBands - 1, v != nullptr ? (int) v->load() : 0);
}

GraphPainter::AuditionSpan GraphPainter::auditionSpan() const
{
    const bool on = auditionOn();
    if (! on && ! view.auditionPreview)
        return {};

    const int band = readoutBand();
    const auto hz = VelaEngine::getBandTable()[(size_t) band].frequency;
    const auto range = auditionRange (hz, view.eqProcessor.getDisplayDesigner().getBandQ (band));
    const auto gb = view.graphBounds;
    const float x0 = juce::jlimit (gb.getX(), gb.getRight(), view.freqToX (range.getStart()));
    const float x1 = juce::jlimit (gb.getX(), gb.getRight(), view.freqToX (range.getEnd()));
    return { true, on, x0, x1 };
}

void GraphPainter::paintAudition (juce::Graphics& g, const AuditionSpan& span) const
{
    if (! span.visible)
        return;

    const auto gb = view.graphBounds;
    const auto accent = view.lookAndFeel.accentColour;
    const bool on = span.on;
    const float x0 = span.x0, x1 = span.x1;
    g.setColour (accent.withAlpha (on ? 0.18f : 0.1f));
    g.fillRect (juce::Rectangle<float> (x0, gb.getY(), x1 - x0, gb.getHeight()));
    g.setColour (accent.withAlpha (on ? 0.4f : 0.2f));
    for (float x : { x0, x1 })
        g.fillRect (juce::Rectangle<float> (x - 0.375f, gb.getY(), 0.75f, gb.getHeight()));
}

//==============================================================================
float GraphPainter::curveYAt (float x) const
{
    const auto& ys = view.curveY;
    if (ys.empty() || view.curveStep <= 0.0f)
        return view.gainToY (0.0f);
    const int c = juce::jlimit (0, (int) ys.size() - 1, juce::roundToInt ((x - view.curveFirstX) / view.curveStep));
    return ys[(size_t) c];
}

bool GraphPainter::moveFlashActive() const
{
    return view.moveFlash > 0.0f || (view.dragBand >= 0 && view.pressedBand >= 0 && view.dragBand != view.pressedBand);
}

void GraphPainter::paintMoveFlash (juce::Graphics& g)
{
    const auto& table = VelaEngine::getBandTable();
    const auto accent = view.lookAndFeel.accentColour;
    const bool live = view.dragBand >= 0 && view.pressedBand >= 0 && view.dragBand != view.pressedBand
                   && ! view.qDragMode && view.dragBand < kNumBands && view.pressedBand < kNumBands;

    int from = -1, to = -1;
    if (live)
    {
        view.moveFlash = 1.0f;
        from = view.pressedBand;
        to = view.dragBand;

        const float gx = view.freqToX (table[(size_t) from].frequency);
        const float gy = curveYAt (gx);
        g.setColour (accent.withAlpha (0.1f));
        g.fillEllipse (gx - 5.5f, gy - 5.5f, 11.0f, 11.0f);
        g.setColour (accent.withAlpha (0.3f));
        g.fillEllipse (gx - 2.6f, gy - 2.6f, 5.2f, 5.2f);
        g.setColour (accent.brighter (0.4f).withAlpha (0.5f));
        g.fillEllipse (gx - 1.1f, gy - 1.1f, 2.2f, 2.2f);
    }
    else if (view.moveFlash > 0.0f)
    {
        view.moveFlash = flashLevel (juce::Time::getMillisecondCounterHiRes() - view.moveFlashTime);
        from = view.moveFlashFrom;
        to = view.moveFlashTo;
    }

    const float level = view.moveFlash;
    if (level <= 0.0f || from < 0 || to < 0 || from >= kNumBands || to >= kNumBands)
        return;

    const juce::Point<float> a (view.freqToX (table[(size_t) from].frequency), 0.0f);
    const juce::Point<float> b (view.freqToX (table[(size_t) to].frequency), 0.0f);
    if (std::abs (a.x - b.x) <= 6.0f)
        return;

    const juce::Point<float> p0 (a.x, curveYAt (a.x)), p1 (b.x, curveYAt (b.x));
    const float distance = p0.getDistanceFrom (p1);
    const auto normal = juce::Point<float> (-(p1.y - p0.y), p1.x - p0.x) / juce::jmax (distance, 1.0e-3f);
    const float amplitude = flashAmplitude (distance);
    flashPhase = std::fmod (flashPhase + 0.008f, 1.0f);

    std::vector<juce::Point<float>> arc (65);
    for (int i = 0; i <= 64; ++i)
    {
        const float t = (float) i / 64.0f;
        const float bend = amplitude * std::sin (juce::MathConstants<float>::pi * t)
                         * std::sin (juce::MathConstants<float>::twoPi * (t - flashPhase));
        arc[(size_t) i] = p0 + (p1 - p0) * t + normal * bend;
    }
    const auto path = pathThrough (arc);
    const float l2 = level * level;
    g.setColour (accent.withAlpha (0.05f * l2));
    g.strokePath (path, roundStroke (6.0f));
    g.setColour (accent.withAlpha (0.09f * l2));
    g.strokePath (path, roundStroke (2.8f));
    g.setColour (accent.brighter (0.15f).withAlpha (0.16f * l2));
    g.strokePath (path, roundStroke (1.1f));

    // A glint travelling along the arc, and sparkles riding on it.
    const float glint = std::fmod (flashPhase * 3.0f, 1.0f);
    for (int i = 0; i < 64; ++i)
    {
        const float d = (float) i / 64.0f - glint;
        const float brightness = std::exp (-90.0f * d * d);
        if (brightness < 0.02f)
            continue;
        g.setColour (juce::Colours::white.withAlpha (0.5f * brightness * l2));
        g.drawLine ({ arc[(size_t) i], arc[(size_t) i + 1] }, 1.2f);
    }
    for (int s = 0; s < 12; ++s)
    {
        const float t = std::fmod ((float) s / 12.0f + flashPhase * 2.0f, 1.0f);
        const auto p = arc[(size_t) juce::roundToInt (t * 64.0f)];
        const float r = 0.6f + 0.6f * std::abs (std::sin ((t + (float) s) * 7.0f));
        g.setColour (accent.brighter (0.8f).withAlpha (0.35f * l2));
        g.fillEllipse (p.x - r, p.y - r, 2.0f * r, 2.0f * r);
    }
}

//==============================================================================
void GraphPainter::paintDbScale (juce::Graphics& g) const
{
    const auto gb = view.graphBounds;
    const auto font = view.lookAndFeel.getValueFont (8.5f);
    g.setFont (font);
    for (int db : { 12, 6, 0, -6, -12 })
    {
        const auto text = dbLabelText (db);
        const float y = juce::jlimit (gb.getY() + 1.0f, gb.getBottom() - 26.0f, view.gainToY ((float) db) - 6.0f);
        const juce::Rectangle<float> box (gb.getX() + 3.0f, y, 18.0f, 11.0f);

        const float textW = font.getStringWidthFloat (text);
        const float half = textW * 0.5f + 5.0f;
        const juce::Point<float> centre (box.getX() + textW * 0.5f, box.getCentreY());
        juce::ColourGradient pill (view.lookAndFeel.graphShadeColour.withAlpha (0.9f), centre,
                                   view.lookAndFeel.graphShadeColour.withAlpha (0.0f), centre.translated (half, 0.0f), true);
        pill.addColour (0.55, view.lookAndFeel.graphShadeColour.withAlpha (0.85f));
        g.setGradientFill (pill);
        g.fillEllipse (centre.x - half, centre.y - 0.9f * half, 2.0f * half, 1.8f * half);

        g.setColour (kLabelColour.withAlpha (db == 0 ? 0.75f : 0.5f));
        g.drawText (text, box, juce::Justification::centredLeft, false);
    }
}

//==============================================================================
// One sprite per colour and scale, made for the largest marker: a smaller
// marker draws it fainter, its glow's strength growing with its radius. So a
// marker easing from one size to another builds no sprite per step.
const juce::Image& GraphPainter::glowSprite (juce::Colour colour, float scale)
{
    const auto key = std::make_tuple (colour.getARGB(), juce::roundToInt (scale * 100.0f));
    if (auto it = glowSprites.find (key); it != glowSprites.end())
        return it->second;

    if ((int) glowSprites.size() >= kMaxGlowSprites)
        glowSprites.clear();

    const int side = juce::jmax (1, juce::roundToInt (80.0f * scale));
    juce::Image sprite (juce::Image::ARGB, side, side, true);
    {
        juce::Graphics sg (sprite);
        const float c = (float) side * 0.5f;
        const float strength = kGlowRadius / 20.0f;
        const std::pair<float, float> layers[] = { { 1.0f, 0.05f }, { 0.7f, 0.1f }, { 0.4f, 0.22f }, { 0.2f, 0.18f } };
        for (const auto& [extent, alpha] : layers)
        {
            const float r = c * extent;
            sg.setGradientFill (juce::ColourGradient (colour.withAlpha (juce::jmin (1.0f, alpha * strength)), c, c,
                                                      colour.withAlpha (0.0f), c + r, c, true));
            sg.fillEllipse (c - r, c - r, 2.0f * r, 2.0f * r);
        }
    }
    return glowSprites.emplace (key, trimTransparentBorder (sprite)).first->second;
}

// Eases every marker's radius one step and fixes what this frame draws of it.
// During a drag a marker stays at the height it was drawn at until it has
// moved by more than a tenth of a pixel, as the drag's repaint areas let the
// curve do: what the screen shows of it outside them stays right.
void GraphPainter::updateMarkers (bool valueDrag)
{
    const auto& table = VelaEngine::getBandTable();
    const auto& engine = view.eqProcessor.getDisplayDesigner();
    const auto accent = view.lookAndFeel.accentColour;
    const int selected = readoutBand();
    const bool dragging = view.dragBand >= 0;
    const bool audition = auditionOn();

    markers.resize ((size_t) kNumBands);
    markersSettled = true;
    for (int b = 0; b < kNumBands; ++b)
    {
        const auto i = (size_t) b;
        auto& m = markers[i];
        const auto drawn = m;
        m.type = engine.getBandType (i);
        m.shaped = (m.type == Bell || m.type == LowShelf || m.type == HighShelf) ? std::abs (engine.getBandGain (i)) > 0.05f
                 : m.type == Notch ? engine.isBellDesigned (i)
                                   : engine.getNumCutSections (i) > 0;

        m.selected = b == selected;
        m.hovered = b == view.hoveredBand;
        const auto slot = std::find (view.stripSlotBands.begin(), view.stripSlotBands.end(), b);
        juce::Colour colour = slot != view.stripSlotBands.end() ? slotColour (accent, (int) (slot - view.stripSlotBands.begin()))
                            : m.shaped ? accent : view.lookAndFeel.gridColour;
        m.colour = (m.selected ? juce::Colours::white : colour).getARGB();

        const float target = m.selected ? (dragging ? 4.0f : 7.0f) : m.hovered ? 5.5f : m.shaped ? 4.0f : kUnshapedRadius;
        auto& radius = markerRadius[i];
        radius = std::abs (target - radius) < 0.1f ? target : radius + (target - radius) * 0.15f;
        markersSettled = markersSettled && radius == target;
        m.radius = radius;

        m.bypassed = engine.isBandBypassed (i);
        m.channel = engine.getBandChannel (i);
        m.x = view.freqToX (table[i].frequency);
        m.y = view.curveY.empty() ? view.gainToY (engine.getBandGain (i))
            : m.channel == 2 && view.responseCache.routed ? sideCurveYAt (m.x)
                                                             : curveYAt (m.x);
        m.visibility = (m.selected || ! audition) ? 1.0f : 0.2f;
        m.glowVisibility = (m.selected || ! audition) ? 1.0f : 0.05f;
        if (! engine.isBandAvailable (b) || m.bypassed)
        {
            // A silent band (above Nyquist, or bypassed) gets a faded marker without glow.
            m.visibility *= m.bypassed ? VelaLookAndFeel::bypassedBandAlpha : VelaLookAndFeel::unavailableBandAlpha;
            m.glowVisibility = 0.0f;
        }
        if (valueDrag && m.looksLike (drawn))
            m = drawn;
    }
}

void GraphPainter::paintMarkers (juce::Graphics& g, float scale)
{
    paintMarkerRange (g, scale, 0, (int) markers.size());
}

// A drag moves the markers on the part of the curve the dragged band bends;
// the rest stay where they are and come from the two layers, which are
// rebuilt only when one of their markers no longer looks as drawn.
void GraphPainter::paintMarkersOverLayers (juce::Graphics& g, juce::Rectangle<int> area, float scale)
{
    const int count = (int) markers.size();
    const int band = readoutBand();
    const auto key = std::make_tuple (view.lookAndFeel.accentColour.getARGB(), area, juce::roundToInt (scale * 100.0f));
    const auto whole = juce::Range<int> (0, count);

    // Live: the markers that moved since the last frame and the dragged
    // band's, with room to spare.
    auto needed = juce::Range<int>::withStartAndLength (band, 1);
    for (int i = 0; i < count && (int) lastMarkers.size() == count; ++i)
        if (! markers[(size_t) i].looksLike (lastMarkers[(size_t) i]))
            needed = needed.getUnionWith (i);
    needed = needed.expanded (kLiveMarkerMargin).getIntersectionWith (whole);
    lastMarkers = markers;

    // The span grows to take in what moved, also a marker that crept away
    // from where its layer shows it; it shrinks only once it has been more
    // than twice what is needed for half a second, so a drag that pauses now
    // and then does not rebuild the layers at every pause.
    const auto current = liveMarkers.getIntersectionWith (whole);
    const bool fresh = markersBelow.key != key || markersAbove.key != key || current.isEmpty();
    oversizedFrames = needed.getLength() * 2 < current.getLength() ? oversizedFrames + 1 : 0;
    const bool shrinking = ! fresh && oversizedFrames > kFramesBeforeShrinking;
    auto wanted = fresh || shrinking ? needed : current;
    for (int i = 0; i < count && ! fresh; ++i)
    {
        if (current.contains (i))
            continue;
        const auto& layer = i < current.getStart() ? markersBelow : markersAbove;
        const int k = i - layer.first;
        if (k < 0 || k >= (int) layer.markers.size() || ! markers[(size_t) i].looksLike (layer.markers[(size_t) k]))
            wanted = wanted.getUnionWith (juce::Range<int> (i - kLiveMarkerMargin, i + kLiveMarkerMargin + 1)).getIntersectionWith (whole);
    }

    // A marker drawn live and the same marker blended into a layer first
    // differ by rounding, where many glows overlap by several levels. So a
    // marker changes sides only where this paint redraws all of it: outside,
    // the screen keeps what an earlier paint drew.
    const auto live = fresh ? wanted : reachableSpan (current, wanted, coveredByPaint (g, area));
    if (shrinking && live == wanted)
        oversizedFrames = 0;
    liveMarkers = live;

    const std::pair<MarkerLayer*, juce::Range<int>> layers[] = { { &markersBelow, { 0, live.getStart() } },
                                                                  { &markersAbove, { live.getEnd(), count } } };
    for (const auto& [layer, span] : layers)
        if (layer->key != key || ! layerShows (*layer, span.getStart(), span.getEnd()))
            buildMarkerLayer (*layer, area, scale, span.getStart(), span.getEnd());

    const auto origin = area.getPosition().toFloat();
    drawLayerRuns (g, markersBelow.image, markersBelow.runs, origin, scale);
    paintMarkerRange (g, scale, live.getStart(), live.getEnd());
    drawLayerRuns (g, markersAbove.image, markersAbove.runs, origin, scale);
}

// Layers pay where glows overlap: a few dots without glow draw faster than
// a layer blits. The dragged band does not count, so the answer stays the
// same for the whole drag and no marker changes sides on its account.
bool GraphPainter::worthLayering() const
{
    const int band = readoutBand();
    int glowing = 0;
    for (int i = 0; i < (int) markers.size(); ++i)
        if (i != band && markers[(size_t) i].shaped)
            ++glowing;
    return glowing >= kFewestLayeredGlows;
}

// What of the graph this paint redraws for sure: the clip, and in a drag
// frame no more than the area the drag asked to have redrawn (a clip that
// joins several areas has bounds that take in parts it does not redraw).
juce::Rectangle<int> GraphPainter::coveredByPaint (juce::Graphics& g, juce::Rectangle<int> area) const
{
    auto covered = g.getClipBounds().getIntersection (area);
    if (askedDragArea.has_value())
        covered = covered.getIntersection (*askedDragArea);
    return covered;
}

// The live span moved toward the wanted one as far as the covered area lets
// each of its ends go, one marker at a time: a marker changes sides only when
// all of its drawing lies inside the area.
juce::Range<int> GraphPainter::reachableSpan (juce::Range<int> current, juce::Range<int> wanted, juce::Rectangle<int> covered) const
{
    const auto fullHeight = covered.getY() <= (int) std::floor (view.graphBounds.getY() - 9.0f)
                         && covered.getBottom() >= (int) std::ceil (view.graphBounds.getBottom() + 9.0f);
    const auto redrawn = [&] (int i)
    {
        const float x = markers[(size_t) i].x;
        return fullHeight && x - kMarkerReach >= (float) covered.getX() && x + kMarkerReach <= (float) covered.getRight();
    };
    int start = current.getStart(), end = current.getEnd();
    while (start > wanted.getStart() && redrawn (start - 1))
        --start;
    while (start < wanted.getStart() && start < end && redrawn (start))
        ++start;
    while (end < wanted.getEnd() && redrawn (end))
        ++end;
    while (end > wanted.getEnd() && end > start && redrawn (end - 1))
        --end;
    return { start, end };
}

bool GraphPainter::layerShows (const MarkerLayer& layer, int first, int end) const
{
    if (layer.first != first || (int) layer.markers.size() != end - first)
        return false;
    for (int i = first; i < end; ++i)
        if (! markers[(size_t) i].looksLike (layer.markers[(size_t) (i - first)]))
            return false;
    return true;
}

void GraphPainter::buildMarkerLayer (MarkerLayer& layer, juce::Rectangle<int> area, float scale, int first, int end)
{
    layer.key = std::make_tuple (view.lookAndFeel.accentColour.getARGB(), area, juce::roundToInt (scale * 100.0f));
    layer.first = first;
    layer.markers.assign (markers.begin() + first, markers.begin() + end);
    layer.runs.clear();
    ++markerLayerBuilds;
    if (first >= end || ! clearLayerImage (layer.image, area, scale))
        return;

    juce::Graphics ig (layer.image);
    ig.addTransform (juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY()).scaled (scale));
    paintMarkerRange (ig, scale, first, end);
    layer.runs = occupiedRuns (layer.image, { 0, layer.image.getHeight() });
}

void GraphPainter::paintMarkerRange (juce::Graphics& g, float scale, int first, int end)
{
    // A frame that redraws a few columns skips the markers whose glow cannot
    // reach them, before building any of their paths.
    const auto clip = g.getClipBounds().toFloat().getHorizontalRange().expanded (kMarkerReach);
    const float zeroY = view.gainToY (0.0f);
    for (int i = first; i < end; ++i)
        if (clip.contains (markers[(size_t) i].x))
            paintMarker (g, markers[(size_t) i], scale, zeroY);
}

void GraphPainter::paintMarker (juce::Graphics& g, const Marker& m, float scale, float zeroY)
{
    const auto accent = view.lookAndFeel.accentColour;
    const juce::Colour colour (m.colour);
    const float x = m.x, y = m.y, radius = m.radius, visibility = m.visibility;

    if (m.selected || m.hovered)
    {
        g.setColour (colour.withAlpha (0.14f * visibility));
        g.drawLine (x, zeroY, x, y, 1.0f);
        g.setColour (colour.brighter (0.3f).withAlpha (0.42f * visibility));
        g.drawLine (x, juce::jmin (zeroY, y), x, juce::jmax (zeroY, y), 0.5f);
    }

    if (m.shaped || m.selected || m.hovered)
    {
        // Sprites land on whole physical pixels: no resampling of the glow.
        const auto& sprite = glowSprite (colour, scale);
        const float half = (float) sprite.getWidth() * 0.5f;
        drawLayer (g, sprite, { x - half / scale, y - half / scale }, scale,
                   m.glowVisibility * juce::jmin (1.0f, radius / kGlowRadius));
    }

    if (radius > 2.5f && ! m.bypassed)
    {
        g.setColour (juce::Colours::black.withAlpha (0.2f * visibility));
        g.fillEllipse (x - radius, y - radius + 1.0f, 2.0f * radius, 2.0f * radius);
    }

    if (m.bypassed)
    {
        // Hollow: the band keeps its settings but is not heard.
        g.setColour (colour.withAlpha (0.9f * visibility));
        g.drawEllipse (x - radius, y - radius, 2.0f * radius, 2.0f * radius, 1.2f);
    }
    else
    {
        paintMarkerDisc (g, colour, x, y, radius, visibility);
    }

    paintRoutingLetter (g, m);
    if (m.selected)
    {
        g.setColour (juce::Colours::white);
        g.fillEllipse (x - 1.2f, y - 1.2f, 2.4f, 2.4f);
        const float iconY = y - radius - 9.0f;
        paintFilterIcon (g, x, iconY, m.type, 6.0f, juce::Colours::black.withAlpha (0.5f), 2.6f);
        paintFilterIcon (g, x, iconY, m.type, 6.0f, accent.withAlpha (0.6f), 1.8f);
        paintFilterIcon (g, x, iconY, m.type, 6.0f, juce::Colours::white, 1.0f);
    }
}

void GraphPainter::paintMarkerDisc (juce::Graphics& g, juce::Colour colour, float x, float y, float radius, float visibility)
{
    const bool plainDisc = radius <= 2.5f;
    if (plainDisc)
        g.setColour (colour.withAlpha (0.85f * visibility));
    else
        g.setGradientFill (juce::ColourGradient (colour.brighter (0.4f).withAlpha (0.7f * visibility), x - radius * 0.4f, y - radius * 0.4f,
                                                 colour.darker (0.3f).withAlpha (0.7f * visibility), x + radius, y + radius, true));
    g.fillEllipse (x - radius, y - radius, 2.0f * radius, 2.0f * radius);

    if (radius > 3.0f)
    {
        g.setColour (juce::Colours::white.withAlpha (0.45f * visibility));
        g.fillEllipse (x - radius * 0.45f, y - radius * 0.6f, radius * 0.5f, radius * 0.4f);
    }
}

// "M" or "S" beside the marker of a band routed to one channel.
void GraphPainter::paintRoutingLetter (juce::Graphics& g, const Marker& m) const
{
    if (m.channel == 0)
        return;
    const auto colour = m.channel == 2 ? view.lookAndFeel.sideCurveColour : view.lookAndFeel.accentColour;
    g.setColour (colour.brighter (0.4f).withAlpha (juce::jmax (0.5f, m.visibility)));
    g.setFont (view.lookAndFeel.getValueFont (8.5f));
    g.drawText (m.channel == 2 ? "S" : "M", juce::Rectangle<float> (m.x + m.radius + 1.0f, m.y - m.radius - 8.0f, 9.0f, 9.0f),
                juce::Justification::centredLeft, false);
}

//==============================================================================
GraphPainter::Readout GraphPainter::readout() const
{
    const int band = readoutBand();
    const auto& engine = view.eqProcessor.getDisplayDesigner();
    const auto hz = VelaEngine::getBandTable()[(size_t) band].frequency;
    auto text = bandReadoutText (band, engine.getBandType (band), engine.getBandGain (band));

    const auto font = view.lookAndFeel.getValueFont (10.0f);
    const auto gb = view.graphBounds;
    const float x = view.freqToX (hz);
    const float markerY = view.curveY.empty() ? view.gainToY (engine.getBandGain (band)) : curveYAt (x);
    const float w = font.getStringWidthFloat (text) + 8.0f;
    const float left = juce::jlimit (gb.getX() + 2.0f, juce::jmax (gb.getX() + 2.0f, gb.getRight() - 2.0f - w), x - w * 0.5f);
    const float top = markerY - gb.getY() < 20.0f ? markerY + 10.0f : markerY - 16.0f - 12.0f;
    return { std::move (text), font, { left, top, w, 12.0f } };
}

void GraphPainter::paintReadout (juce::Graphics& g) const
{
    const auto r = readout();
    g.setFont (r.font);
    g.setColour (view.lookAndFeel.accentColour);
    g.drawText (r.text, r.box, juce::Justification::centred, false);
}

void GraphPainter::paintEdgeFades (juce::Graphics& g) const
{
    const auto gb = view.graphBounds;
    const float w = juce::jmin (10.0f, gb.getWidth() * 0.5f);
    const auto black = juce::Colours::black.withAlpha (0.35f);
    g.setGradientFill (juce::ColourGradient (black, gb.getX(), 0.0f, black.withAlpha (0.0f), gb.getX() + w, 0.0f, false));
    g.fillRect (juce::Rectangle<float> (gb.getX(), gb.getY(), w, gb.getHeight()));
    g.setGradientFill (juce::ColourGradient (black, gb.getRight(), 0.0f, black.withAlpha (0.0f), gb.getRight() - w, 0.0f, false));
    g.fillRect (juce::Rectangle<float> (gb.getRight() - w, gb.getY(), w, gb.getHeight()));
}
