#include "editor/panels/BandListView.h"

#include "editor/HalcyonEditor.h"

BandListView::BandListView (HalcyonEditor& e) : editor (e) {}

BandListView::~BandListView()
{
    stopTimer();
}

void BandListView::visibilityChanged()
{
    if (isVisible())
        startTimer (33);
    else
        stopTimer();
}

void BandListView::timerCallback()
{
    refreshNow();
}

void BandListView::refreshNow()
{
    ++refreshCount;
    repaint();
}

void BandListView::paint (juce::Graphics& g)
{
    // Only the well the rows sit in; the rows are drawn by the view itself.
    g.setColour (editor.lookAndFeel.graphShadeColour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
}
