/*
 * Handles pointer and keyboard input on the editor: graph drags that change a band's gain or Q and
 * can slide the band into a free neighbouring slot, double-click reset, hover and audition
 * preview, the undo, redo, list and audition keys, and the header menu. A drag runs mouseDown and
 * startGraphDrag, then mouseDrag on each move (Q or gain dragging, possibly moveDraggedBand), then
 * mouseUp, which flashes a move, snaps tiny gains to zero and ends the open edit. dragBand,
 * vacated, the drag start values and the response-cache generations are the state these steps
 * share. Parameter writes go through setPlainNotifyingHost so they land in the edit history, and
 * the display designer's gain is also set directly so the drawn curve follows each move.
 */
#include "editor/VelaEditor.h"
#include "editor/graph/GraphPainter.h"
#include "editor/panels/TutorialOverlay.h"
#include "editor/panels/VelaBandPanel.h"

#include <cmath>

namespace
{
// The Q given to a band converted by convertDroppedInBand, and dragQ's fallback when reading Q
// back.
constexpr float kConvertedQ = 0.707f;
// Nonzero gains below this size (in dB) are set to zero when a drag ends.
constexpr float kResidualGainDb = 0.1f;

double bandFrequency (int band)
{
    return VelaEngine::getBandTable()[(size_t) band].frequency;
}

// For these types a vertical drag changes Q instead of gain.
bool isQDragType (int type)
{
    return type == HighCut || type == LowCut || type == Notch || type == AllPass;
}

// The keys the window itself answers. S is claimed here, but audition follows
// the key going down (keyStateChanged), so that holding it toggles once.
enum class WindowKey { none, undo, redo, bandList, audition };

// Cmd+Z is undo; Cmd+Shift+Z or Cmd+Y is redo; with Alt held, neither applies. Plain Tab toggles
// the list, and an unmodified S is audition.
WindowKey windowKeyFor (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (mods.isCommandDown() && ! mods.isAltDown())
    {
        const auto letter = juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) key.getKeyCode());
        if (letter == 'z')
            return mods.isShiftDown() ? WindowKey::redo : WindowKey::undo;
        if (letter == 'y' && ! mods.isShiftDown())
            return WindowKey::redo;
    }

    if (key.getKeyCode() == juce::KeyPress::tabKey)
        return mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() ? WindowKey::none : WindowKey::bandList;

    const auto c = key.getTextCharacter();
    return (c == 's' || c == 'S') && ! mods.isAnyModifierKeyDown() ? WindowKey::audition : WindowKey::none;
}
}

//==============================================================================
// Host calls take normalised values; the plain-value helpers convert with the
// parameter's own range first.
void VelaEditor::setPlainNotifyingHost (const juce::String& id, float plain)
{
    // Does nothing for an unknown id. Otherwise the write goes through the edit history.
    if (auto* p = param (id))
        editHistory().setPlainValue (*p, plain);
}

float VelaEditor::plainParameter (const juce::String& id, float fallback) const
{
    auto* p = param (id);
    return p != nullptr ? p->convertFrom0to1 (p->getValue()) : fallback;
}

//==============================================================================
int VelaEditor::findDragDestinationBand (float x) const
{
    // Candidates are the free bands plus the dragged band itself, in band order.
    std::vector<int> candidates;
    for (int b = 0; b < kNumBands; ++b)
        if (b == dragBand || isBandFree (b))
            candidates.push_back (b);

    const auto self = std::find (candidates.begin(), candidates.end(), dragBand);
    // With fewer than two candidates, a non-finite x, or the dragged band not among them, the band
    // stays where it is.
    if (candidates.size() < 2 || ! std::isfinite (x) || self == candidates.end())
        return dragBand;

    const auto k = (size_t) (self - candidates.begin());
    auto xOf = [this, &candidates] (size_t j) { return freqToX (bandFrequency (candidates[j])); };
    // Each boundary is the midpoint between neighbours, shifted away from the current slot by 0.49
    // of their gap, capped at 2 px. For example, with candidates drawn at 100, 200 and 300 and the
    // band at 300, x = 248 stays and x = 240 moves to the candidate at 200.
    auto stickiness = [] (float l, float r) { return juce::jlimit (0.0f, 2.0f, 0.49f * (r - l)); };

    if (x < xOf (k))
    {
        // Walks leftward and returns the first candidate whose boundary the pointer is still right
        // of; past every boundary, the leftmost candidate wins.
        for (size_t j = k; j >= 1; --j)
        {
            const float l = xOf (j - 1), r = xOf (j);
            if (x >= (l + r) * 0.5f - stickiness (l, r))
                return candidates[j];
        }
        return candidates.front();
    }

    size_t result = k;
    // Walks rightward, advancing while the pointer is past the next boundary, and stops at the
    // first one it has not crossed.
    for (size_t j = k + 1; j < candidates.size(); ++j)
    {
        const float l = xOf (result), r = xOf (j);
        if (x <= (l + r) * 0.5f + stickiness (l, r))
            break;
        result = j;
    }
    return candidates[result];
}

void VelaEditor::carryDragVisuals (int from, int to)
{
    // Invalid or equal indices change nothing.
    if (from < 0 || to < 0 || from >= kNumBands || to >= kNumBands || from == to)
        return;
    auto& radius = graphPainter->markerRadius;
    radius[(size_t) to] = radius[(size_t) from];
    // The vacated slot's marker returns to the unshaped radius, and the destination keeps the
    // stronger of the two highlights.
    radius[(size_t) from] = GraphPainter::kUnshapedRadius;
    bandHighlight[(size_t) to] = juce::jmax (bandHighlight[(size_t) from], bandHighlight[(size_t) to]);
    bandHighlight[(size_t) from] = 0.0f;
}

//==============================================================================
bool VelaEditor::isInHeaderZone (juce::Point<float> p, bool titleOnly) const
{
    const auto b = getLocalBounds().toFloat();
    const float left = b.getX() + 48.0f;
    // The header strip starts 48 px from the left and is at most 53 px high. titleOnly limits it
    // to the first 60 px.
    const float width = titleOnly ? 60.0f : juce::jmax (0.0f, b.getWidth() - 96.0f);
    return p.x >= left && p.x < left + width && p.y >= b.getY() && p.y < b.getY() + juce::jmin (b.getHeight(), 53.0f);
}

void VelaEditor::toggleIsolate()
{
    isolateActive = ! isolateActive;
    // Stored in the processor's atomic flag, which is read from another thread.
    eqProcessor.isolateRequested.store (isolateActive);
    isoButton.setToggleState (isolateActive, juce::dontSendNotification);
    repaint();
}

void VelaEditor::startGraphDrag (int band, float py)
{
    auto& engine = eqProcessor.getDisplayDesigner();
    const auto i = (size_t) band;

    // dragBand is set before the readout update so knobBand returns the dragged band.
    dragBand = band;
    vacated.fill (false);
    updateVisualBandReadout();
    dragStartY = py;
    // Ends any earlier gesture before beginEdit opens this drag's edit.
    endOpenGestures();
    pressedBand = band;
    hoveredBand = -1;
    qDragMode = isQDragType (engine.getBandType (i));
    editHistory().beginEdit (describeBandEdit (qDragMode ? "Q" : "gain", band));
    dragEditOpen = true;
    if (qDragMode)
    {
        // In a Q drag, gain is not dragged and is kept at zero here.
        dragStartGain = dragGain = 0.0f;
        dragStartQ = (float) engine.getBandQ (i);
    }
    else
    {
        dragStartGain = dragGain = engine.getBandGain (i);
        dragStartQ = 0.0f;
        gainRatio = 1.0f;
        generationAtStep = 0;
        dragAnchorY = py;
        // Anchors the drag at the drawn curve's height in the band's column rather than at the
        // click point, so the first move does not jump the gain. The column is the band's x offset
        // from the curve start divided by the column step, clamped to the curve.
        if (! curveY.empty() && curveStep > 0.0f)
        {
            const int column = juce::jlimit (0, (int) curveY.size() - 1,
                                             juce::roundToInt ((freqToX (bandFrequency (band)) - curveFirstX) / curveStep));
            dragAnchorY = curveY[(size_t) column];
        }
    }
    setPlainNotifyingHost ("selectedBand", (float) band);
}

void VelaEditor::mouseDown (const juce::MouseEvent& e)
{
    const auto pos = e.getEventRelativeTo (this).position;
    lastMousePosition = pos;

    // Overlay presses take precedence over everything else.
    if (handleOverlayPress (pos))
        return;

    if (e.eventComponent == &isoButton)
    {
        toggleIsolate();
        return;
    }

    // Header menu: a right-click anywhere in the header, or a left-click on the 60 px title.
    if ((e.mods.isPopupMenu() && isInHeaderZone (pos, false)) || (e.mods.isLeftButtonDown() && isInHeaderZone (pos, true)))
    {
        showHeaderMenu (e.getScreenPosition());
        return;
    }

    if (! graphBounds.contains (pos))
        return;

    // Keys (Tab, S) must reach the editor after a click on the graph, and
    // Return must not toggle a switch that had the focus before.
    grabKeyboardFocus();

    const int band = bandAtPoint (pos);
    if (band < 0)
        return;

    if (e.mods.isPopupMenu())
    {
        // The selection change is recorded as its own edit before the filter-type menu opens.
        const ScopedEdit selection (editHistory(), describeBandEdit ("selection", band));
        setPlainNotifyingHost ("selectedBand", (float) band);
        showFilterTypeMenu (band);
        return;
    }
    startGraphDrag (band, pos.y);
}

//==============================================================================
void VelaEditor::convertDroppedInBand (float y)
{
    const int i = dragBand;
    const auto hz = bandFrequency (i);
    // The target type depends on the band's table frequency: 60 Hz or below becomes a low cut, 16
    // kHz or above a high shelf, and anything in between stays a bell and returns unchanged.
    const int type = hz <= 60.0 ? LowCut : hz >= 16000.0 ? HighShelf : Bell;
    auto& engine = eqProcessor.getDisplayDesigner();
    // Only a bell whose drag began at under 0.05 dB of gain is converted.
    if (type == Bell || engine.getBandType (i) != Bell || std::abs (dragStartGain) >= 0.05f)
        return;

    auto& bands = eqProcessor.getBandModel();
    bands.setType (i, type);
    bands.setQ (i, kConvertedQ);
    // A low cut gets zero gain and switches this drag to Q mode, restarting it from the current
    // pointer height. A high shelf stays in gain mode.
    if (type == LowCut)
    {
        bands.setGain (i, 0.0f);
        qDragMode = true;
        dragStartQ = kConvertedQ;
        dragStartY = y;
    }
    updateVisualBandReadout();
}

void VelaEditor::dragQ (juce::Point<float> pos)
{
    const int i = dragBand;
    const float gh = graphBounds.getHeight();
    const float dy = pos.y - dragStartY;
    // Exponential: moving down by a full graph height multiplies Q by 2^8. For example, with gh =
    // 400 and dy = 50, Q doubles. The result is clamped to 0.5..20.
    const float q = juce::jlimit (0.5f, 20.0f, std::pow (2.0f, gh > 0.0f ? 8.0f * dy / gh : 0.0f) * dragStartQ);
    eqProcessor.getBandModel().setQ (i, q);
    if (graphBounds.getWidth() > 0.0f)
        graphRepaintRequested = true;

    const int dest = findDragDestinationBand (pos.x);
    if (dest >= 0 && dest != dragBand)
    {
        // The Q is read back before the move so the drag continues from it at the new slot.
        const float movedQ = plainParameter (VelaProcessor::getBandQParamID (i), kConvertedQ);
        moveDraggedBand (dest);
        dragStartQ = movedQ;
        dragStartY = pos.y;
    }
}

float VelaEditor::gainAtPointer (float y)
{
    const int i = dragBand;
    const auto& cache = responseCache;
    const float v = yToGain (y);

    // The cache is used only if it was computed after the last slot move (version >=
    // generationAtMove) and its totals match its point count.
    const bool followCurve = cache.valid && cache.pointStep > 0.0f && cache.version >= generationAtMove && cache.numPoints > 0
                          && (int) cache.totalDb.size() == cache.numPoints;
    if (! followCurve)
    {
        const float gh = graphBounds.getHeight();
        // Without a usable curve: a full graph height equals 24 dB from the anchor. For example,
        // with gh = 480, moving 40 px up adds 2 dB. The result is clamped to ±12.
        return juce::jlimit (-12.0f, 12.0f, (gh > 0.0f ? (dragAnchorY - y) * 24.0f / gh : 0.0f) + dragStartGain);
    }

    // Remove the other bands' share at the band's position, so the summed
    // curve passes through the pointer.
    const int c = juce::jlimit (0, cache.numPoints - 1,
                                juce::roundToInt ((freqToX (bandFrequency (i)) - graphBounds.getX()) / cache.pointStep));
    const auto& own = cache.bandDb[(size_t) i];
    const float ownDb = cache.hasCurve[(size_t) i] && c < (int) own.size() ? own[(size_t) c] : 0.0f;
    // Example: the pointer reads +4 dB where the total is +3 dB, of which this band contributes +1
    // dB; the other bands give +2, so the band's target is +2.
    const float target = v - ((float) cache.totalDb[(size_t) c] - ownDb);

    // Shapes whose peak is not the gain value (steep slopes, matched bells)
    // are corrected by their measured peak-to-gain ratio.
    const float current = eqProcessor.getDisplayDesigner().getBandGain (i);
    // The ratio is refreshed only from a cache at least as new as the last step, and only when
    // gain and measured level are large enough to divide meaningfully. For example, a gain of 6
    // measured at 9 gives 1.5, so a target of 12 becomes 8.
    if (generationAtStep <= cache.version && std::abs (current) > 0.3f && std::abs (ownDb) > 0.15f)
    {
        const float r = ownDb / current;
        if (r > 0.2f && r < 5.0f)
            gainRatio = r;
    }
    return juce::jlimit (-12.0f, 12.0f, target / gainRatio);
}

void VelaEditor::dragGainAt (juce::Point<float> pos)
{
    dragGain = gainAtPointer (pos.y);

    const int dest = findDragDestinationBand (pos.x);
    if (dest >= 0 && dest != dragBand)
    {
        moveDraggedBand (dest);
        dragStartY = dragAnchorY = pos.y;
        // Only a cache computed after this move may steer the gain. The anchor and start gain
        // restart at the pointer.
        generationAtMove = responseCache.version + 1;
        dragStartGain = dragGain;
    }
    else
    {
        // On a move, the gain travels inside the moved band, so a separate parameter write happens
        // only when the band stays in its slot.
        setPlainNotifyingHost (VelaProcessor::getBandParamID (dragBand), dragGain);
    }
    generationAtStep = responseCache.version + 1;
}

void VelaEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (dragBand < 0 || dragBand >= kNumBands)
        return;
    const auto pos = e.getEventRelativeTo (this).position;
    if (! std::isfinite (pos.x) || ! std::isfinite (pos.y))
        return;
    lastMousePosition = pos;

    // Conversion is checked only in gain mode, once the pointer is more than 6 px below the drag
    // start.
    if (! qDragMode && pos.y - dragStartY > 6.0f)
        convertDroppedInBand (pos.y);

    if (qDragMode)
        dragQ (pos);
    else
        dragGainAt (pos);

    // In Q mode the display uses the gain parameter (the cut's trim); in gain mode it uses the
    // value under the pointer.
    const float gain = qDragMode ? plainParameter (VelaProcessor::getBandParamID (dragBand), 0.0f) : dragGain;
    eqProcessor.getDisplayDesigner().setBandGain (dragBand, gain);
    graphRepaintRequested = true;
}

//==============================================================================
void VelaEditor::moveDraggedBand (int d)
{
    const int s = dragBand;

    // The band carries all it has, routing and bypass included. A gain drag
    // carries the gain under the pointer; a cut's gain is its output trim,
    // which travels as it is in a Q drag.
    auto& bands = eqProcessor.getBandModel();
    // The whole band is copied, the source is reset and the copy is written to the destination, so
    // the source slot becomes free.
    auto moved = bands.get (s);
    if (! qDragMode)
        moved.gainDb = dragGain;
    bands.reset (s);
    bands.set (d, moved);

    // A strip slot that showed the source band now shows the destination.
    const auto slot = std::find (stripSlotBands.begin(), stripSlotBands.end(), s);
    if (slot != stripSlotBands.end())
        *slot = d;

    vacated[(size_t) s] = true;
    vacated[(size_t) d] = false;
    carryDragVisuals (s, d);
    dragBand = d;
    updateVisualBandReadout();
    setPlainNotifyingHost ("selectedBand", (float) d);
}

//==============================================================================
void VelaEditor::mouseUp (const juce::MouseEvent&)
{
    const bool wasDragging = dragBand >= 0;
    // The move flash plays only when the band ended in a different slot from the one that was
    // pressed.
    if (pressedBand >= 0 && dragBand >= 0 && pressedBand != dragBand)
    {
        moveFlash = 1.0f;
        moveFlashFrom = pressedBand;
        moveFlashTo = dragBand;
        moveFlashTime = juce::Time::getMillisecondCounterHiRes();
    }
    else
    {
        moveFlash = 0.0f;
        moveFlashFrom = moveFlashTo = -1;
    }
    pressedBand = -1;

    if (wasDragging)
        snapResidualGains();

    if (graphBounds.getWidth() > 0.0f)
        repaint (graphBounds.getSmallestIntegerContainer());
    // dragBand is cleared only after the knobs are synced and open gestures are ended.
    syncKnobsToSelectedBand();
    endOpenGestures();
    dragBand = -1;
    vacated.fill (false);
}

void VelaEditor::snapResidualGains()
{
    auto& engine = eqProcessor.getDisplayDesigner();
    for (int b = 0; b < kNumBands; ++b)
    {
        const float gain = engine.getBandGain (b);
        // For example, 0.06 dB snaps to 0; 0.1 dB and exact zero are left as they are.
        if (gain == 0.0f || std::abs (gain) >= kResidualGainDb)
            continue;
        setPlainNotifyingHost (VelaProcessor::getBandParamID (b), 0.0f);
        engine.setBandGain (b, 0.0f);
    }
}

//==============================================================================
void VelaEditor::clearHover()
{
    if (hoveredBand < 0)
        return;
    hoveredBand = -1;
    // Repaints the graph with a 24 px margin around it.
    repaint (graphBounds.expanded (24.0f).getSmallestIntegerContainer());
}

// The editor listens to the ISO button: while the pointer is over it, the
// graph previews the region a press would audition.
void VelaEditor::previewAudition (bool on)
{
    if (auditionPreview == on)
        return;
    auditionPreview = on;
    graphRepaintRequested = true;
}

void VelaEditor::mouseMove (const juce::MouseEvent& e)
{
    previewAudition (e.eventComponent == &isoButton);
    const auto pos = e.getEventRelativeTo (this).position;
    // Events forwarded from child components, or from the floating plate in overlay mode, clear
    // the hover instead of setting it.
    if (e.eventComponent != this || (overlayMode && bandPanel->getBounds().toFloat().contains (pos)))
    {
        clearHover();
        return;
    }
    lastMousePosition = pos;
    hoveredBand = bandAtPoint (pos);
}

void VelaEditor::mouseExit (const juce::MouseEvent& e)
{
    if (e.eventComponent == &isoButton)
        previewAudition (false);
    // While a drag is under way, the hover stays when the pointer leaves.
    if (e.eventComponent == this && dragBand < 0)
        clearHover();
}

void VelaEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto pos = e.getEventRelativeTo (this).position;
    if (e.eventComponent != this || ! graphBounds.contains (pos))
        return;
    const int band = bandAtPoint (pos);
    if (band < 0)
        return;
    // Resetting gain to 0 and type to Bell, and selecting the band, form one undo step.
    const ScopedEdit reset (editHistory(), describeBandEdit ("reset", band));
    setPlainNotifyingHost (VelaProcessor::getBandParamID (band), 0.0f);
    setPlainNotifyingHost (VelaProcessor::getBandTypeParamID (band), (float) Bell);
    setPlainNotifyingHost ("selectedBand", (float) band);
}

//==============================================================================
bool VelaEditor::keyPressed (const juce::KeyPress& key)
{
    // The window's keys are claimed even when they have nothing to do (no
    // undo step, a card in front), so the host does not act on them instead.
    const auto action = windowKeyFor (key);
    if (action == WindowKey::none)
        return false;
    // Behind a card, the save overlay or the tour they would change what the
    // user cannot see; only the overlay's own keys act.
    if (isCoveredByOverlay())
        return true;

    if (action == WindowKey::undo)
        undoEdit();
    else if (action == WindowKey::redo)
        redoEdit();
    else if (action == WindowKey::bandList)
    {
        // Exactly what a LIST click does, which also leaves overlay mode: the
        // list never opens under the floating knob panel.
        setBandListVisible (! bandListVisible);
    }
    return true;
}

bool VelaEditor::keyStateChanged (bool)
{
    // Either case of S counts, so audition works with Caps Lock on.
    return handleIsolateKeyState (juce::KeyPress::isKeyCurrentlyDown ('s') || juce::KeyPress::isKeyCurrentlyDown ('S'),
                                  juce::ModifierKeys::getCurrentModifiersRealtime());
}

bool VelaEditor::handleIsolateKeyState (bool sDown, juce::ModifierKeys mods)
{
    // Releasing S clears the latch so the next press can toggle again.
    if (! sDown)
    {
        isolateKeyLatch = false;
        return false;
    }
    // S with Ctrl, Alt or Cmd belongs to the host (save, shortcuts); holding S
    // toggles audition once.
    if (isolateKeyLatch || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false;
    // Pressed behind a card, the save overlay or the tour, the key is spent:
    // still held when the overlay closes, it does not audition either.
    if (isCoveredByOverlay())
    {
        isolateKeyLatch = true;
        return false;
    }

    // Holding S: the first call toggles and sets the latch, and later calls return false until S
    // is released.
    toggleIsolate();
    isolateKeyLatch = true;
    return true;
}

//==============================================================================
juce::PopupMenu VelaEditor::createHeaderMenu()
{
    juce::PopupMenu help;
    help.addItem (3, "Quick Start");
    help.addItem (5, "Tutorial");

    juce::PopupMenu scale;
    // Scale entries use ids from 1000 + percent. The entry within 1% of the current scale is
    // ticked.
    for (int percent : scaleMenuPercents())
        scale.addItem (1000 + percent, juce::String (percent) + "%", true, std::abs (100.0f * currentGuiScale - (float) percent) < 1.0f);

    const auto& history = editHistory();
    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookAndFeel);
    menu.addItem (6, history.canUndo() ? "Undo " + history.getUndoDescription() : juce::String ("Undo"), history.canUndo());
    menu.addItem (7, history.canRedo() ? "Redo " + history.getRedoDescription() : juce::String ("Redo"), history.canRedo());
    menu.addSeparator();
    menu.addItem (2, "About " + eqProcessor.getName());
    menu.addSubMenu ("Help", help);
    menu.addSubMenu ("UI Scale", scale);
    return menu;
}

void VelaEditor::showHeaderMenu (juce::Point<int> screenPos)
{
    auto menu = createHeaderMenu();
    juce::Component::SafePointer<VelaEditor> safe (this);
    // The menu runs asynchronously; the SafePointer drops the result if the editor is deleted
    // before the user chooses.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ screenPos.x, screenPos.y, 1, 1 }),
                        [safe] (int id)
                        {
                            if (safe != nullptr)
                                safe->handleHeaderMenuResult (id);
                        });
}

void VelaEditor::handleHeaderMenuResult (int id)
{
    // A dismissed menu gives 0 and matches no branch.
    if (id == 2)
        showAboutCard();
    else if (id == 3)
        showQuickStartCard();
    else if (id == 5)
        startTutorial();
    else if (id == 6)
        undoEdit();
    else if (id == 7)
        redoEdit();
    else if (id > 1000)
        applyGuiScale ((float) (id - 1000) / 100.0f, true);
}
