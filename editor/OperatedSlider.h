#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class EditHistory;

// A knob that knows whether the user is operating it right now (a mouse
// button down on it, or inside one of its wheel events), as opposed to host
// automation moving it. Given a history, each turn is one edit of it: from
// press to release, or one burst of wheel steps, which ends once the wheel
// has rested for kWheelBurstMs.
class OperatedSlider : public juce::Slider,
                       private juce::Timer
{
public:
    static constexpr int kWheelBurstMs = 400;

    OperatedSlider() : juce::Slider (RotaryHorizontalVerticalDrag, NoTextBox) {}
    ~OperatedSlider() override;

    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    // A right-click belongs to whatever holds the knob (a band menu, say): it
    // never turns the knob.
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool isBeingOperated() const { return inWheelEvent || isMouseButtonDown (true); }

    // `describe` names the edit when a turn begins ("gain of band 60 (E5)").
    void recordEditsIn (EditHistory&, std::function<juce::String()> describe);
    // Ends a wheel burst at once rather than after its rest.
    void finishWheelBurst();

private:
    void startedDragging() override;
    void stoppedDragging() override;
    void timerCallback() override;

    bool inWheelEvent = false;
    bool rightClickHeld = false;
    bool holdsEdit = false; // a turn's edit is open (or a burst's lingers)
    EditHistory* history = nullptr;
    std::function<juce::String()> describeEdit;
};
