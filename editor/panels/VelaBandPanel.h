#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The floating plate behind the four band knobs in overlay mode. The frame
// only positions it and shows it in overlay mode; its plate artwork belongs to
// the knob panel.
class VelaBandPanel : public juce::Component
{
public:
    VelaBandPanel();
    void paint (juce::Graphics&) override;
};
