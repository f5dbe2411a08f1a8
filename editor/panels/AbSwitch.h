#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The A/B slot switch below the MIX knob. The frame starts its thumb
// animation when the processor's current slot differs from the one shown;
// switching the slots themselves belongs to the A/B logic.
class AbSwitch : public juce::Component,
                 public juce::SettableTooltipClient,
                 public juce::Timer
{
public:
    AbSwitch();
    ~AbSwitch() override;

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    // Moves the thumb toward targetSlot at 16 ms steps.
    void animateTo (int targetSlot);

    std::function<void (int)> onChange;

    int shownSlot = 0;     // slot the thumb rests on
    int targetSlot = 0;
    float thumbPosition = 0.0f; // 0 = A, 1 = B
};
