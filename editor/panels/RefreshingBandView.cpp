#include "editor/panels/RefreshingBandView.h"

#include "editor/HalcyonEditor.h"

RefreshingBandView::RefreshingBandView (HalcyonEditor& e) : editor (e) {}

RefreshingBandView::~RefreshingBandView()
{
    stopTimer();
}

void RefreshingBandView::visibilityChanged()
{
    if (isVisible())
        startTimer (33);
    else
        stopTimer();
}

void RefreshingBandView::timerCallback()
{
    refreshNow();
}

void RefreshingBandView::refreshNow()
{
    ++refreshCount;
    repaint();
}

void RefreshingBandView::paint (juce::Graphics& g)
{
    // Only the well the rows or columns sit in; their contents come with the views.
    g.setColour (editor.lookAndFeel.graphShadeColour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
}
