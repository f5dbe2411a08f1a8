#pragma once

#include "presets/PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

class VelaEditor;

// The preset strip in the header: previous / next arrows, the current preset's
// name (with a dot once the settings differ from it) and a save icon. The
// 500 ms timer repaints when any of these changed, so the dot and the hover
// highlight follow changes made anywhere (knobs, host automation, A/B switch).
class PresetBar : public juce::Component,
                  private juce::Timer
{
public:
    explicit PresetBar (VelaEditor&);
    ~PresetBar() override;

    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

    // Loads the preset before (-1) or after (+1) the current one, wrapping;
    // without a current preset, back takes the last one and forward the first.
    void step (int direction);

    // The grouped preset menu: a section per category in order of first
    // appearance, items numbered 1.. in the order they are added, then
    // "Save Preset..." with the next number. `items[id - 1]` is the preset of
    // item `id`, kept by value so a rescan before the result arrives cannot
    // shift it.
    struct Menu
    {
        juce::PopupMenu menu;
        std::vector<PresetManager::Info> items;
        int saveItemId() const { return (int) items.size() + 1; }
    };
    static Menu buildMenu (const PresetManager&);
    void applyMenuResult (int result, const Menu&);

    VelaEditor& owner;
    juce::Rectangle<float> prevRect, nextRect, nameRect, saveRect;

private:
    // What the strip shows besides its fixed drawing.
    struct Shown
    {
        juce::String name;
        bool modified = false;
        int hoveredCell = -1;
        bool operator== (const Shown& o) const { return name == o.name && modified == o.modified && hoveredCell == o.hoveredCell; }
    };
    Shown shownState() const;
    Shown lastShown;

    void timerCallback() override;
    bool isUnderMouse (juce::Rectangle<float> cell) const;
    void paintArrow (juce::Graphics&, juce::Rectangle<float> cell, bool pointsLeft) const;
    void paintName (juce::Graphics&) const;
    void paintSaveIcon (juce::Graphics&) const;
};
