#include "editor/OperatedSlider.h"

#include "core/EditHistory.h"

#include <utility>

// A knob removed in the middle of a turn must not leave its edit open: every
// later edit would join it.
OperatedSlider::~OperatedSlider()
{
    if (isTimerRunning())
        finishWheelBurst();
    else if (holdsEdit)
        history->endEdit();
}

void OperatedSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const juce::ScopedValueSetter<bool> operating (inWheelEvent, true);
    juce::Slider::mouseWheelMove (e, wheel);
}

void OperatedSlider::mouseDown (const juce::MouseEvent& e)
{
    rightClickHeld = e.mods.isPopupMenu();
    if (! rightClickHeld)
        juce::Slider::mouseDown (e);
}

void OperatedSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! rightClickHeld)
        juce::Slider::mouseDrag (e);
}

void OperatedSlider::mouseUp (const juce::MouseEvent& e)
{
    if (! std::exchange (rightClickHeld, false))
        juce::Slider::mouseUp (e);
}

void OperatedSlider::recordEditsIn (EditHistory& h, std::function<juce::String()> describe)
{
    history = &h;
    describeEdit = std::move (describe);
}

// Each wheel step arrives as a drag of its own; the burst stays one edit.
void OperatedSlider::startedDragging()
{
    stopTimer();
    if (history == nullptr)
        return;
    history->beginEdit (describeEdit != nullptr ? describeEdit() : juce::String(), this);
    holdsEdit = true;
}

void OperatedSlider::stoppedDragging()
{
    if (! holdsEdit)
        return;
    if (inWheelEvent)
    {
        history->lingerEdit (this);
        startTimer (kWheelBurstMs);
    }
    else
    {
        history->endEdit();
        holdsEdit = false;
    }
}

void OperatedSlider::timerCallback()
{
    finishWheelBurst();
}

void OperatedSlider::finishWheelBurst()
{
    stopTimer();
    if (holdsEdit)
        history->endLingeringEdit (this);
    holdsEdit = false;
}
