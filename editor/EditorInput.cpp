#include "editor/VelaEditor.h"
#include "editor/graph/GraphView.h"
#include "editor/panels/OverlayLayer.h"
#include "editor/panels/TutorialOverlay.h"

#include <cmath>

namespace
{
// The keys the window itself answers. S is claimed here, but audition follows
// the key going down (keyStateChanged), so that holding it toggles once.
enum class WindowKey { none, undo, redo, bandList, audition };

WindowKey windowKeyFor (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (mods.isCommandDown() && ! mods.isAltDown())
    {
        const auto letter = juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) key.getKeyCode());
        if (letter == 'z')
            return mods.isShiftDown() ? WindowKey::redo : WindowKey::undo;
        if (letter == 'y' && ! mods.isShiftDown())
            return WindowKey::redo;
    }

    if (key.getKeyCode() == juce::KeyPress::tabKey)
        return mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() ? WindowKey::none : WindowKey::bandList;

    const auto c = key.getTextCharacter();
    return (c == 's' || c == 'S') && ! mods.isAnyModifierKeyDown() ? WindowKey::audition : WindowKey::none;
}
}

//==============================================================================
bool VelaEditor::isCoveredByOverlay() const
{
    return overlays->isShowingAnything() || tutorial->isVisible();
}

//==============================================================================
bool VelaEditor::isInHeaderZone (juce::Point<float> p, bool titleOnly) const
{
    const auto b = getLocalBounds().toFloat();
    const float left = b.getX() + 48.0f;
    const float width = titleOnly ? 60.0f : juce::jmax (0.0f, b.getWidth() - 96.0f);
    return p.x >= left && p.x < left + width && p.y >= b.getY() && p.y < b.getY() + juce::jmin (b.getHeight(), 53.0f);
}

void VelaEditor::mouseDown (const juce::MouseEvent& e)
{
    const auto pos = e.getEventRelativeTo (this).position;

    if (e.eventComponent == &isoButton)
    {
        graphView->toggleIsolate();
        return;
    }

    if ((e.mods.isPopupMenu() && isInHeaderZone (pos, false)) || (e.mods.isLeftButtonDown() && isInHeaderZone (pos, true)))
        showHeaderMenu (e.getScreenPosition());
}

// The editor listens to the ISO button: while the pointer is over it, the
// graph previews the region a press would audition. Anywhere else on the
// window the pointer is over no band.
void VelaEditor::mouseMove (const juce::MouseEvent& e)
{
    graphView->previewAudition (e.eventComponent == &isoButton);
    graphView->clearHover();
}

void VelaEditor::mouseExit (const juce::MouseEvent& e)
{
    if (e.eventComponent == &isoButton)
        graphView->previewAudition (false);
}

//==============================================================================
bool VelaEditor::keyPressed (const juce::KeyPress& key)
{
    // The window's keys are claimed even when they have nothing to do (no
    // undo step, a card in front), so the host does not act on them instead.
    const auto action = windowKeyFor (key);
    if (action == WindowKey::none)
        return false;
    // Behind a card, the save overlay or the tour they would change what the
    // user cannot see; only the overlay's own keys act.
    if (isCoveredByOverlay())
        return true;

    if (action == WindowKey::undo)
        undoEdit();
    else if (action == WindowKey::redo)
        redoEdit();
    else if (action == WindowKey::bandList)
    {
        // Exactly what a LIST click does, which also leaves overlay mode: the
        // list never opens under the floating knob panel.
        setBandListVisible (! bandListVisible);
    }
    return true;
}

bool VelaEditor::keyStateChanged (bool)
{
    return handleIsolateKeyState (juce::KeyPress::isKeyCurrentlyDown ('s') || juce::KeyPress::isKeyCurrentlyDown ('S'),
                                  juce::ModifierKeys::getCurrentModifiersRealtime());
}

bool VelaEditor::handleIsolateKeyState (bool sDown, juce::ModifierKeys mods)
{
    if (! sDown)
    {
        isolateKeyLatch = false;
        return false;
    }
    // S with Ctrl, Alt or Cmd belongs to the host (save, shortcuts); holding S
    // toggles audition once.
    if (isolateKeyLatch || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false;
    // Pressed behind a card, the save overlay or the tour, the key is spent:
    // still held when the overlay closes, it does not audition either.
    if (isCoveredByOverlay())
    {
        isolateKeyLatch = true;
        return false;
    }

    graphView->toggleIsolate();
    isolateKeyLatch = true;
    return true;
}

//==============================================================================
juce::PopupMenu VelaEditor::createHeaderMenu()
{
    juce::PopupMenu help;
    help.addItem (3, "Quick Start");
    help.addItem (5, "Tutorial");

    juce::PopupMenu scale;
    for (int percent : scaleControl.scaleMenuPercents())
        scale.addItem (1000 + percent, juce::String (percent) + "%", true, std::abs (100.0f * scaleControl.currentGuiScale - (float) percent) < 1.0f);

    const auto& history = editHistory();
    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookAndFeel);
    menu.addItem (6, history.canUndo() ? "Undo " + history.getUndoDescription() : juce::String ("Undo"), history.canUndo());
    menu.addItem (7, history.canRedo() ? "Redo " + history.getRedoDescription() : juce::String ("Redo"), history.canRedo());
    menu.addSeparator();
    menu.addItem (2, "About " + eqProcessor.getName());
    menu.addSubMenu ("Help", help);
    menu.addSubMenu ("UI Scale", scale);
    return menu;
}

void VelaEditor::showHeaderMenu (juce::Point<int> screenPos)
{
    auto menu = createHeaderMenu();
    juce::Component::SafePointer<VelaEditor> safe (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ screenPos.x, screenPos.y, 1, 1 }),
                        [safe] (int id)
                        {
                            if (safe != nullptr)
                                safe->handleHeaderMenuResult (id);
                        });
}

void VelaEditor::handleHeaderMenuResult (int id)
{
    if (id == 2)
        overlays->showAboutCard();
    else if (id == 3)
        overlays->showQuickStartCard();
    else if (id == 5)
        tutorialControl.start();
    else if (id == 6)
        undoEdit();
    else if (id == 7)
        redoEdit();
    else if (id > 1000)
        scaleControl.applyGuiScale ((float) (id - 1000) / 100.0f, true);
}
