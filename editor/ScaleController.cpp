/*
 * Sets the editor's interface scale and keeps the window consistent with it. applyGuiScale clamps
 * a requested scale to at least 0.5 and at most 2.5, or, in the standalone host, to what the
 * display's user area allows. Inside AAX it applies the scale as the desktop's global scale;
 * elsewhere it applies it as a transform on the editor. It then refreshes the standalone content's
 * opacity and the knobs' cached images, and can store the result in the parameter state under
 * "guiScale". The scale menu offers percentages up to the same limit and reaches applyGuiScale
 * through a SafePointer, so a late choice after the editor is gone does nothing.
 */
#include "editor/ScaleController.h"

#include "editor/VelaEditor.h"
#include "editor/panels/ControlPanel.h"

ScaleController::ScaleController (VelaEditor& e) : editor (e) {}

bool ScaleController::runsStandalone() const
{
    // The test override wins over the real wrapper type.
    if (standaloneOverride.has_value())
        return *standaloneOverride;
    return editor.eqProcessor.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
}

float ScaleController::maxScaleForUserArea (juce::Rectangle<int> userArea)
{
    // Fixed margins of 110 px of height and 40 px of width are removed before dividing by the
    // design size. The smaller ratio wins, but never below 0.75: ratios of 1.39 and 1.6 give 1.39,
    // and a tiny display giving 0.4 still yields 0.75.
    const auto byHeight = (float) (userArea.getHeight() - 110) / (float) VelaEditor::kDesignHeight;
    const auto byWidth = (float) (userArea.getWidth() - 40) / (float) VelaEditor::kDesignWidth;
    return juce::jmax (0.75f, juce::jmin (byHeight, byWidth));
}

float ScaleController::maxScaleForCurrentDisplay() const
{
    // With the test seam set, nullopt means no display and gives the 2.5 cap.
    if (displayUserAreaOverride)
    {
        const auto area = displayUserAreaOverride();
        return area.has_value() ? maxScaleForUserArea (*area) : 2.5f;
    }

    const auto& displays = juce::Desktop::getInstance().getDisplays();
    if (displays.displays.isEmpty())
        return 2.5f;

    const juce::Displays::Display* display = nullptr;
    // Only an editor that is on screen is matched to a display by its bounds; otherwise, or when
    // nothing matches, the primary display is used.
    if (editor.isOnDesktop() || editor.getPeer() != nullptr || editor.isShowing())
        display = displays.getDisplayForRect (editor.getScreenBounds());
    if (display == nullptr)
        display = displays.getPrimaryDisplay();
    if (display == nullptr)
        return 2.5f;

    return maxScaleForUserArea (display->userArea);
}

void ScaleController::applyGuiScale (float scale, bool persist)
{
    // Hosted plug-ins get the fixed 2.5 cap; only the standalone host is limited by its display,
    // and never above 2.5.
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

    // Under AAX the editor keeps an identity transform, and the global scale is set only when it
    // differs by more than float epsilon.
    if (editor.eqProcessor.wrapperType == juce::AudioProcessor::wrapperType_AAX)
    {
        editor.setTransform ({});
        auto& desktop = juce::Desktop::getInstance();
        if (std::abs (desktop.getGlobalScaleFactor() - result) > std::numeric_limits<float>::epsilon())
            desktop.setGlobalScaleFactor (result);
    }
    else
    {
        if (runsStandalone())
        {
            // Resets any global scale to 1 so it cannot multiply with the editor's own transform.
            auto& desktop = juce::Desktop::getInstance();
            if (desktop.getGlobalScaleFactor() != 1.0f)
                desktop.setGlobalScaleFactor (1.0f);
        }
        editor.setTransform (result == 1.0f ? juce::AffineTransform() : juce::AffineTransform::scale (result));
    }

    // The standalone window sizes itself to the transformed editor.
    if (auto* parent = editor.getParentComponent())
        parent->childBoundsChanged (&editor);
    // Runs after the parent has resized to the new editor bounds, because the coverage test
    // depends on them.
    keepStandaloneContentOpaque();

    editor.markBackgroundsStale();
    for (auto* knob : { &editor.controls->bandKnobs[0], &editor.controls->bandKnobs[1], &editor.controls->bandKnobs[2], &editor.controls->bandKnobs[3], &editor.controls->mixKnob })
    {
        knob->slider.setBufferedToImage (true);
        knob->slider.repaint();
    }

    if (persist)
        editor.eqProcessor.parameters.state.setProperty ("guiScale", (double) result, nullptr);

    editor.repaint();
}

std::vector<int> ScaleController::scaleMenuPercents() const
{
    // The 0.001 slack keeps a limit of exactly 1.5 from losing the 150 item to float rounding. For
    // example, a limit of 1.3 gives 75, 100, 125; 75 is always offered.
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

void ScaleController::showScaleMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&editor.lookAndFeel);
    for (int percent : scaleMenuPercents())
        menu.addItem (percent, juce::String (percent) + "%", true,
                      std::abs (100.0f * currentGuiScale - (float) percent) < 1.0f);

    juce::Component::SafePointer<VelaEditor> safe (&editor);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&editor.scaleButton),
                        [safe] (int id)
                        {
                            // An id of 0 means the menu closed without a choice.
                            if (safe != nullptr && id > 0)
                                safe->scaleControl.applyGuiScale ((float) id / 100.0f, true);
                        });
}

void ScaleController::keepStandaloneContentOpaque()
{
    auto* content = editor.getParentComponent();
    if (content == nullptr || ! runsStandalone())
        return;

    // The editor's area is mapped through its transform, because its plain bounds are unscaled.
    // The content counts as opaque only when no uncovered area remains.
    juce::RectangleList<float> uncovered (content->getLocalBounds().toFloat());
    for (auto* child : content->getChildren())
    {
        if (! child->isVisible() || ! child->isOpaque())
            continue;
        const auto shown = child == &editor ? content->getLocalArea (&editor, editor.getLocalBounds().toFloat())
                                            : child->getBounds().toFloat();
        uncovered.subtract (shown);
    }
    content->setOpaque (uncovered.isEmpty());
}
