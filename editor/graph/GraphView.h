#pragma once

#include "core/VelaProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <bitset>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class GraphPainter;
class VelaLookAndFeel;

// The response graph as the user handles it: picking a band, gain and Q
// drags, drop-in conversion, sideways moves onto free bands, double-click
// reset, hover, audition, and the state its painter draws from (hover, drag,
// marker highlight, the eased curve, the response cache).
//
// The view is a transparent child of the window over the graph's area and
// takes the graph's mouse events; it paints nothing itself. The window draws
// the graph inside its own paint, between the faceplate and the panel, by
// calling paintGraph, so the graph's opaque background can hold the faceplate
// beneath it. For the same reason every position here (graphBounds, the
// mouse positions, the painter's drawing) is in the window's coordinates.
class GraphView : public juce::Component
{
public:
    static constexpr float kPickRadius = 14.0f;

    // The graph's response curves on a fixed logarithmic grid of about two
    // points per pixel: one curve per band plus their sum. Filled by
    // refreshResponseCache, invalidated whenever the display designer is
    // re-prepared; drags read it to follow the drawn curve.
    struct BandResponseCache
    {
        int numPoints = 0;
        float cacheWidth = 0.0f;       // graph width the points were made for
        int cacheGeneration = 0;       // display designer generation they were made for
        float pointStep = 0.5f;        // pixels per point
        // While any band is routed to mid or side only, one sum cannot show
        // both channels: totalDb then holds the mid channel's sum and sideDb
        // the side channel's; otherwise sideDb is empty.
        std::vector<double> frequencies, totalDb, sideDb;
        std::array<int, kNumBands> bandChannel {};
        bool routed = false;
        std::array<std::vector<float>, kNumBands> bandDb;
        std::array<int, kNumBands> bandSeq {};
        std::bitset<kNumBands> hasCurve, suppressed;
        bool valid = false;
        int version = 0;               // bumped whenever totalDb or sideDb changes

        void invalidate() noexcept { valid = false; ++version; }
    };

    // What the graph needs from the window around it.
    struct Host
    {
        std::function<void (juce::Graphics&)> paintBackdrop;  // the faceplate and seams beneath the graph
        std::function<bool()> isBandViewDragging;              // a value drag in the band list or strip
        std::function<void()> shownBandChanged;                // the dragged band changed: the knobs follow
        std::function<void()> dragEnded;
        std::function<void (int band)> showBandMenu;           // right-click on a band
        std::function<void()> pressed;                         // any press on the graph: the window takes the keys
        std::function<void (bool on)> isolateChanged;
    };

    GraphView (VelaProcessor&, VelaLookAndFeel&);
    ~GraphView() override;

    Host host;

    //==============================================================================
    // Drawing (GraphView.cpp). The window calls paintGraph from its own paint.
    void paintGraph (juce::Graphics&);
    void resized() override;
    bool isBandViewDragging() const { return host.isBandViewDragging != nullptr && host.isBandViewDragging(); }
    void paintBackdrop (juce::Graphics& g) const
    {
        if (host.paintBackdrop != nullptr)
            host.paintBackdrop (g);
    }
    // Repaints part of the window: the graph draws in the window's paint.
    void repaintWindow (juce::Rectangle<int> area);

    //==============================================================================
    // Geometry (GraphGeometry.cpp). Everything maps through graphBounds.
    float freqToX (double hz) const;
    float gainToY (float gainDb) const;
    float yToGain (float y) const;
    int bandAtPoint (juce::Point<float> p) const;  // -1 when nothing within kPickRadius
    int nearestBandByX (float x) const;            // horizontal distance only
    static int nearestBandToFreq (double hz);
    bool isBandShaped (int band) const;
    bool isBandFree (int band) const;
    bool isStripSlotBand (int band) const;
    static const std::array<int, 6>& stripDefaultBands();
    static juce::String roundedFreqString (double hz);

    //==============================================================================
    // Mouse (GraphView.cpp) and drags (GraphDrag.cpp).
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    void clearHover();
    // While the pointer is over ISO, the graph previews the region a press
    // would audition.
    void previewAudition (bool on);
    void toggleIsolate();
    // Closes a drag's edit (and its host gestures) if one is open.
    void endOpenEdit();
    // Forgets a drag the window can no longer finish (it left the screen).
    void abandonDrag();

    int findDragDestinationBand (float x) const;
    // The gain under the pointer at a gain drag's last step.
    float draggedGain() const noexcept { return dragGain; }
    void carryDragVisuals (int from, int to);

    //==============================================================================
    // Band moves (GraphBandMoves.cpp).
    // Carries a band's settings, routing and bypass to the first free band from
    // `to` on in the direction of travel; returns that band, or `from` when
    // nothing moved.
    int moveBandSettings (int from, int to);

    //==============================================================================
    // The response cache (ResponseCache.cpp).
    int refreshResponseCache (float width);
    static void sumChannels (BandResponseCache&);
    static void addToSums (BandResponseCache&, int band, double sign);

    //==============================================================================
    VelaProcessor& eqProcessor;
    VelaLookAndFeel& lookAndFeel;
    std::unique_ptr<GraphPainter> painter;

    // The graph's inner rectangle, where bands and gains map to, in the
    // window's coordinates.
    juce::Rectangle<float> graphBounds;
    std::array<int, 6> stripSlotBands {};   // the console strip's bands, each kept from moves onto it
    BandResponseCache responseCache;

    bool isolateActive = false;
    bool auditionPreview = false;   // the pointer is over ISO: the audition region is previewed (not lit)
    bool graphRepaintRequested = false;

    int hoveredBand = -1, dragBand = -1, pressedBand = -1;
    bool qDragMode = false;
    bool dragEditOpen = false; // a graph drag's edit, open from press to release
    std::array<bool, kNumBands> vacated {};
    float moveFlash = 0.0f;
    double moveFlashTime = 0.0;
    int moveFlashFrom = -1, moveFlashTo = -1;
    std::vector<float> bandHighlight = std::vector<float> (kNumBands, 0.0f);
    bool highlightAnimating = false;

    std::vector<float> curveY, curveTargetY, easedY; // drawn sum curve, one value per 2-px column
    float curveFirstX = 0.0f, curveStep = 2.0f;
    bool curveEasing = false;
    double lastCurveTime = 0.0;

private:
    juce::Point<float> inWindow (const juce::MouseEvent&);
    void startGraphDrag (int band, float py);
    void convertDroppedInBand (float y);
    void dragQ (juce::Point<float>);
    void dragGainAt (juce::Point<float>);
    float gainAtPointer (float y);
    void moveDraggedBand (int to);
    // Carries all a band has to another band, its gain replaced when given,
    // and the strip slot it holds with it.
    void carryBand (int from, int to, std::optional<float> gainDb);
    void snapResidualGains();
    void setPlain (const juce::String& id, float plain);
    float plain (const juce::String& id, float fallback) const;
    EditHistory& editHistory() { return eqProcessor.getEditHistory(); }

    float dragStartY = 0.0f, dragAnchorY = 0.0f, dragStartGain = 0.0f, dragGain = 0.0f, dragStartQ = 0.0f, gainRatio = 1.0f;
    int generationAtMove = 0, generationAtStep = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphView)
};
