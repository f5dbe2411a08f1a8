// The band markers: their glows, their easing sizes, and the layers that
// hold the markers a drag leaves where they were.

#include "editor/graph/GraphPainter.h"

#include "editor/FilterIcons.h"
#include "editor/graph/GraphLayers.h"
#include "editor/graph/GraphView.h"
#include "style/VelaLookAndFeel.h"

#include <algorithm>
#include <cmath>

using namespace GraphLayers;

namespace
{
// Bands kept live on either side of the markers a drag moves, so that a drag
// reaching a little further does not rebuild the marker layers at once.
constexpr int kLiveMarkerMargin = 6;
constexpr int kFramesBeforeShrinking = 30;
constexpr int kFewestLayeredGlows = 8;
constexpr int kMaxGlowSprites = 48;
constexpr float kGlowRadius = 7.0f; // the selected marker's, the largest drawn
// How far a marker's drawing reaches sideways: half its glow sprite.
constexpr float kMarkerReach = 41.0f;

// The same square image without the fully transparent border it shares on all
// four sides: the centre stays put and every visible pixel is kept, but a
// blit touches far fewer pixels (a faint glow fades out well inside its box).
juce::Image trimTransparentBorder (const juce::Image& image)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    const int side = image.getWidth();
    int margin = side / 2;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        const auto* row = reinterpret_cast<const juce::PixelARGB*> (data.getLinePointer (y));
        for (int x = 0; x < side; ++x)
            if (row[x].getAlpha() != 0)
                margin = std::min ({ margin, x, y, side - 1 - x, image.getHeight() - 1 - y });
    }
    if (margin <= 0 || 2 * margin >= side)
        return image;
    return image.getClippedImage ({ margin, margin, side - 2 * margin, image.getHeight() - 2 * margin });
}
}

// One sprite per colour and scale, made for the largest marker: a smaller
// marker draws it fainter, its glow's strength growing with its radius. So a
// marker easing from one size to another draws no gradients per step, only a
// faded copy per opacity level.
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

// The glow sprite with its pixels multiplied by the opacity it is drawn at,
// by the same arithmetic the renderer's blend at that opacity applies:
// blended whole, it gives the same pixels without the multiply per pixel, and
// the rim that the opacity fades to nothing is trimmed off. Null when nothing
// would show.
const juce::Image* GraphPainter::fadedGlowSprite (juce::Colour colour, float scale, float opacity)
{
    // The opacity as the renderer rounds it for a drawing.
    const auto alpha = juce::Colours::black.withAlpha (opacity).getAlpha();
    if (alpha == 0)
        return nullptr;
    const auto& sprite = glowSprite (colour, scale);
    if (alpha == 255)
        return &sprite;

    const auto key = std::make_tuple (colour.getARGB(), juce::roundToInt (scale * 100.0f), alpha);
    if (auto it = fadedGlowSprites.find (key); it != fadedGlowSprites.end())
        return &it->second;

    if ((int) fadedGlowSprites.size() >= kMaxGlowSprites)
        fadedGlowSprites.clear();

    // A blend at opacity a scales the first pixel of each row by a + 1 and
    // the run after it by (255 * (a + 1)) >> 8, or not at all from 254 on.
    const int first = alpha + 1;
    const int rest = (255 * first) >> 8;
    auto faded = sprite.createCopy();
    {
        const juce::Image::BitmapData data (faded, juce::Image::BitmapData::readWrite);
        for (int y = 0; y < data.height; ++y)
        {
            auto* row = reinterpret_cast<juce::PixelARGB*> (data.getLinePointer (y));
            for (int x = 0; x < data.width; ++x)
            {
                const int scaleBy = x == 0 ? first : rest;
                if (scaleBy < 0xfe)
                    row[x].multiplyAlpha (scaleBy - 1);
            }
        }
    }
    return &fadedGlowSprites.emplace (key, trimTransparentBorder (faded)).first->second;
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
        m.type = engine.getBandType (b);
        m.shaped = (m.type == Bell || m.type == LowShelf || m.type == HighShelf) ? std::abs (engine.getBandGain (b)) > 0.05f
                 : m.type == Notch ? engine.isBellDesigned (b)
                                   : engine.getNumCutSections (b) > 0;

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

        m.bypassed = engine.isBandBypassed (b);
        m.channel = engine.getBandChannel (b);
        m.x = view.freqToX (table[i].frequency);
        m.y = view.curveY.empty() ? view.gainToY (engine.getBandGain (b))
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
    // A drawing is cut to the graph's area: what lies outside needs no redraw.
    const auto region = graphRegion();
    const float top = (float) region.getY(), bottom = (float) region.getBottom();
    const auto redrawn = [&] (int i)
    {
        const auto& m = markers[(size_t) i];
        return m.x - kMarkerReach >= (float) covered.getX() && m.x + kMarkerReach <= (float) covered.getRight()
            && juce::jmax (top, m.y - kMarkerReach) >= (float) covered.getY() && juce::jmin (bottom, m.y + kMarkerReach) <= (float) covered.getBottom();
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
        if (const auto* sprite = fadedGlowSprite (colour, scale, m.glowVisibility * juce::jmin (1.0f, radius / kGlowRadius)))
        {
            const float half = (float) sprite->getWidth() * 0.5f;
            drawLayer (g, *sprite, { x - half / scale, y - half / scale }, scale);
        }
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
