#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class HalcyonEditor;

// Draws the response graph into the area the editor's main paint hands it.
// Every paint first stores the graph's inner rectangle in the editor's
// graphBounds, so picking always uses what was drawn last. Its image caches
// can be marked stale (resize, scale, overlay switch) and released (window
// taken off screen).
class GraphPainter
{
public:
    explicit GraphPainter (HalcyonEditor&);

    void paint (juce::Graphics&, juce::Rectangle<int> area);
    void markStale() noexcept { stale = true; }
    void release();

    HalcyonEditor& editor;
    bool stale = true;
    int paintCount = 0;
};
