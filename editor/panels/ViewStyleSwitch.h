#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Chooses between the console strip (on) and the band list (off) in the list
// area. Named "viewStyle" so the look and feel and the help texts find it.
class ViewStyleSwitch : public juce::Button
{
public:
    ViewStyleSwitch();

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    using juce::Button::clicked;
    void clicked() override;

    // Called with true for the strip, false for the list.
    std::function<void (bool)> onStyleChange;
};
