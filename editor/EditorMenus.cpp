#include "editor/HalcyonEditor.h"

#include "editor/FilterIcons.h"
#include "editor/RadialFilterMenu.h"

void HalcyonEditor::showFilterTypeMenu (int band)
{
    if (band < 0 || band >= kNumBands)
        return;

    const auto hz = StrataEngine::getBandTable()[(size_t) band].frequency;
    showFilterTypeMenuForBand (*this, filterMenu, eqProcessor, &lookAndFeel, band, (int) freqToX (hz),
                               graphBounds, roundedFreqString (hz) + " Hz");
}

void HalcyonEditor::paintFilterIcon (juce::Graphics& g, float cx, float cy, int type, float size,
                                     juce::Colour colour, float thickness)
{
    ::paintFilterIcon (g, cx, cy, type, size, colour, thickness);
}
