/*
 * Turns mouse input on the graph into band edits and keeps the view's drag, hover and audition
 * state. Every handler first maps the event into the window's coordinates with inWindow, then
 * picks a band with bandAtPoint. Right-clicks, double-clicks and drag starts write parameters
 * through setPlain, inside edit-history scopes. The isolate toggle is mirrored into the
 * processor's atomic flag and reported to the host, and the destructor clears that flag.
 * graphBounds is set in two places: resized gives an estimate, and each paint replaces it with the
 * rectangle actually drawn.
 */
#include "editor/graph/GraphView.h"

#include "editor/EditLinks.h"
#include "editor/graph/GraphPainter.h"

GraphView::GraphView (VelaProcessor& p, VelaLookAndFeel& laf)
    : eqProcessor (p), lookAndFeel (laf)
{
    // The window draws the graph and keeps the keys (Tab, S) after a click here.
    setOpaque (false);
    // The window keeps the keyboard focus even after a click lands on the graph.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    stripSlotBands = stripDefaultBands();
    painter = std::make_unique<GraphPainter> (*this);
}

GraphView::~GraphView()
{
    // Audition must never outlive the window that switched it on.
    if (isolateActive)
        eqProcessor.isolateRequested.store (false);
}

//==============================================================================
// Until the graph is first painted, picking maps through a rectangle inset
// from the laid-out area; each paint then maps through the rectangle it drew.
void GraphView::resized()
{
    // Insets 30 px at each side and 12 px at top and bottom, with width and height floored at zero
    // for a tiny window.
    const auto area = getBoundsInParent();
    graphBounds = juce::Rectangle<int> (area.getX() + 30, area.getY() + 12, juce::jmax (0, area.getWidth() - 60),
                                        juce::jmax (0, area.getHeight() - 24)).toFloat();
}

void GraphView::paintGraph (juce::Graphics& g)
{
    const auto area = getBoundsInParent();
    // Narrower insets than resized (15 and 9 px), so picking shifts slightly after the first
    // paint.
    graphBounds = { (float) area.getX() + 15.0f, (float) area.getY() + 9.0f,
                    (float) juce::jmax (area.getWidth() - 30, 0), (float) juce::jmax (area.getHeight() - 18, 0) };
    painter->paint (g, area);
}

void GraphView::repaintWindow (juce::Rectangle<int> area)
{
    if (auto* window = getParentComponent())
        window->repaint (area);
}

juce::Point<float> GraphView::inWindow (const juce::MouseEvent& e)
{
    // Adding the view's position converts a point in the view into the parent window's
    // coordinates, which graphBounds uses.
    return e.getEventRelativeTo (this).position + getPosition().toFloat();
}

//==============================================================================
void GraphView::setPlain (const juce::String& id, float value)
{
    writePlainValue (eqProcessor.parameters, editHistory(), id, value);
}

float GraphView::plain (const juce::String& id, float fallback) const
{
    return readPlainValue (eqProcessor.parameters, id, fallback);
}

void GraphView::endOpenEdit()
{
    // Safe to call twice: the edit is ended only while one is open.
    if (! dragEditOpen)
        return;
    dragEditOpen = false;
    editHistory().endEdit();
}

void GraphView::abandonDrag()
{
    endOpenEdit();
    // Clears every piece of drag state so the next press starts fresh.
    dragBand = pressedBand = -1;
    vacated.fill (false);
    qDragMode = false;
}

//==============================================================================
void GraphView::toggleIsolate()
{
    isolateActive = ! isolateActive;
    eqProcessor.isolateRequested.store (isolateActive);
    if (host.isolateChanged != nullptr)
        host.isolateChanged (isolateActive);
}

void GraphView::previewAudition (bool on)
{
    if (auditionPreview == on)
        return;
    auditionPreview = on;
    // Only flags a repaint here; the audition region is drawn from auditionPreview during the
    // graph's paint.
    graphRepaintRequested = true;
}

void GraphView::clearHover()
{
    if (hoveredBand < 0)
        return;
    hoveredBand = -1;
    // The 24 px margin also covers marker glows drawn past the graph's edge.
    repaintWindow (graphBounds.expanded (24.0f).getSmallestIntegerContainer());
}

void GraphView::mouseMove (const juce::MouseEvent& e)
{
    hoveredBand = bandAtPoint (inWindow (e));
}

void GraphView::mouseExit (const juce::MouseEvent&)
{
    if (dragBand < 0)
        clearHover();
}

void GraphView::mouseDown (const juce::MouseEvent& e)
{
    const auto pos = inWindow (e);
    // A press outside the graph's inner rectangle is ignored before the host hears of it.
    if (! graphBounds.contains (pos))
        return;

    if (host.pressed != nullptr)
        host.pressed();

    const int band = bandAtPoint (pos);
    if (band < 0)
        return;

    if (e.mods.isPopupMenu())
    {
        // The selection change is one undo step and is made before the menu opens for that band.
        const ScopedEdit selection (editHistory(), describeBandEdit ("selection", band));
        setPlain ("selectedBand", (float) band);
        if (host.showBandMenu != nullptr)
            host.showBandMenu (band);
        return;
    }
    startGraphDrag (band, pos.y);
}

void GraphView::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto pos = inWindow (e);
    if (! graphBounds.contains (pos))
        return;
    const int band = bandAtPoint (pos);
    if (band < 0)
        return;
    // Gain 0, type Bell and the selection are grouped so that one undo restores all three.
    const ScopedEdit reset (editHistory(), describeBandEdit ("reset", band));
    setPlain (VelaProcessor::getBandParamID (band), 0.0f);
    setPlain (VelaProcessor::getBandTypeParamID (band), (float) Bell);
    setPlain ("selectedBand", (float) band);
}
