#include "editor/panels/BandStripView.h"

#include "editor/HalcyonEditor.h"

BandStripView::BandStripView (HalcyonEditor& e) : editor (e) {}

BandStripView::~BandStripView()
{
    stopTimer();
}

void BandStripView::visibilityChanged()
{
    if (isVisible())
        startTimer (33);
    else
        stopTimer();
}

void BandStripView::timerCallback()
{
    refreshNow();
}

void BandStripView::refreshNow()
{
    ++refreshCount;
    repaint();
}

void BandStripView::paint (juce::Graphics& g)
{
    // Only the well the rows sit in; the rows are drawn by the view itself.
    g.setColour (editor.lookAndFeel.graphShadeColour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
}
