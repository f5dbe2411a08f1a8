#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class EditHistory;

// Ties a control to a parameter in both directions: the host's changes move
// the control, and the user's changes are written through the edit history,
// so they carry host gestures and can be undone. (JUCE's own attachments
// write around the history.)
class SliderEditLink : private juce::Slider::Listener
{
public:
    SliderEditLink (juce::RangedAudioParameter&, juce::Slider&, EditHistory&);
    ~SliderEditLink() override;

private:
    void sliderValueChanged (juce::Slider*) override;

    juce::RangedAudioParameter& parameter;
    juce::Slider& slider;
    EditHistory& history;
    bool followingHost = false;
    juce::ParameterAttachment hostSide;
};

// A click is one edit, named by `description`.
class ButtonEditLink : private juce::Button::Listener
{
public:
    ButtonEditLink (juce::RangedAudioParameter&, juce::Button&, EditHistory&, juce::String description);
    ~ButtonEditLink() override;

private:
    void buttonClicked (juce::Button*) override;

    juce::RangedAudioParameter& parameter;
    juce::Button& button;
    EditHistory& history;
    juce::String editDescription;
    juce::ParameterAttachment hostSide;
};

// Host calls take normalised values; these convert with the parameter's own
// range first. The write goes through the edit history: inside its open edit
// (with its host gesture), or as a plain host-notified write. An unknown id
// writes nothing and reads the fallback.
void writePlainValue (juce::AudioProcessorValueTreeState&, EditHistory&, const juce::String& id, float plain);
float readPlainValue (const juce::AudioProcessorValueTreeState&, const juce::String& id, float fallback);
