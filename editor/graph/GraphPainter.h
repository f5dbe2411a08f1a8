#pragma once

#include "engine/EngineTypes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

class GraphView;

// Draws the response graph of a GraphView into the area the view hands it:
// cached background with grid and labels, live spectrum, the summed curve
// with its band fills (cached as one layer), the audition region, the
// band-move flash, the dB scale, the band markers and the readout.
//
// It reads the view's geometry and state and writes none of it. Its image
// caches are marked stale on resize, scale change and overlay switch and
// released when the window leaves the screen; none is ever created with a
// zero side.
class GraphPainter
{
public:
    explicit GraphPainter (GraphView&);

    void paint (juce::Graphics&, juce::Rectangle<int> area);

    // Takes the analyser's levels into the spectrum as drawn. Returns the part
    // of the editor the change covers: empty when the drawn spectrum stays
    // where it was (silence, or a change no pixel would show).
    juce::Rectangle<int> followSpectrum();

    // During a drag: the part of the editor the next paint changes, judged
    // against what the screen shows. The columns where the summed response
    // moved, widened by what hangs off the curve there (glows, strokes, the
    // readout); the whole graph when anything else moves; empty when nothing
    // does.
    juce::Rectangle<int> dragRepaintArea();
    void markStale() noexcept;
    void release();

    // The drawn marker radius of every band; eased toward its target on each
    // paint, carried along when a drag moves a band.
    std::array<float, kNumBands> markerRadius;

    // Rebuild counters of the cached layers (the idle frame must rebuild none).
    int backgroundBuilds = 0;
    int curveLayerBuilds = 0;
    int fillLayerBuilds = 0;
    int paintCount = 0;

    // A drag step takes the fills of the bands that stay put from cached
    // layers; off, it draws every fill itself (the picture is the same).
    bool layeredDragFills = true;
    // Likewise for the markers of the bands the drag leaves where they were.
    bool layeredDragMarkers = true;
    int markerLayerBuilds = 0;

    static constexpr float kUnshapedRadius = 2.0f;

    // The time constant of the curve's easing and the first frame's step.
    static float curveEasingStep (double dtMs, bool valueDrag, bool forceFresh, bool firstFrame);
    // Level of the band-move flash after release (0 once 200 ms have passed).
    static float flashLevel (double elapsedMs);
    // Amplitude of the flash arc for two marker positions distance px apart.
    static float flashAmplitude (float distance);
    // "+12", "0", "−6" (U+2212 minus).
    static juce::String dbLabelText (int db);
    // The selected band's readout: "1.0k Hz  +3.0 dB", with the type name for non-bells.
    static juce::String readoutText (double hz, int type, float gainDb);
    // The hover readout of a band: its note before the readout of its frequency.
    static juce::String bandReadoutText (int band, int type, float gainDb);
    // The audition region [lo, hi] in Hz for a band at hz with quality q.
    static juce::Range<double> auditionRange (double hz, double q);
    // Marker colour of slot 0..5 of the console strip.
    static juce::Colour slotColour (juce::Colour accent, int slot);

private:
    struct Geometry;

    struct CurveLayerKey
    {
        juce::uint32 accent = 0;
        int version = -1, selected = -1, dragBand = -1, scale100 = 0;
        juce::uint32 highlightSignature = 0;
        bool valueDrag = false;
        juce::Rectangle<int> area;
        auto tied() const { return std::tie (accent, version, selected, dragBand, scale100, highlightSignature, valueDrag, area); }
        bool operator== (const CurveLayerKey& o) const { return tied() == o.tied(); }
    };

    // One band marker as this frame draws it.
    struct Marker
    {
        float x = 0, y = 0, radius = 0, visibility = 1, glowVisibility = 1;
        juce::uint32 colour = 0;
        int type = 0;
        int channel = 0;
        bool selected = false, hovered = false, shaped = false, bypassed = false;
        auto tied() const
        {
            return std::tie (x, y, radius, visibility, glowVisibility, colour, type, channel, selected, hovered, shaped, bypassed);
        }
        bool operator== (const Marker& o) const { return tied() == o.tied(); }
        // Drawn as o was, it still shows this marker: all alike but a height
        // off by at most a tenth of a pixel, which a drag's repaint also lets
        // stand on the screen.
        bool looksLike (const Marker& o) const
        {
            const auto look = [] (const Marker& m)
            { return std::tie (m.x, m.radius, m.visibility, m.glowVisibility, m.colour, m.type, m.channel, m.selected, m.hovered, m.shaped, m.bypassed); };
            return look (*this) == look (o) && std::abs (y - o.y) <= 0.1f;
        }
    };

    // The audition region as drawn: nothing when neither lit nor previewed.
    struct AuditionSpan
    {
        bool visible = false, on = false;
        float x0 = 0, x1 = 0;
        auto tied() const { return std::tie (visible, on, x0, x1); }
        bool operator== (const AuditionSpan& o) const { return tied() == o.tied(); }
    };

    // Everything a settled frame draws over the spectrum.
    struct OverlayKey
    {
        CurveLayerKey curve;
        std::vector<float> curveY;
        std::vector<Marker> markers;
        AuditionSpan audition;
        juce::uint32 shade = 0;
        juce::String readout;
        bool operator== (const OverlayKey& o) const
        {
            return curve == o.curve && curveY == o.curveY && markers == o.markers && audition == o.audition
                && shade == o.shade && readout == o.readout;
        }
    };

    void paintBackground (juce::Graphics&, juce::Rectangle<int> area, float scale);
    void renderBackground (juce::Graphics&, juce::Rectangle<int> area) const;
    void traceSpectrum (juce::Rectangle<float> graph, std::vector<float>& ys) const;
    void paintSpectrum (juce::Graphics&);
    void updateCurve (bool valueDrag);
    CurveLayerKey curveKey (juce::Rectangle<int> area, float scale, bool valueDrag) const;
    void paintCurveLayer (juce::Graphics&, juce::Rectangle<int> area, float scale, bool valueDrag);
    void renderCurveLayer (juce::Graphics&, bool valueDrag) const;
    void renderCurveLayerOverFills (juce::Graphics&, juce::Rectangle<int> area, float scale, bool valueDrag,
                                    const std::vector<int>& below, int liveBand, const std::vector<int>& above);
    struct FillLayer;
    const juce::Image& fillLayer (FillLayer&, juce::Rectangle<int> area, float scale, const std::vector<int>& bands);
    static constexpr juce::Range<float> kAllColumns { -1.0e9f, 1.0e9f };
    juce::Path summedCurve (std::vector<juce::Point<float>>& points, juce::Range<float> columns = kAllColumns) const;
    static juce::Range<float> columnsToDraw (juce::Graphics&);
    void paintSummedFill (juce::Graphics&, const std::vector<juce::Point<float>>& points) const;
    std::vector<int> bandFillOrder() const;
    // Draws the band's fill over the given columns; returns the rows it reaches.
    juce::Range<float> paintBandFill (juce::Graphics&, int band, juce::Range<float> columns = kAllColumns) const;
    void paintCurveStrokes (juce::Graphics&, const juce::Path& curve, bool valueDrag) const;
    bool paintSettledOverlay (juce::Graphics&, juce::Rectangle<int> area, float scale);
    void renderOverlay (juce::Graphics&, float scale);
    AuditionSpan auditionSpan() const;
    void paintAudition (juce::Graphics&, const AuditionSpan&) const;
    bool moveFlashActive() const;
    void paintMoveFlash (juce::Graphics&);
    void paintDbScale (juce::Graphics&) const;
    void updateMarkers (bool valueDrag);
    void paintMarkers (juce::Graphics&, float scale);
    void paintMarkerRange (juce::Graphics&, float scale, int first, int end);
    void paintMarker (juce::Graphics&, const Marker&, float scale, float zeroY);
    void paintMarkersOverLayers (juce::Graphics&, juce::Rectangle<int> area, float scale);
    struct MarkerLayer;
    bool layerShows (const MarkerLayer&, int first, int end) const;
    bool worthLayering() const;
    juce::Rectangle<int> coveredByPaint (juce::Graphics&, juce::Rectangle<int> area) const;
    // The graph's whole area: its bounds and the margin its drawings reach into.
    juce::Rectangle<int> graphRegion() const;
    juce::Range<int> reachableSpan (juce::Range<int> current, juce::Range<int> wanted, juce::Rectangle<int> covered) const;
    void buildMarkerLayer (MarkerLayer&, juce::Rectangle<int> area, float scale, int first, int end);
    void paintRoutingLetter (juce::Graphics&, const Marker&) const;
    static void paintMarkerDisc (juce::Graphics&, juce::Colour, float x, float y, float radius, float visibility);
    void paintSideCurve (juce::Graphics&) const;
    float sideCurveYAt (float x) const;
    struct Readout
    {
        juce::String text;
        juce::Font font;
        juce::Rectangle<float> box;
    };
    Readout readout() const;
    void paintReadout (juce::Graphics&) const;
    void paintEdgeFades (juce::Graphics&) const;
    const juce::Image& glowSprite (juce::Colour, float scale);
    const juce::Image* fadedGlowSprite (juce::Colour, float scale, float opacity);
    float curveYAt (float x) const;
    bool auditionOn() const;
    int readoutBand() const;

    GraphView& view;

    juce::Image backgroundImage;
    std::tuple<int, int, int, juce::uint32> backgroundKey {};

    juce::Image curveLayerImage;
    CurveLayerKey curveLayerKey;
    bool curveLayerValid = false;

    // During a drag only the dragged band's fill changes: the fills drawn
    // beneath it and those drawn over it wait in two layers, each keyed by
    // everything its fills are drawn from.
    struct FillLayer
    {
        juce::Image image;
        std::tuple<juce::uint32, juce::Rectangle<int>, int, std::size_t> key {};
        std::vector<juce::Rectangle<int>> runs; // the parts of the image the fills reach
    };
    FillLayer fillsBelow, fillsAbove;

    // A settled frame (no drag, flash or easing) draws curve, audition, dB
    // scale, markers, readout and edge fades as one cached image.
    juce::Image overlayImage;
    std::vector<juce::Rectangle<int>> overlayRuns; // its parts that hold anything
    OverlayKey overlayKey;
    bool overlayValid = false;

    std::vector<Marker> markers;
    bool markersSettled = false;

    // During a drag the markers of the bands before and after those that move
    // wait in two cached layers; the ones in between (the live span) are drawn
    // each frame. The span widens when a marker outside it moves.
    struct MarkerLayer
    {
        juce::Image image;
        int first = 0;               // the band of markers.front()
        std::vector<Marker> markers; // as drawn into the image
        std::tuple<juce::uint32, juce::Rectangle<int>, int> key {};
        std::vector<juce::Rectangle<int>> runs; // the parts of the image that hold anything
    };
    MarkerLayer markersBelow, markersAbove;
    juce::Range<int> liveMarkers;
    std::vector<Marker> lastMarkers; // as the last drag frame drew them
    int oversizedFrames = 0;         // drag frames in a row the live span was far wider than needed
    // The area the last drag step asked to have redrawn (none outside a drag
    // or before its first step).
    std::optional<juce::Rectangle<int>> askedDragArea;

    int curveTargetVersion = -1;
    juce::Rectangle<float> curveTargetBounds;

    // During a drag: the summed response and the readout's span as the
    // screen shows them (empty outside a drag).
    std::vector<double> shownTotalDb;
    juce::Rectangle<float> shownBounds;
    juce::Rectangle<float> shownReadout;
    std::pair<int, float> shownBand { -1, 0.0f }; // the readout's band and its gain
    juce::uint32 shownOtherBands = 0;             // otherBandsSignature as shown
    juce::uint32 otherBandsSignature (int band) const;
    juce::Range<float> changedRows (juce::Range<float> columns, int band, float gain, juce::Rectangle<float> readoutBox,
                                    juce::Range<float> everyRow) const;

    // The spectrum as drawn: one height per second pixel of spectrumBounds.
    std::vector<float> spectrumY, nextSpectrumY;
    juce::Rectangle<float> spectrumBounds;
    bool spectrumVisible = false;

    std::map<std::tuple<juce::uint32, int>, juce::Image> glowSprites;
    std::map<std::tuple<juce::uint32, int, juce::uint8>, juce::Image> fadedGlowSprites;
    float flashPhase = 0.0f;
};
