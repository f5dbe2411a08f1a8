#include "editor/HalcyonEditor.h"
#include "editor/graph/GraphPainter.h"

// Main paint: window background, header and the graph area. The header
// artwork and the knob panel plates are drawn by the knob panel's painter.
void HalcyonEditor::paint (juce::Graphics& g)
{
    g.fillAll (lookAndFeel.windowColour);

    const auto b = getLocalBounds();
    const int headerH = juce::jmin (b.getHeight(), 53);
    const int rest = b.getHeight() - headerH;
    const int contentW = juce::jmax (0, b.getWidth() - 96);
    const int graphH = juce::jmin (overlayMode ? b.getHeight() - 97 : 445, rest);

    g.setColour (lookAndFeel.textColour);
    g.setFont (StrataLookAndFeel::fontFor (StrataLookAndFeel::getUiSemiBoldTypeface(), 15.0f));
    g.drawText ("VELA EQ Iris", b.getX() + 62, b.getY(), 300, headerH, juce::Justification::centredLeft);

    if (graphPainter != nullptr && graphH > 0)
        graphPainter->paint (g, { b.getX() + 48, b.getY() + headerH, contentW, graphH });

    backgroundsStale = false;
}

// The cards and the save overlay, over every child, in stacking order.
void HalcyonEditor::paintOverChildren (juce::Graphics& g)
{
    if (aboutVisible)
        paintAboutCard (g);
    if (quickStartVisible)
        paintHelpOverlay (g);
    if (saveOverlayVisible)
        paintSaveOverlay (g);
}
