#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The floating plate behind the four band knobs in overlay mode: a dark,
// nearly opaque rounded plate with a faint rim, so the knobs stay readable
// over the graph. The frame positions it and shows it only in overlay mode;
// the knobs (on the control panel, a sibling in front of it) lie on it, and it
// swallows the presses around them.
class VelaBandPanel : public juce::Component
{
public:
    VelaBandPanel();
    void paint (juce::Graphics&) override;
};
