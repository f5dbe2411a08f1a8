#include "editor/graph/GraphPainter.h"

#include "editor/HalcyonEditor.h"

GraphPainter::GraphPainter (HalcyonEditor& e) : editor (e) {}

void GraphPainter::release()
{
    stale = true;
}

void GraphPainter::paint (juce::Graphics& g, juce::Rectangle<int> area)
{
    editor.graphBounds = area.toFloat().withTrimmedLeft (15.0f).withTrimmedRight (15.0f)
                                       .withTrimmedTop (9.0f).withTrimmedBottom (9.0f);
    ++paintCount;
    stale = false;

    auto& laf = editor.lookAndFeel;
    g.setColour (laf.graphColour);
    g.fillRoundedRectangle (area.toFloat(), 6.0f);

    const auto gb = editor.graphBounds;
    if (gb.getWidth() <= 0.0f || gb.getHeight() <= 0.0f)
        return;

    // Decade lines and the 0 dB line: the frame of the graph the curves are
    // drawn into.
    g.setColour (laf.gridColour.withAlpha (0.35f));
    for (double hz : { 100.0, 1000.0, 10000.0 })
    {
        const auto x = editor.freqToX (hz);
        g.drawVerticalLine (juce::roundToInt (x), gb.getY(), gb.getBottom());
    }
    g.setColour (laf.gridColour.withAlpha (0.6f));
    g.drawHorizontalLine (juce::roundToInt (editor.gainToY (0.0f)), gb.getX(), gb.getRight());
}
