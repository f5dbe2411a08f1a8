/*
 * Connects the A/B switch, the list/strip style switch and both band views to the editor, and
 * refreshes every view after the settings are replaced by a slot switch, undo or redo. Each user
 * action is wrapped in a `ScopedEdit` on the edit history, so it becomes one undo step.
 * `showChangedState` is the shared path after any such replacement: it syncs the switch, the
 * display designer, the preset bar, the knobs and the visible band view, then asks for a graph
 * redraw. `updateStripVisibility` chooses between the control panel's band knobs and one of the
 * two band views.
 */
#include "editor/VelaEditor.h"
#include "editor/panels/ControlPanel.h"
#include "editor/graph/GraphView.h"

#include "editor/panels/AbSwitch.h"
#include "editor/panels/BandListView.h"
#include "editor/panels/BandStripView.h"
#include "editor/panels/ViewStyleSwitch.h"
#include "presets/PresetManager.h"

void VelaEditor::setPlainNotifyingHost (const juce::String& id, float plain)
{
    // Goes through the parameter tree and the edit history, so the host hears the change and it is
    // recorded.
    writePlainValue (eqProcessor.parameters, editHistory(), id, plain);
}

void VelaEditor::wireSwitchesAndBandViews()
{
    abSwitch->lookAndFeel = &lookAndFeel;
    abSwitch->onSwitch = [this] (int slot) { switchAbSlot (slot); };
    abSwitch->onCopy = [this] { copyAbSlot(); };
    // A reopened editor slides the thumb onto the live slot.
    abSwitch->setActiveSlot (eqProcessor.currentAbSlot);

    viewStyleSwitch->lookAndFeel = &lookAndFeel;
    // True shows the strip, false the list.
    viewStyleSwitch->setShowsStrip (bandViewStyle);
    viewStyleSwitch->onToggle = [this] (bool strip) { setBandViewStyle (strip); };

    // Looked up once here and captured by each view's selection query.
    auto* selected = param ("selectedBand");
    // Both views get the same callbacks, so changing the view style does not change behaviour.
    for (auto* view : std::initializer_list<RefreshingBandView*> { bandList.get(), bandStrip.get() })
    {
        view->onSelectBand = [this] (int band)
        {
            // A change of selection is itself an undoable edit.
            const ScopedEdit selection (editHistory(), describeBandEdit ("selection", band));
            setPlainNotifyingHost ("selectedBand", (float) band);
            repaint (graphView->graphBounds.toNearestInt());
        };
        view->getSelectedBand = [this, selected]
        {
            // During a drag on the graph the dragged band counts as selected, before the parameter
            // catches up.
            if (graphView->dragBand >= 0)
                return graphView->dragBand;
            // The parameter value is clamped into 0..kNumBands-1; without the parameter band 0 is
            // reported.
            return selected != nullptr ? juce::jlimit (0, kNumBands - 1, (int) selected->convertFrom0to1 (selected->getValue())) : 0;
        };
        view->onBandEdited = [this] (int)
        {
            // The cached response must be recomputed, or the graph would keep showing the old
            // curve.
            graphView->responseCache.invalidate();
            repaint (graphView->graphBounds.toNearestInt());
        };
        view->moveBand = [this] (int from, int to)
        {
            const ScopedEdit edit (editHistory(), describeBandEdit ("move", from));
            // The result is the band's index after the move; the selection follows only if it
            // actually moved.
            const int result = graphView->moveBandSettings (from, to);
            if (result != from)
                setPlainNotifyingHost ("selectedBand", (float) result);
            repaint (graphView->graphBounds.toNearestInt());
            return result;
        };
    }
}

void VelaEditor::switchAbSlot (int slot)
{
    // Any slot other than 0 or 1 is ignored.
    if (slot != 0 && slot != 1)
        return;
    {
        const ScopedEdit edit (editHistory(), slot == 0 ? "switch to slot A" : "switch to slot B");
        // The history is given the target slot's settings only when the slot actually changes.
        if (slot != eqProcessor.currentAbSlot)
            editHistory().touchParametersChangedBy (eqProcessor.abSlots[(size_t) slot]);
        eqProcessor.switchAbSlot (slot);
    }
    // Runs after the edit's scope has closed, so the views read the finished state.
    showChangedState();
}

void VelaEditor::showChangedState()
{
    abSwitch->setActiveSlot (eqProcessor.currentAbSlot);

    // The graph shows the new settings at once rather than at the next tick.
    mirrorParametersIntoDisplayDesigner();

    // The preset bar compares against the preset of the settings now live.
    presetManager->restoreSnapshotFromState();

    controls->syncKnobsToSelectedBand();
    refreshVisibleBandView();
    graphView->graphRepaintRequested = true;
    repaint();
}

bool VelaEditor::undoEdit()
{
    // Nothing to undo leaves every view untouched.
    if (! editHistory().undo())
        return false;
    showChangedState();
    return true;
}

bool VelaEditor::redoEdit()
{
    if (! editHistory().redo())
        return false;
    showChangedState();
    return true;
}

void VelaEditor::copyAbSlot()
{
    eqProcessor.copyToOtherAbSlot();
}

void VelaEditor::updateStripVisibility()
{
    // While the band list area is shown, the control panel's band knobs are hidden, and the other
    // way round.
    for (auto& k : controls->bandKnobs)
        for (auto* c : std::initializer_list<juce::Component*> { &k.title, &k.slider, &k.value })
            c->setVisible (! bandListVisible);

    // With the area shown, exactly one of strip and list is visible.
    bandStrip->setVisible (bandListVisible && bandViewStyle);
    bandList->setVisible (bandListVisible && ! bandViewStyle);
    viewStyleSwitch->setVisible (bandListVisible);
    refreshVisibleBandView();
}

void VelaEditor::refreshVisibleBandView()
{
    // A hidden view is not refreshed.
    if (! bandListVisible)
        return;
    if (bandViewStyle)
        bandStrip->refreshNow();
    else
        bandList->refreshNow();
}
