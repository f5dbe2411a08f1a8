#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class VelaLookAndFeel;

// Chooses how the band views show the shaped bands: as the console strip or
// as the band list. Its icon offers the other view. Named "viewStyle" so the
// look and feel and the help texts find it.
class ViewStyleSwitch : public juce::Button
{
public:
    ViewStyleSwitch();

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    using juce::Button::clicked;
    void clicked() override;

    // Sets the chosen view without telling anyone, with the matching tooltip.
    void setShowsStrip (bool strip);

    VelaLookAndFeel* lookAndFeel = nullptr;
    bool showsStrip = true;
    std::function<void (bool)> onToggle;
};
