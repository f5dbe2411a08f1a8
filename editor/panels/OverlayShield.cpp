#include "editor/panels/OverlayShield.h"

OverlayShield::OverlayShield (juce::Component& editorToForwardTo) : editor (editorToForwardTo)
{
    setOpaque (false);
    setInterceptsMouseClicks (true, false);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

void OverlayShield::mouseDown (const juce::MouseEvent& e)
{
    editor.mouseDown (e.getEventRelativeTo (&editor));
}

// Covers the whole editor even when the host resizes it while a card shows.
void OverlayShield::parentSizeChanged()
{
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());
}
