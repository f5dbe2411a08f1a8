#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class VelaLookAndFeel;

// The A/B control below the MIX knob: a left click asks for the other slot, a
// right click asks to copy the live settings into it. The thumb slides to the
// slot shown; the slots themselves live in the processor.
class AbSwitch : public juce::Component,
                 public juce::SettableTooltipClient,
                 public juce::Timer
{
public:
    AbSwitch();
    ~AbSwitch() override;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void timerCallback() override;

    // Shows the given slot, sliding the thumb there in 16 ms steps.
    void setActiveSlot (int slot);

    VelaLookAndFeel* lookAndFeel = nullptr;
    int activeSlot = 0;
    float thumbPosition = 0.0f; // 0 = A, 1 = B

    std::function<void (int)> onSwitch;
    std::function<void()> onCopy;
};
