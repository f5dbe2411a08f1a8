#include "editor/HalcyonEditor.h"

#include "editor/FilterIcons.h"
#include "editor/RadialFilterMenu.h"

void HalcyonEditor::showFilterTypeMenu (int band)
{
    if (band < 0 || band >= kNumBands)
        return;

    const auto hz = StrataEngine::getBandTable()[(size_t) band].frequency;
    showFilterTypeMenuForBand (*this, filterMenu, processor, &lookAndFeel, band, (int) freqToX (hz),
                               graphBounds, roundedFreqString (hz) + " Hz");
}

void HalcyonEditor::paintFilterIcon (juce::Graphics& g, float cx, float cy, int type, float size,
                                     juce::Colour colour, float thickness)
{
    ::paintFilterIcon (g, cx, cy, type, size, colour, thickness);
}

// Until the graph gestures arrive, a right-click on a band of the graph opens
// its filter-type menu so the menu can be tried in the running program.
void HalcyonEditor::mouseDown (const juce::MouseEvent& e)
{
    if (handleOverlayPress (e.getEventRelativeTo (this).position)) return;
    if (e.eventComponent != this || ! e.mods.isPopupMenu())
        return;

    const int band = bandAtPoint (e.position);
    if (band >= 0)
        showFilterTypeMenu (band);
}
