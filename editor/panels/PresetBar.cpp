/*
 * Draws the header's preset strip and turns clicks on its four cells into a preset step, the save
 * overlay or the preset menu. resized splits the width into fixed cells, which paint, the hover
 * checks and mouseDown all share; the name and the modified flag are read from the owner's preset
 * manager on every paint. A half-second timer compares a snapshot of name, modified flag and
 * hovered cell with the last one and repaints only when they differ. buildMenu and applyMenuResult
 * work as a pair: the Menu one returns must come back to the other together with the chosen id.
 */
#include "editor/panels/PresetBar.h"
#include "editor/panels/OverlayLayer.h"

#include "editor/VelaEditor.h"
#include "style/VelaLookAndFeel.h"

namespace
{
const juce::Colour kBarColour { 0xFF15161A };
const juce::Colour kCellHoverColour { 0xFF1C1D22 };
const juce::Colour kLitColour { 0xFFE6E6EA };
const juce::Colour kIdleColour { 0xFF8C8D95 };

// Shrinks by inset on every side but clamps width and height at zero, so a cell narrower than
// twice the inset gives an empty rectangle rather than a negative one.
juce::Rectangle<float> insetNotBelowZero (juce::Rectangle<float> r, float inset)
{
    return { r.getX() + inset, r.getY() + inset,
             juce::jmax (0.0f, r.getWidth() - 2.0f * inset), juce::jmax (0.0f, r.getHeight() - 2.0f * inset) };
}
} // namespace

PresetBar::PresetBar (VelaEditor& editor) : owner (editor)
{
    // Hover changes repaint at once; the timer covers changes that come without any mouse
    // activity.
    setRepaintsOnMouseActivity (true);
    startTimer (500);
}

PresetBar::~PresetBar()
{
    stopTimer();
}

void PresetBar::timerCallback()
{
    // Only a change of what the strip shows costs a repaint; a window at rest
    // must not redraw anything.
    const auto shown = shownState();
    // Unequal only when the name, the modified flag or the hovered cell index differs.
    if (shown == lastShown)
        return;
    lastShown = shown;
    repaint();
}

PresetBar::Shown PresetBar::shownState() const
{
    const auto& library = *owner.presetManager;
    int hoveredCell = -1;
    // The order sets the index (0 prev, 1 next, 2 name, 3 save); the cells come from resized and
    // do not overlap, so at most one matches.
    const std::array<juce::Rectangle<float>, 4> cells { prevRect, nextRect, nameRect, saveRect };
    for (size_t i = 0; i < cells.size(); ++i)
        if (isUnderMouse (cells[i]))
            hoveredCell = (int) i;
    return { library.currentName, library.isModified(), hoveredCell };
}

void PresetBar::resized()
{
    auto b = getLocalBounds().toFloat();
    // Fixed widths from both ends; a 200-wide strip leaves a name cell of 200 - 23 - 23 - 27 =
    // 127.
    prevRect = b.removeFromLeft (23.0f);
    nextRect = b.removeFromLeft (23.0f);
    saveRect = b.removeFromRight (27.0f);
    nameRect = b;
}

bool PresetBar::isUnderMouse (juce::Rectangle<float> cell) const
{
    // False while the pointer is over no part of this component (children not counted), so a stale
    // pointer position is never tested.
    if (! isMouseOver (false))
        return false;
    const auto m = getMouseXYRelative().toFloat();
    return cell.contains (m);
}

void PresetBar::paint (juce::Graphics& g)
{
    const bool hovered = isMouseOver (false);
    // The half-pixel offset puts the one-pixel outline on pixel centres; widths are clamped so a
    // zero-sized strip gives no negative size.
    const juce::Rectangle<float> b (0.5f, 0.5f, juce::jmax (0.0f, (float) getWidth() - 1.0f),
                                    juce::jmax (0.0f, (float) getHeight() - 1.0f));

    g.setColour (kBarColour);
    g.fillRoundedRectangle (b, 6.0f);

    if (hovered)
    {
        g.setColour (kCellHoverColour);
        for (auto cell : { prevRect, nextRect, nameRect, saveRect })
            if (isUnderMouse (cell))
                g.fillRoundedRectangle (insetNotBelowZero (cell, 1.5f), 4.5f);
    }

    g.setColour (juce::Colours::white.withAlpha (hovered ? 0.16f : 0.09f));
    g.drawRoundedRectangle (insetNotBelowZero (b, 0.5f), 6.0f, 1.0f);

    g.setColour (juce::Colours::white.withAlpha (0.09f));
    // Two dividers, after the next arrow and before the save icon, inset 4 at top and bottom.
    for (const float x : { nextRect.getRight(), saveRect.getX() })
        g.fillRect (x, b.getY() + 4.0f, 1.0f, b.getHeight() - 8.0f);

    paintArrow (g, prevRect, true);
    paintArrow (g, nextRect, false);
    paintName (g);
    paintSaveIcon (g);
}

void PresetBar::paintArrow (juce::Graphics& g, juce::Rectangle<float> cell, bool pointsLeft) const
{
    // For a left arrow dir is 1, so the tip lands at centre - 1.8 and the base at centre + 3.8; a
    // right arrow mirrors this.
    const float dir = pointsLeft ? 1.0f : -1.0f;
    const float cx = cell.getCentreX() + dir, cy = cell.getCentreY();
    juce::Path triangle;
    triangle.addTriangle (cx - 2.8f * dir, cy, cx + 2.8f * dir, cy - 3.6f, cx + 2.8f * dir, cy + 3.6f);
    g.setColour (isUnderMouse (cell) ? kLitColour : kIdleColour);
    g.fillPath (triangle);
}

void PresetBar::paintName (juce::Graphics& g) const
{
    const auto& library = *owner.presetManager;
    // An empty current name shows the placeholder text instead.
    const auto text = library.currentName.isEmpty() ? juce::String ("Presets") : library.currentName;
    const auto font = VelaLookAndFeel::fontFor (VelaLookAndFeel::getUiMediumTypeface(), 10.5f).withExtraKerningFactor (0.08f);
    const juce::Rectangle<float> area (nameRect.getX() + 6.0f, nameRect.getY(), juce::jmax (0.0f, nameRect.getWidth() - 12.0f),
                                       juce::jmax (0.0f, nameRect.getHeight()));
    const auto colour = isUnderMouse (nameRect) ? kLitColour : kIdleColour;

    g.setColour (colour);
    g.setFont (font);
    g.drawText (text, area, juce::Justification::centred, true);

    if (library.isModified())
    {
        // Clamped to the area width because drawText truncates long names; the dot sits 5 px right
        // of the centred text, e.g. an area 115 wide with text 60 wide puts it at area x + 57.5 +
        // 30 + 5.
        const float textWidth = juce::jmin (font.getStringWidthFloat (text), area.getWidth());
        g.fillEllipse (area.getX() + area.getWidth() / 2.0f + textWidth / 2.0f + 5.0f,
                       nameRect.getY() + nameRect.getHeight() / 2.0f - 1.5f, 3.0f, 3.0f);
    }
}

void PresetBar::paintSaveIcon (juce::Graphics& g) const
{
    // Centres a 9 x 9 icon in the save cell; the small filled bar sits along the inside of its top
    // edge.
    const float ix = saveRect.getX() + (saveRect.getWidth() - 9.0f) / 2.0f;
    const float iy = saveRect.getY() + (saveRect.getHeight() - 9.0f) / 2.0f;
    g.setColour (isUnderMouse (saveRect) ? kLitColour : kIdleColour);
    g.drawRoundedRectangle (ix, iy, 9.0f, 9.0f, 1.5f, 1.0f);
    g.fillRect (ix + 2.2f, iy + 0.6f, 4.6f, 2.4f);
}

void PresetBar::mouseDown (const juce::MouseEvent& e)
{
    // e.position is in local coordinates, the same space as the cell rectangles.
    const auto p = e.position;
    if (prevRect.contains (p))
        step (-1);
    else if (nextRect.contains (p))
        step (1);
    else if (saveRect.contains (p))
        owner.overlays->showSavePresetDialog();
    else if (nameRect.contains (p))
        owner.showPresetMenu();
}

void PresetBar::step (int direction)
{
    auto& library = *owner.presetManager;
    const int n = (int) library.presets.size();
    if (n == 0)
        return;

    // A current name missing from the list (a negative index) sends back to the last preset and
    // forward to the first.
    const int current = library.indexOfName (library.currentName);
    int target = 0;
    if (current < 0)
        target = direction < 0 ? n - 1 : 0;
    else
        target = (current + (direction < 0 ? n - 1 : 1)) % n;

    library.loadPreset (library.presets[(size_t) target]);
}

PresetBar::Menu PresetBar::buildMenu (const PresetManager& library)
{
    Menu result;

    // Categories collected in order of first appearance, each once.
    juce::StringArray categories;
    for (const auto& info : library.presets)
        if (! categories.contains (info.category))
            categories.add (info.category);

    for (const auto& category : categories)
    {
        result.menu.addSectionHeader (category);
        for (const auto& info : library.presets)
        {
            if (info.category != category)
                continue;
            result.items.push_back (info);
            // The id is the item's 1-based position in items and the current preset is ticked;
            // presets A (X), B (Y), C (X) give X: A=1, C=2, then Y: B=3, and save 4.
            result.menu.addItem ((int) result.items.size(), info.name, true, info.name == library.currentName);
        }
    }

    result.menu.addSeparator();
    result.menu.addItem (result.saveItemId(), "Save Preset...");
    return result;
}

void PresetBar::applyMenuResult (int result, const Menu& shown)
{
    // A result of 0 from a dismissed menu matches neither branch, since the save id is at least 1.
    if (result == shown.saveItemId())
        owner.overlays->showSavePresetDialog();
    else if (result >= 1 && result <= (int) shown.items.size())
        owner.presetManager->loadPreset (shown.items[(size_t) result - 1]);
}
