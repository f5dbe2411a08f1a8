/*
 * Opens the filter-type menu for one band, placed at the band's frequency on the graph and
 * captioned with that frequency rounded in hertz; an out-of-range band does nothing.
 */
#include "editor/VelaEditor.h"

#include "editor/graph/GraphView.h"
#include "editor/RadialFilterMenu.h"

void VelaEditor::showFilterTypeMenu (int band)
{
    if (band < 0 || band >= kNumBands)
        return;

    const auto hz = VelaEngine::getBandTable()[(size_t) band].frequency;
    showFilterTypeMenuForBand (*this, filterMenu, eqProcessor, &lookAndFeel, band, (int) graphView->freqToX (hz),
                               graphView->graphBounds, GraphView::roundedFreqString (hz) + " Hz");
}
