/*
 * Turns a pointer drag on a band marker into edits. startGraphDrag opens one undoable edit and
 * picks a Q drag for cut, notch and all-pass types, or a gain drag otherwise. mouseDrag sends each
 * move through dragQ or dragGainAt, and mouseUp closes the edit. During a drag,
 * findDragDestinationBand can hand the settings to a free band nearer the pointer through
 * moveDraggedBand, which updates dragBand, the vacated flags and the marker visuals. A gain drag
 * reads responseCache so the summed curve follows the pointer, and it uses two generation counters
 * to skip caches computed before the latest move or step.
 */
#include "editor/graph/GraphView.h"

#include "editor/graph/GraphPainter.h"

#include <cmath>

namespace
{
// Q given to a band that convertDroppedInBand turns into a cut or shelf, and the value passed to
// plain when a moved band's Q is read.
constexpr float kConvertedQ = 0.707f;
// Gains nearer zero than this, but not exactly zero, are set to 0 dB when a drag ends.
constexpr float kResidualGainDb = 0.1f;

double bandFrequency (int band)
{
    return VelaEngine::getBandTable()[(size_t) band].frequency;
}

bool isQDragType (int type)
{
    return type == HighCut || type == LowCut || type == Notch || type == AllPass;
}
}

//==============================================================================
int GraphView::findDragDestinationBand (float x) const
{
    // Candidates are the dragged band plus every free band, in index order; the walks below treat
    // that order as left to right on screen.
    std::vector<int> candidates;
    for (int b = 0; b < kNumBands; ++b)
        if (b == dragBand || isBandFree (b))
            candidates.push_back (b);

    const auto self = std::find (candidates.begin(), candidates.end(), dragBand);
    // With no free band to move to, or with a NaN or infinite x, the band stays where it is.
    if (candidates.size() < 2 || ! std::isfinite (x) || self == candidates.end())
        return dragBand;

    const auto k = (size_t) (self - candidates.begin());
    auto xOf = [this, &candidates] (size_t j) { return freqToX (bandFrequency (candidates[j])); };
    // Hysteresis puts the switch point up to 2 px past the midpoint between neighbours, and never
    // beyond 0.49 of their gap. Example: neighbours at 100 and 110 px give stickiness 2, so moving
    // right from 100 needs x above 107, and moving back from 110 needs x below 103.
    auto stickiness = [] (float l, float r) { return juce::jlimit (0.0f, 2.0f, 0.49f * (r - l)); };

    if (x < xOf (k))
    {
        // Moving left, each midpoint the pointer has passed (less stickiness) takes it one
        // candidate further; the walk stops at the first midpoint not yet passed.
        for (size_t j = k; j >= 1; --j)
        {
            const float l = xOf (j - 1), r = xOf (j);
            if (x >= (l + r) * 0.5f - stickiness (l, r))
                return candidates[j];
        }
        return candidates.front();
    }

    // Moving right, result advances while x lies beyond the widened midpoint to the next
    // candidate.
    size_t result = k;
    for (size_t j = k + 1; j < candidates.size(); ++j)
    {
        const float l = xOf (result), r = xOf (j);
        if (x <= (l + r) * 0.5f + stickiness (l, r))
            break;
        result = j;
    }
    return candidates[result];
}

void GraphView::carryDragVisuals (int from, int to)
{
    if (from < 0 || to < 0 || from >= kNumBands || to >= kNumBands || from == to)
        return;
    auto& radius = painter->markerRadius;
    // The eased radius and the highlight move with the settings, so the marker does not shrink and
    // regrow. The source drops to the unshaped radius, and the destination keeps the brighter of
    // the two highlights.
    radius[(size_t) to] = radius[(size_t) from];
    radius[(size_t) from] = GraphPainter::kUnshapedRadius;
    bandHighlight[(size_t) to] = juce::jmax (bandHighlight[(size_t) from], bandHighlight[(size_t) to]);
    bandHighlight[(size_t) from] = 0.0f;
}

void GraphView::startGraphDrag (int band, float py)
{
    auto& engine = eqProcessor.getDisplayDesigner();

    dragBand = band;
    vacated.fill (false);
    if (host.shownBandChanged != nullptr)
        host.shownBandChanged();
    dragStartY = py;
    // Any edit still open is closed first, so this drag becomes its own undo step, which mouseUp
    // closes.
    endOpenEdit();
    // pressedBand keeps the band the drag started on; mouseUp compares it with dragBand to decide
    // on the move flash.
    pressedBand = band;
    hoveredBand = -1;
    qDragMode = isQDragType (engine.getBandType (band));
    editHistory().beginEdit (describeBandEdit (qDragMode ? "Q" : "gain", band));
    dragEditOpen = true;
    if (qDragMode)
    {
        // A Q drag has no start gain; mouseDrag shows the band's gain from its parameter.
        dragStartGain = dragGain = 0.0f;
        dragStartQ = (float) engine.getBandQ (band);
    }
    else
    {
        dragStartGain = dragGain = engine.getBandGain (band);
        dragStartQ = 0.0f;
        // Resets the peak-to-gain ratio and the step generation so gainAtPointer measures them
        // afresh for this band.
        gainRatio = 1.0f;
        generationAtStep = 0;
        dragAnchorY = py;
        // The anchor is the curve's height at the band's column rather than the press point, so
        // gain is measured from where the curve is drawn; with no curve the press y is used.
        if (! curveY.empty() && curveStep > 0.0f)
        {
            const int column = juce::jlimit (0, (int) curveY.size() - 1,
                                             juce::roundToInt ((freqToX (bandFrequency (band)) - curveFirstX) / curveStep));
            dragAnchorY = curveY[(size_t) column];
        }
    }
    setPlain ("selectedBand", (float) band);
}

//==============================================================================
void GraphView::convertDroppedInBand (float y)
{
    const int i = dragBand;
    const auto hz = bandFrequency (i);
    // A band at or below 60 Hz becomes a low cut and one at or above 16 kHz a high shelf; anything
    // between stays a bell and is not converted.
    const int type = hz <= 60.0 ? LowCut : hz >= 16000.0 ? HighShelf : Bell;
    auto& engine = eqProcessor.getDisplayDesigner();
    // Only a bell that was flat (under 0.05 dB) when the drag began is converted, so pulling down
    // an edge band that already has a shape keeps lowering its gain.
    if (type == Bell || engine.getBandType (i) != Bell || std::abs (dragStartGain) >= 0.05f)
        return;

    auto& bands = eqProcessor.getBandModel();
    bands.setType (i, type);
    bands.setQ (i, kConvertedQ);
    // A new low cut switches this drag to Q mode, rebased at the current y with the converted Q,
    // so the next dragQ starts without a jump; a high shelf stays in gain mode.
    if (type == LowCut)
    {
        bands.setGain (i, 0.0f);
        qDragMode = true;
        dragStartQ = kConvertedQ;
        dragStartY = y;
    }
    if (host.shownBandChanged != nullptr)
        host.shownBandChanged();
}

void GraphView::dragQ (juce::Point<float> pos)
{
    const int i = dragBand;
    const float gh = graphBounds.getHeight();
    const float dy = pos.y - dragStartY;
    // Q scales exponentially with vertical travel, 8 octaves of Q per graph height. With a height
    // of 400, a 50 px move down doubles Q; the result stays within 0.5 to 20.
    const float q = juce::jlimit (0.5f, 20.0f, std::pow (2.0f, gh > 0.0f ? 8.0f * dy / gh : 0.0f) * dragStartQ);
    eqProcessor.getBandModel().setQ (i, q);
    if (graphBounds.getWidth() > 0.0f)
        graphRepaintRequested = true;

    const int dest = findDragDestinationBand (pos.x);
    if (dest >= 0 && dest != dragBand)
    {
        // The Q read here becomes the new start, together with the current y, so the moved band
        // continues from its present Q.
        const float movedQ = plain (VelaProcessor::getBandQParamID (i), kConvertedQ);
        moveDraggedBand (dest);
        dragStartQ = movedQ;
        dragStartY = pos.y;
    }
}

float GraphView::gainAtPointer (float y)
{
    const int i = dragBand;
    const auto& cache = responseCache;
    const float v = yToGain (y);

    // The curve is followed only when the cache is consistent and its version is at least
    // generationAtMove, that is, computed after the last band move. Otherwise gain changes
    // linearly from the anchor, 24 dB per graph height.
    const bool followCurve = cache.valid && cache.pointStep > 0.0f && cache.version >= generationAtMove && cache.numPoints > 0
                          && (int) cache.totalDb.size() == cache.numPoints;
    if (! followCurve)
    {
        const float gh = graphBounds.getHeight();
        return juce::jlimit (-12.0f, 12.0f, (gh > 0.0f ? (dragAnchorY - y) * 24.0f / gh : 0.0f) + dragStartGain);
    }

    // Remove the other bands' share at the band's position, so the summed
    // curve passes through the pointer.
    const int c = juce::jlimit (0, cache.numPoints - 1,
                                juce::roundToInt ((freqToX (bandFrequency (i)) - graphBounds.getX()) / cache.pointStep));
    const auto& own = cache.bandDb[(size_t) i];
    const float ownDb = cache.hasCurve[(size_t) i] && c < (int) own.size() ? own[(size_t) c] : 0.0f;
    const float target = v - ((float) cache.totalDb[(size_t) c] - ownDb);

    // Shapes whose peak is not the gain value (steep slopes, matched bells)
    // are corrected by their measured peak-to-gain ratio.
    const float current = eqProcessor.getDisplayDesigner().getBandGain (i);
    // The ratio is remeasured only from a cache no older than the last step, and only when both
    // values are large enough to divide; a ratio outside 0.2 to 5 keeps the previous one. Example:
    // a set gain of 6 dB drawing a 9 dB peak gives 1.5, so a target of 12 dB asks for 8 dB.
    if (generationAtStep <= cache.version && std::abs (current) > 0.3f && std::abs (ownDb) > 0.15f)
    {
        const float r = ownDb / current;
        if (r > 0.2f && r < 5.0f)
            gainRatio = r;
    }
    return juce::jlimit (-12.0f, 12.0f, target / gainRatio);
}

void GraphView::dragGainAt (juce::Point<float> pos)
{
    dragGain = gainAtPointer (pos.y);

    const int dest = findDragDestinationBand (pos.x);
    if (dest >= 0 && dest != dragBand)
    {
        // After a move the drag is rebased at the pointer. generationAtMove is set past the
        // current cache version, so gainAtPointer ignores the curve until a cache computed after
        // the move arrives.
        moveDraggedBand (dest);
        dragStartY = dragAnchorY = pos.y;
        generationAtMove = responseCache.version + 1;
        dragStartGain = dragGain;
    }
    else
    {
        eqProcessor.getBandModel().setGain (dragBand, dragGain);
    }
    // The cache showing this step's gain is still to come, so the ratio is not measured against an
    // older curve.
    generationAtStep = responseCache.version + 1;
}

void GraphView::mouseDrag (const juce::MouseEvent& e)
{
    if (dragBand < 0 || dragBand >= kNumBands)
        return;
    const auto pos = inWindow (e);
    if (! std::isfinite (pos.x) || ! std::isfinite (pos.y))
        return;

    // A gain drag pulled more than 6 px below its start may turn an edge band into a cut or shelf.
    // This runs before the mode check, so a new low cut is already dragged by Q in this same
    // event.
    if (! qDragMode && pos.y - dragStartY > 6.0f)
        convertDroppedInBand (pos.y);

    if (qDragMode)
        dragQ (pos);
    else
        dragGainAt (pos);

    // A gain step has shown its gain already; a Q drag shows the band's
    // gain as its parameter holds it (a cut's output trim).
    if (qDragMode)
        eqProcessor.getDisplayDesigner().setBandGain (dragBand, plain (VelaProcessor::getBandParamID (dragBand), 0.0f));
    graphRepaintRequested = true;
}

//==============================================================================
void GraphView::moveDraggedBand (int d)
{
    const int s = dragBand;

    // A gain drag carries the gain under the pointer; a cut's gain is its
    // output trim, which travels as it is in a Q drag.
    carryBand (s, d, qDragMode ? std::nullopt : std::optional<float> (dragGain));

    // vacated marks bands this drag has left; the destination is cleared in case the drag passed
    // over it earlier. mouseUp clears all the flags.
    vacated[(size_t) s] = true;
    vacated[(size_t) d] = false;
    carryDragVisuals (s, d);
    dragBand = d;
    if (host.shownBandChanged != nullptr)
        host.shownBandChanged();
    setPlain ("selectedBand", (float) d);
}

//==============================================================================
void GraphView::mouseUp (const juce::MouseEvent&)
{
    const bool wasDragging = dragBand >= 0;
    // Releasing on a different band than the one pressed flashes the move between the two;
    // otherwise any flash is cancelled.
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

    // Residual gains are snapped only after a drag, and before the open edit is closed.
    if (wasDragging)
        snapResidualGains();

    if (graphBounds.getWidth() > 0.0f)
        repaintWindow (graphBounds.getSmallestIntegerContainer());
    if (host.dragEnded != nullptr)
        host.dragEnded();
    // After the host hears the drag ended, the edit closes and dragBand and vacated are reset for
    // the next press.
    endOpenEdit();
    dragBand = -1;
    vacated.fill (false);
}

void GraphView::snapResidualGains()
{
    auto& engine = eqProcessor.getDisplayDesigner();
    for (int b = 0; b < kNumBands; ++b)
    {
        const float gain = engine.getBandGain (b);
        // Zero gains and gains of 0.1 dB or more are left alone. Every band is checked, not only
        // the dragged one, and both the parameter and the display designer are updated.
        if (gain == 0.0f || std::abs (gain) >= kResidualGainDb)
            continue;
        setPlain (VelaProcessor::getBandParamID (b), 0.0f);
        engine.setBandGain (b, 0.0f);
    }
}

