#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class HalcyonEditor;

// The band list: one row per shaped band, shown in the list area instead of the four band knobs when the list style is chosen.
// Refreshes itself every 33 ms while visible.
class BandListView : public juce::Component,
             private juce::Timer
{
public:
    explicit BandListView (HalcyonEditor&);
    ~BandListView() override;

    void paint (juce::Graphics&) override;
    void visibilityChanged() override;

    // Re-reads the bands at once (after a layout change).
    void refreshNow();

    // True while the user drags a value in this view; the editor paces its
    // graph repaints by it.
    bool isValueDragging() const noexcept { return valueDragging; }

    HalcyonEditor& editor;
    bool valueDragging = false;
    int refreshCount = 0;

private:
    void timerCallback() override;
};
