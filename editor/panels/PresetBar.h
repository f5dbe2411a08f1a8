#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PresetManager;

// The preset bar in the header: the current preset's name, later the preset
// menu, the stepping arrows and the save overlay. Polls the library every
// 500 ms so a preset loaded elsewhere (A/B switch, host state) shows up.
class PresetBar : public juce::Component,
                  private juce::Timer
{
public:
    explicit PresetBar (PresetManager&);
    ~PresetBar() override;

    void paint (juce::Graphics&) override;

    // The save-preset text editor and its buttons; hidden until a save starts.
    juce::TextEditor saveNameEditor;
    juce::TextButton saveButton { "SAVE" }, cancelButton { "CANCEL" };

    PresetManager& presets;
    juce::String shownName;

private:
    void timerCallback() override;
};
