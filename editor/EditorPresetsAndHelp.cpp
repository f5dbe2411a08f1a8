/*
 * Sets up the editor's preset and help features. setUpPresetControls hooks the preset manager's
 * load callback and creates the preset bar and a hidden overlay layer covering the window.
 * showPresetMenu opens the preset menu under the bar. setHelpMode with applyHelpTooltips gives the
 * controls hover tooltips that appear only while help mode is on.
 */
#include "editor/VelaEditor.h"
#include "editor/panels/ControlPanel.h"
#include "editor/graph/GraphView.h"

#include "editor/panels/AbSwitch.h"
#include "editor/panels/OverlayLayer.h"
#include "editor/panels/PresetBar.h"
#include "presets/PresetManager.h"

namespace
{
// Reads the bytes as UTF-8; a juce::String built from a plain char pointer expects ASCII.
juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}
} // namespace

//==============================================================================
void VelaEditor::setUpPresetControls()
{
    presetManager->onPresetLoaded = [this]
    {
        // The graph's response cache and the window's cached backgrounds are both marked invalid
        // before the repaint is requested.
        graphView->responseCache.invalidate();
        markBackgroundsStale();
        graphView->graphRepaintRequested = true;
        repaint();
    };

    presetBar = std::make_unique<PresetBar> (*this);
    addAndMakeVisible (*presetBar);

    overlays = std::make_unique<OverlayLayer> (*presetManager, lookAndFeel, eqProcessor.getName());
    overlays->onPresetSaved = [this] { presetBar->repaint(); };
    // Added hidden and sized to the whole window.
    addChildComponent (*overlays);
    overlays->setBounds (getLocalBounds());
}

void VelaEditor::showPresetMenu()
{
    if (presetManager == nullptr || presetBar == nullptr)
        return;

    presetManager->rescan();
    // Held by shared_ptr and captured by the callback, so the Menu outlives this call while the
    // asynchronous menu is open, and applyMenuResult gets the same Menu the items came from.
    auto shown = std::make_shared<PresetBar::Menu> (PresetBar::buildMenu (*presetManager));
    shown->menu.setLookAndFeel (&lookAndFeel);

    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (presetBar.get())
                             .withMinimumWidth (presetBar->getWidth())
                             .withStandardItemHeight (22);

    // The weak reference lets the callback run after the editor is gone; a result of 0 means the
    // menu closed without a choice.
    juce::WeakReference<VelaEditor> weak (this);
    shown->menu.showMenuAsync (options, [weak, shown] (int result)
    {
        if (result != 0 && weak != nullptr && weak->presetBar != nullptr)
            weak->presetBar->applyMenuResult (result, *shown);
    });
}

//==============================================================================
void VelaEditor::setHelpMode (bool on, bool persist)
{
    helpMode = on;
    helpButton.setToggleState (on, juce::dontSendNotification);
    // Tooltips need a TooltipWindow, so one exists only while help mode is on; it shows a tip
    // after 350 ms.
    if (! on)
        tooltipWindow.reset();
    else if (tooltipWindow == nullptr)
        tooltipWindow = std::make_unique<juce::TooltipWindow> (this, 350);

    // With persist false the mode changes without being written to the state tree.
    if (persist)
        stateRoot().setProperty ("helpMode", on, nullptr);
    repaint();
}

void VelaEditor::applyHelpTooltips()
{
    isoButton.setTooltip (utf8 ("ISOLATE \xe2\x80\x94 Audition the selected band (toggle, or press S)"));
    resetButton.setTooltip (utf8 ("RESET \xe2\x80\x94 Reset all bands to 0 dB"));
    helpButton.setTooltip (utf8 ("HOVER HELP \xe2\x80\x94 While lit, hover any control to see what it does"));
    abSwitch->setTooltip (utf8 ("A/B \xe2\x80\x94 Two setting slots. Click the other letter to switch (current edits are kept). "
                                "Right-click: copy current to the other slot"));
    // The literal is split so the hex escape stops before "200"; a \x escape would otherwise take
    // the hex digits after it.
    scaleButton.setTooltip (utf8 ("UI SCALE \xe2\x80\x94 Resize the whole interface (75\xe2\x80\x93" "200%)"));
    overlayButton.setTooltip (utf8 ("OVERLAY \xe2\x80\x94 Float the band knobs over a full-height graph"));
    controls->selectKnob().slider.setTooltip (utf8 ("SELECT \xe2\x80\x94 Choose which of the 121 bands to edit"));
    controls->gainKnob().slider.setTooltip (utf8 ("GAIN \xe2\x80\x94 Boost or cut the selected band"));
    controls->slopeKnob().slider.setTooltip (utf8 ("SLOPE \xe2\x80\x94 Bell shape: gentle bell to steep mesa"));
    controls->qKnob().slider.setTooltip (utf8 ("Q \xe2\x80\x94 Bandwidth of the selected band (narrow to wide)"));
    controls->mixKnob.slider.setTooltip (utf8 ("MIX \xe2\x80\x94 Dry/wet blend of the whole EQ"));
    activeSwitch.setTooltip (utf8 ("ACTIVE \xe2\x80\x94 Switch the whole EQ on or off; off passes the signal through unprocessed"));
    listButton.setTooltip (utf8 ("LIST \xe2\x80\x94 Toggle the band list (Tab)"));
}

