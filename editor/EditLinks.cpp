/*
 * Links a slider or button to a parameter in both directions. A host change reaches the control
 * through each ParameterAttachment callback, and a user change goes back through EditHistory. For
 * sliders, the followingHost flag keeps the host's own change from being written again as an edit.
 */
#include "editor/EditLinks.h"

#include "core/EditHistory.h"

SliderEditLink::SliderEditLink (juce::RangedAudioParameter& p, juce::Slider& s, EditHistory& h)
    : parameter (p), slider (s), history (h),
      hostSide (p, [this] (float plain)
                {
                    // Notifying, so the control's own reactions (the SELECT
                    // knob's readout) follow the host as well.
                    const juce::ScopedValueSetter<bool> following (followingHost, true);
                    // While followingHost is true, sliderValueChanged sees the notification and
                    // skips the history write. Without the flag, every host automation step would
                    // become an undoable edit.
                    slider.setValue (plain, juce::sendNotificationSync);
                })
{
    // The default is stored normalised, so it is converted to the slider's plain range before it
    // serves as the double-click value.
    slider.setDoubleClickReturnValue (true, p.convertFrom0to1 (p.getDefaultValue()));
    slider.addListener (this);
    // Moves the control to the parameter's current value at construction instead of waiting for
    // the first host change.
    hostSide.sendInitialUpdate();
}

SliderEditLink::~SliderEditLink()
{
    slider.removeListener (this);
}

void SliderEditLink::sliderValueChanged (juce::Slider*)
{
    if (! followingHost)
        history.setPlainValue (parameter, (float) slider.getValue());
}

//==============================================================================
ButtonEditLink::ButtonEditLink (juce::RangedAudioParameter& p, juce::Button& b, EditHistory& h, juce::String description)
    : parameter (p), button (b), history (h), editDescription (std::move (description)),
      hostSide (p, [this] (float plain) { button.setToggleState (plain >= 0.5f, juce::dontSendNotification); })
{
    button.addListener (this);
    hostSide.sendInitialUpdate();
}

ButtonEditLink::~ButtonEditLink()
{
    button.removeListener (this);
}

void ButtonEditLink::buttonClicked (juce::Button*)
{
    // The scoped edit makes the click one named, undoable step.
    const ScopedEdit edit (history, editDescription);
    // The toggle state has already flipped when the click reaches the listener, so it gives the
    // new value to write.
    history.setValue (parameter, button.getToggleState() ? 1.0f : 0.0f);
}

void writePlainValue (juce::AudioProcessorValueTreeState& parameters, EditHistory& history, const juce::String& id, float plain)
{
    if (auto* p = parameters.getParameter (id))
        history.setPlainValue (*p, plain);
}

float readPlainValue (const juce::AudioProcessorValueTreeState& parameters, const juce::String& id, float fallback)
{
    auto* p = parameters.getParameter (id);
    return p != nullptr ? p->convertFrom0to1 (p->getValue()) : fallback;
}
