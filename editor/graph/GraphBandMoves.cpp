/*
 * Moves a band's settings to another band slot as a single undoable edit, and returns the slot it
 * landed in. moveBandSettings searches from the requested slot onward, in the direction of the
 * move, for the first free slot. carryBand then copies the band there, clears the old slot and
 * repoints any strip slot that showed it.
 */
#include "editor/graph/GraphView.h"

#include <algorithm>

int GraphView::moveBandSettings (int from, int to)
{
    responseCache.invalidate();
    if (to == from || from < 0 || to < 0 || from >= kNumBands || to >= kNumBands)
        return from;

    const int step = to > from ? 1 : -1;
    int destination = to;
    // Example: moving band 2 to 5 when 5 is taken and 6 is free lands on 6; with no free slot
    // before the end, the band stays at 2.
    while (destination >= 0 && destination < kNumBands && ! isBandFree (destination))
        destination += step;
    if (destination < 0 || destination >= kNumBands)
        return from;

    const ScopedEdit edit (eqProcessor.getEditHistory(), describeBandEdit ("move", from));
    carryBand (from, destination, std::nullopt);

    if (graphBounds.getWidth() > 0.0f)
        repaintWindow (graphBounds.toNearestInt());
    return destination;
}

void GraphView::carryBand (int from, int to, std::optional<float> gainDb)
{
    // Mid/side routing and bypass belong to the band's sound, so they travel too.
    auto& bands = eqProcessor.getBandModel();
    // The copy is taken before reset clears the source slot.
    auto moved = bands.get (from);
    if (gainDb.has_value())
        moved.gainDb = *gainDb;
    bands.reset (from);
    bands.set (to, moved);

    if (auto slot = std::find (stripSlotBands.begin(), stripSlotBands.end(), from); slot != stripSlotBands.end())
        *slot = to;
}
