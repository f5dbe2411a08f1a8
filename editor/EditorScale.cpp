/*
 * Works out, applies and stores the editor's GUI scale. `runsStandalone` picks the path. Only the
 * standalone program caps the scale by the current display; plug-ins cap it at 2.5. Under AAX the
 * desktop's global scale factor carries the scale, while other wrappers use a component transform
 * with the global factor held at 1 in standalone. `showScaleMenu` offers the entries from
 * `scaleMenuPercents` and passes the chosen one to `applyGuiScale` with persist set, which writes
 * it to the "guiScale" state property.
 */
#include "editor/VelaEditor.h"

bool VelaEditor::runsStandalone() const
{
    // A set override decides, whatever wrapper the processor actually runs in.
    if (standaloneOverride.has_value())
        return *standaloneOverride;
    return eqProcessor.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
}

float VelaEditor::maxScaleForUserArea (juce::Rectangle<int> userArea)
{
    // 110 px of height and 40 px of width are kept out of the usable area before it is divided by
    // the design size.
    const auto byHeight = (float) (userArea.getHeight() - 110) / (float) kDesignHeight;
    const auto byWidth = (float) (userArea.getWidth() - 40) / (float) kDesignWidth;
    // The smaller ratio wins, so the whole editor fits both ways, but never below 0.75, the
    // smallest menu entry, even on a display too small for it.
    return juce::jmax (0.75f, juce::jmin (byHeight, byWidth));
}

float VelaEditor::maxScaleForCurrentDisplay() const
{
    // An override that yields no area means no display limit, the same 2.5 ceiling as a missing
    // display.
    if (displayUserAreaOverride)
    {
        const auto area = displayUserAreaOverride();
        return area.has_value() ? maxScaleForUserArea (*area) : 2.5f;
    }

    const auto& displays = juce::Desktop::getInstance().getDisplays();
    if (displays.displays.isEmpty())
        return 2.5f;

    const juce::Displays::Display* display = nullptr;
    // Screen bounds only mean something for an editor placed on screen; otherwise, or when no
    // display contains it, the primary display decides.
    if (isOnDesktop() || getPeer() != nullptr || isShowing())
        display = displays.getDisplayForRect (getScreenBounds());
    if (display == nullptr)
        display = displays.getPrimaryDisplay();
    if (display == nullptr)
        return 2.5f;

    return maxScaleForUserArea (display->userArea);
}

void VelaEditor::applyGuiScale (float scale, bool persist)
{
    // Outside the standalone program the ceiling stays 2.5; inside it the display ceiling applies,
    // capped at 2.5.
    float hi = 2.5f;
    if (runsStandalone())
    {
        hi = maxScaleForCurrentDisplay();
        if (hi >= 2.5f)
            hi = 2.5f;
    }

    // The floor wins over a small display: below half size nothing is legible.
    const float result = scale < 0.5f ? 0.5f : juce::jmin (scale, hi);
    currentGuiScale = result;

    if (eqProcessor.wrapperType == juce::AudioProcessor::wrapperType_AAX)
    {
        setTransform ({});
        auto& desktop = juce::Desktop::getInstance();
        // Only a real change is written, since setting the global factor rescales every window of
        // the desktop.
        if (std::abs (desktop.getGlobalScaleFactor() - result) > std::numeric_limits<float>::epsilon())
            desktop.setGlobalScaleFactor (result);
    }
    else
    {
        if (runsStandalone())
        {
            auto& desktop = juce::Desktop::getInstance();
            // Resetting the global factor keeps it from multiplying the transform below.
            if (desktop.getGlobalScaleFactor() != 1.0f)
                desktop.setGlobalScaleFactor (1.0f);
        }
        setTransform (result == 1.0f ? juce::AffineTransform() : juce::AffineTransform::scale (result));
    }

    // The standalone window sizes itself to the transformed editor.
    if (auto* parent = getParentComponent())
        parent->childBoundsChanged (this);

    markBackgroundsStale();
    // Each knob's cached image is rebuilt and redrawn after the scale change.
    for (auto* knob : { &bandKnobs[0], &bandKnobs[1], &bandKnobs[2], &bandKnobs[3], &mixKnob })
    {
        knob->slider.setBufferedToImage (true);
        knob->slider.repaint();
    }

    // Automatic adjustments pass false, so they never overwrite the scale the user chose.
    if (persist)
        stateRoot().setProperty ("guiScale", (double) result, nullptr);

    repaint();
}

std::vector<int> VelaEditor::scaleMenuPercents() const
{
    // The 0.001 slack keeps an entry whose value equals the ceiling despite float rounding: a
    // ceiling of 1.6 gives 75, 100, 125 and 150.
    const float limit = runsStandalone() ? maxScaleForCurrentDisplay() + 0.001f : 2.501f;
    std::vector<int> percents { 75 };
    for (int percent : { 100, 125, 150, 175, 200 })
    {
        if ((float) percent / 100.0f > limit)
            break;
        percents.push_back (percent);
    }
    return percents;
}

void VelaEditor::showScaleMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookAndFeel);
    for (int percent : scaleMenuPercents())
        menu.addItem (percent, juce::String (percent) + "%", true,
                      std::abs (100.0f * currentGuiScale - (float) percent) < 1.0f);

    // The editor may close before the menu returns, so the callback checks it still exists; id 0
    // means dismissed.
    juce::Component::SafePointer<VelaEditor> safe (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&scaleButton),
                        [safe] (int id)
                        {
                            if (safe != nullptr && id > 0)
                                safe->applyGuiScale ((float) id / 100.0f, true);
                        });
}
