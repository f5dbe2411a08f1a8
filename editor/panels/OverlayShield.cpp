/*
 * Takes every press on itself and hands it, converted to the editor's coordinates, to the editor's
 * mouse-down; no children get clicks.
 */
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
