#include "editor/graph/GraphView.h"

int GraphView::moveBandSettings (int from, int to)
{
    responseCache.invalidate();
    if (to == from || from < 0 || to < 0 || from >= kNumBands || to >= kNumBands)
        return from;

    const int step = to > from ? 1 : -1;
    int destination = to;
    while (destination >= 0 && destination < kNumBands && ! isBandFree (destination))
        destination += step;
    if (destination < 0 || destination >= kNumBands)
        return from;

    const ScopedEdit edit (eqProcessor.getEditHistory(), describeBandEdit ("move", from));
    // Mid/side routing and bypass belong to the band's sound, so they travel too.
    auto& bands = eqProcessor.getBandModel();
    const auto moved = bands.get (from);
    bands.reset (from);
    bands.set (destination, moved);

    if (auto slot = std::find (stripSlotBands.begin(), stripSlotBands.end(), from); slot != stripSlotBands.end())
        *slot = destination;

    if (graphBounds.getWidth() > 0.0f)
        repaintWindow (graphBounds.toNearestInt());
    return destination;
}
