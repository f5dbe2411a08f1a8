#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A transparent, editor-sized child kept in front of every other child while a
// card or the save-preset overlay shows. Presses land here instead of on the
// controls underneath and go to the editor's own mouse-down, which closes or
// cancels the overlay; so a click on RESET under the about card resets nothing.
class OverlayShield : public juce::Component
{
public:
    explicit OverlayShield (juce::Component& editorToForwardTo);

    void mouseDown (const juce::MouseEvent&) override;

private:
    juce::Component& editor;
};
