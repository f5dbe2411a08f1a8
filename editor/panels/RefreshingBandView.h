#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class HalcyonEditor;

// Common ground of the two band views (console strip and band list): both sit
// in the list area, re-read the bands every 33 ms while visible and tell the
// editor when the user drags a value so it can pace its graph repaints.
class RefreshingBandView : public juce::Component,
                           private juce::Timer
{
public:
    explicit RefreshingBandView (HalcyonEditor&);
    ~RefreshingBandView() override;

    void paint (juce::Graphics&) override;
    void visibilityChanged() override;

    // Re-reads the bands at once (after a layout change).
    void refreshNow();

    bool isValueDragging() const noexcept { return valueDragging; }

    HalcyonEditor& editor;
    bool valueDragging = false;
    int refreshCount = 0;

private:
    void timerCallback() override;
};
