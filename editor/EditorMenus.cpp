#include "editor/VelaEditor.h"

#include "editor/FilterIcons.h"
#include "editor/RadialFilterMenu.h"

void VelaEditor::showFilterTypeMenu (int band)
{
    if (band < 0 || band >= kNumBands)
        return;

    const auto hz = VelaEngine::getBandTable()[(size_t) band].frequency;
    showFilterTypeMenuForBand (*this, filterMenu, eqProcessor, &lookAndFeel, band, (int) freqToX (hz),
                               graphBounds, roundedFreqString (hz) + " Hz");
}

void VelaEditor::paintFilterIcon (juce::Graphics& g, float cx, float cy, int type, float size,
                                     juce::Colour colour, float thickness)
{
    ::paintFilterIcon (g, cx, cy, type, size, colour, thickness);
}
