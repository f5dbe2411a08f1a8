#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

class VelaEditor;

// The interface scale of the plug-in window: the largest scale its display
// allows, the transform that applies a scale (the desktop's global scale
// inside AAX), the scale menu, and the scale kept in the plug-in's state.
class ScaleController
{
public:
    explicit ScaleController (VelaEditor&);

    float maxScaleForCurrentDisplay() const;
    static float maxScaleForUserArea (juce::Rectangle<int> userArea);
    void applyGuiScale (float scale, bool persist);
    void showScaleMenu();
    // Items of the scale menu as percentages, for the current display limit.
    std::vector<int> scaleMenuPercents() const;
    bool runsStandalone() const;
    // The standalone window paints its background under any child with a
    // transform, opaque or not, so at any scale but 1 each repaint would first
    // fill its whole area. Its content holds the editor and the host's
    // notification bar, both opaque: while they cover it whole, it is marked
    // opaque, and the window leaves that area to them.
    void keepStandaloneContentOpaque();

    float currentGuiScale = 1.0f;

    // Test seams: supply the display user area (nullopt = no display at all)
    // and pretend to run inside the standalone host.
    std::function<std::optional<juce::Rectangle<int>>()> displayUserAreaOverride;
    std::optional<bool> standaloneOverride;

private:
    VelaEditor& editor;

    JUCE_DECLARE_NON_COPYABLE (ScaleController)
};
