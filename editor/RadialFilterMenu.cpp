/*
 * A circular pop-up of eight 45-degree sectors, one per filter type, in which the sector index is
 * the filter type number, drawn around a title. Hover highlights a sector; a press reports a
 * sector through `onSelect` and always closes the menu, as do a plain Escape and lost focus.
 * `dismiss` hides the menu and calls `onDismiss` once. `openRadialFilterMenu` keeps the menu in a
 * caller's `unique_ptr` slot, replaces any menu already open, and frees the menu asynchronously
 * after it is dismissed. `showFilterTypeMenuForBand` places the menu by a band's marker, and the
 * choice writes the band's type and a matching Q as one undoable edit.
 */
#include "editor/RadialFilterMenu.h"

#include "core/VelaProcessor.h"
#include "editor/FilterIcons.h"
#include "engine/EngineTypes.h"
#include "engine/VelaEngine.h"
#include "style/VelaLookAndFeel.h"

#include <cmath>

namespace
{
// 360 degrees split into the eight sectors.
constexpr double kSectorDegrees = 45.0;

// Where each sector's name box moves after placement, so that the names
// clear the ring and each other on every side of the disc.
constexpr float kNameNudge[RadialFilterMenu::kNumSectors][2] {
    { -2.0f, -2.0f }, { 19.0f, 0.0f }, { 18.0f, 0.0f }, { -10.0f, 2.0f },
    { 10.0f, 2.0f },  { -24.0f, 0.0f }, { -19.0f, 0.0f }, { 11.0f, -2.0f }
};

constexpr float kNameBoxWidth = 76.0f;
constexpr float kNameBoxHeight = 13.0f;

// The angle is in radians, 0 pointing right; with screen y downward, positive angles turn
// clockwise.
juce::Point<float> polar (juce::Point<float> centre, float radius, float angle) noexcept
{
    return { centre.x + radius * std::cos (angle), centre.y + radius * std::sin (angle) };
}
} // namespace

//==============================================================================
RadialFilterMenu::RadialFilterMenu (int type, const juce::String& titleText, VelaLookAndFeel* strataLookAndFeel)
    : currentType (type), title (titleText), strata (strataLookAndFeel)
{
    setSize (kSize, kSize);
    // The keyboard focus is needed for Escape and for closing on lost focus.
    setWantsKeyboardFocus (true);
    setAlwaysOnTop (true);
}

RadialFilterMenu::~RadialFilterMenu() = default;

//==============================================================================
int RadialFilterMenu::sectorForOffset (float dx, float dy) noexcept
{
    // Double precision keeps points placed exactly on radius 32 or 78 inside.
    const double distance = std::hypot ((double) dx, (double) dy);
    // Points in the hole or beyond the ring give -1, no sector, for both hover and press.
    if (distance < (double) kInnerRadius || distance > (double) kOuterRadius)
        return -1;

    // Adding 90 puts 0 degrees straight up and runs clockwise: a point directly above the centre
    // (atan2 -90°) gives 0, sector 0, and one directly to the right gives 90, sector 2.
    double degrees = juce::radiansToDegrees (std::atan2 ((double) dy, (double) dx)) + 90.0;
    if (degrees < 0.0)
        degrees += 360.0;

    // A point exactly on a border belongs to the sector starting there; the
    // small bias absorbs atan2's rounding (45° comes back as 44.999…).
    return juce::jlimit (0, kNumSectors - 1, (int) std::floor (degrees / kSectorDegrees + 1.0e-9));
}

int RadialFilterMenu::sectorAt (juce::Point<float> localPoint) const noexcept
{
    const auto centre = getLocalBounds().toFloat().getCentre();
    return sectorForOffset (localPoint.x - centre.x, localPoint.y - centre.y);
}

float RadialFilterMenu::sectorCentreAngle (int sector) noexcept
{
    // The sectors' own zero is straight up, so 90 is taken off for the screen angle; sector 0's
    // centre lies 22.5 degrees clockwise of 12 o'clock.
    return juce::degreesToRadians ((float) ((sector + 0.5) * kSectorDegrees - 90.0));
}

float RadialFilterMenu::qForType (int type) noexcept
{
    // Bell and Notch get Q 4.318; every other type gets 0.707.
    return (type == Bell || type == Notch) ? 4.318f : 0.707f;
}

juce::Rectangle<float> RadialFilterMenu::nameBoxForSector (int sector, float width, float height) noexcept
{
    const float angle = sectorCentreAngle (sector);
    const auto anchor = polar ({ width * 0.5f, height * 0.5f }, kNameRadius, angle);

    // The 13 px high box keeps 2 px from the top and bottom edges (15 = 13 + 2).
    const float top = juce::jlimit (2.0f, height - 15.0f, anchor.y - 6.5f);
    const bool rightSide = std::cos (angle) > 0.35f;
    // Names on the right start just right of their anchor, the others end just left of it; the 78
    // and 74 come from the 76 px box width with a 2 px margin. The nudge is added after this
    // clamp.
    const float left = juce::jlimit (2.0f, width - 78.0f, rightSide ? anchor.x - 2.0f : anchor.x - 74.0f);

    return { left + kNameNudge[sector][0], top + kNameNudge[sector][1], kNameBoxWidth, kNameBoxHeight };
}

//==============================================================================
void RadialFilterMenu::mouseMove (const juce::MouseEvent& e)
{
    const int sector = sectorAt (e.position);
    // The menu repaints only when the hovered sector changes.
    if (sector != hoveredSector)
    {
        hoveredSector = sector;
        repaint();
    }
}

void RadialFilterMenu::mouseExit (const juce::MouseEvent&)
{
    if (hoveredSector >= 0)
    {
        hoveredSector = -1;
        repaint();
    }
}

void RadialFilterMenu::mouseDown (const juce::MouseEvent& e)
{
    const int sector = sectorAt (e.position);
    // The choice is reported before the menu closes.
    if (sector >= 0 && onSelect != nullptr)
        onSelect (sector);

    // Any press closes: outside the ring it is how the user backs out.
    dismiss();
}

bool RadialFilterMenu::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Only a plain Escape closes; any other key returns false and passes on.
    if (key.getKeyCode() == juce::KeyPress::escapeKey
        && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown())
    {
        dismiss();
        return true;
    }
    return false;
}

void RadialFilterMenu::focusLost (FocusChangeType)
{
    dismiss();
}

void RadialFilterMenu::dismiss()
{
    // Hiding the menu can cost it the focus and call back in here; the flag keeps `onDismiss` to
    // one call.
    if (dismissed)
        return;

    dismissed = true;
    setVisible (false);

    if (onDismiss != nullptr)
        onDismiss();
}

juce::Colour RadialFilterMenu::accent() const
{
    // Without a look-and-feel a fixed colour is used.
    return strata != nullptr ? strata->accentColour : juce::Colour (0xFFFF2896);
}

//==============================================================================
void RadialFilterMenu::paint (juce::Graphics& g)
{
    const auto colour = accent();
    const auto bounds = getLocalBounds().toFloat();
    const auto c = bounds.getCentre();
    const float width = bounds.getWidth();
    const float height = bounds.getHeight();

    // Backing disc.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xF0111113), c.x, c.y,
                                             juce::Colour (0xE0080809), c.x + kDiscRadius, c.y, true));
    // The disc is filled with a radial gradient, darkening from the centre out to the disc's
    // radius.
    g.fillEllipse (c.x - kDiscRadius, c.y - kDiscRadius, 2.0f * kDiscRadius, 2.0f * kDiscRadius);

    // Rings.
    g.setColour (colour.withAlpha (0.2f));
    g.drawEllipse (c.x - kDrawnOuterRadius, c.y - kDrawnOuterRadius,
                   2.0f * kDrawnOuterRadius, 2.0f * kDrawnOuterRadius, 0.8f);
    g.setColour (colour.withAlpha (0.12f));
    g.drawEllipse (c.x - kInnerRadius, c.y - kInnerRadius, 2.0f * kInnerRadius, 2.0f * kInnerRadius, 0.5f);

    // Spokes on the sector borders, the first straight up.
    g.setColour (colour.withAlpha ((juce::uint8) 0x14));
    for (int j = 0; j < kNumSectors; ++j)
    {
        // Borders sit at multiples of 45 degrees, shifted back 90 into screen angles.
        const float angle = juce::degreesToRadians ((float) (j * kSectorDegrees - 90.0));
        g.drawLine (juce::Line<float> (polar (c, kInnerRadius, angle), polar (c, kDrawnOuterRadius, angle)), 0.5f);
    }

    for (int i = 0; i < kNumSectors; ++i)
    {
        const bool hovered = i == hoveredSector;
        const bool current = i == currentType;
        const float angle = sectorCentreAngle (i);

        if (hovered)
        {
            // JUCE's arc angles run clockwise from 12 o'clock, like the sectors.
            const float from = juce::degreesToRadians ((float) (i * kSectorDegrees));
            const float to = juce::degreesToRadians ((float) ((i + 1) * kSectorDegrees));
            juce::Path segment;
            segment.addCentredArc (c.x, c.y, kDrawnOuterRadius, kDrawnOuterRadius, 0.0f, from, to, true);
            // The inner arc runs backwards from `to` to `from`, so the two arcs close into one
            // ring segment.
            segment.addCentredArc (c.x, c.y, kInnerRadius, kInnerRadius, 0.0f, to, from, false);
            segment.closeSubPath();
            g.setColour (colour.withAlpha (0.16f));
            g.fillPath (segment);
            g.setColour (colour.withAlpha (0.55f));
            g.strokePath (segment, juce::PathStrokeType (1.0f));
        }

        const auto iconCentre = polar (c, kIconRadius, angle);
        // The sector index is passed as the filter type, so each sector shows its own type's icon.
        paintFilterIcon (g, iconCentre.x, iconCentre.y, i, 8.0f,
                         colour.withAlpha (current ? 1.0f : (hovered ? 0.9f : 0.7f)), 1.2f);

        g.setFont (VelaLookAndFeel::fontFor (VelaLookAndFeel::getUiMediumTypeface(), hovered ? 11.5f : 10.0f));
        g.setColour (colour.withAlpha (current ? 1.0f : (hovered ? 0.95f : 0.8f)));
        // This is the same side test as in `nameBoxForSector`, so the text hugs the side of the
        // box nearest the ring.
        const bool rightSide = std::cos (angle) > 0.35f;
        g.drawText (VelaEngine::getFilterTypeName (i), nameBoxForSector (i, width, height),
                    rightSide ? juce::Justification::centredLeft : juce::Justification::centredRight, true);
    }

    g.setFont (VelaLookAndFeel::fontFor (VelaLookAndFeel::getUiMediumTypeface(), 11.0f));
    g.setColour (colour);
    g.drawText (title, juce::Rectangle<float> (c.x - 28.0f, c.y - 7.0f, 56.0f, 14.0f),
                juce::Justification::centred, true);
}

//==============================================================================
juce::Point<int> radialMenuTopLeft (int anchorX, float anchorY, bool graphIsEmpty,
                                    int editorWidth, int editorHeight) noexcept
{
    constexpr int half = RadialFilterMenu::kSize / 2;

    // An anchor closer than half the menu to the left edge puts the menu at 0; otherwise the menu
    // is centred on the anchor but pulled back so its right edge stays inside the editor.
    const int left = anchorX < half ? 0 : juce::jmin (anchorX - half, editorWidth - RadialFilterMenu::kSize);

    int top = 0;
    // With an empty graph, or an anchor less than half the menu below the top, the menu sits at
    // the top; otherwise it is centred on the anchor and kept above the bottom edge.
    if (! graphIsEmpty && anchorY - (float) half >= 0.0f)
        top = (int) juce::jmin (anchorY - (float) half, (float) (editorHeight - RadialFilterMenu::kSize));

    return { left, top };
}

int readBandFilterType (juce::AudioProcessorValueTreeState& parameters, int band)
{
    // A band without a type parameter reads as type 0.
    if (auto* raw = parameters.getRawParameterValue (VelaProcessor::getBandTypeParamID (band)))
        return (int) raw->load();
    return 0;
}

void applyFilterTypeChoice (VelaProcessor& processor, int band, int type)
{
    auto& history = processor.getEditHistory();
    // The type and its Q share one undo step.
    const ScopedEdit edit (history, describeBandEdit ("type", band));
    if (auto* typeParam = processor.parameters.getParameter (VelaProcessor::getBandTypeParamID (band)))
        history.setPlainValue (*typeParam, (float) type);

    if (auto* qParam = processor.parameters.getParameter (VelaProcessor::getBandQParamID (band)))
        history.setPlainValue (*qParam, RadialFilterMenu::qForType (type));
}

RadialFilterMenu* openRadialFilterMenu (juce::Component& parent,
                                        std::unique_ptr<RadialFilterMenu>& menuSlot,
                                        juce::Point<int> topLeft, int currentType,
                                        const juce::String& title, VelaLookAndFeel* lookAndFeel,
                                        std::function<void (int)> onSelect)
{
    // An open menu is replaced, never stacked.
    if (menuSlot != nullptr)
    {
        // The old menu loses focus while it is removed; it must not schedule
        // anything or report a choice on the way out.
        menuSlot->onDismiss = nullptr;
        menuSlot->onSelect = nullptr;
        parent.removeChildComponent (menuSlot.get());
        menuSlot.reset();
    }

    menuSlot = std::make_unique<RadialFilterMenu> (currentType, title, lookAndFeel);
    auto* menu = menuSlot.get();
    menu->onSelect = std::move (onSelect);
    menu->setTopLeftPosition (topLeft);

    // The lambda holds a pointer to the slot itself, since the slot outlives any one menu in it.
    menu->onDismiss = [parentRef = juce::Component::SafePointer<juce::Component> (&parent),
                       menuRef = juce::Component::SafePointer<RadialFilterMenu> (menu),
                       slot = &menuSlot]
    {
        // Deferred: the menu is usually inside its own mouse or key callback.
        juce::MessageManager::callAsync ([parentRef, menuRef, slot]
        {
            // The slot belongs to the parent, so it is only touched while the
            // parent lives; a menu already replaced is already gone.
            if (parentRef == nullptr || menuRef == nullptr || slot->get() != menuRef.getComponent())
                return;

            parentRef->removeChildComponent (slot->get());
            slot->reset();
        });
    };

    parent.addAndMakeVisible (menu);
    // Taking the focus lets Escape and focus loss reach the menu.
    menu->grabKeyboardFocus();
    return menu;
}

RadialFilterMenu* showFilterTypeMenuForBand (juce::Component& editor,
                                             std::unique_ptr<RadialFilterMenu>& menuSlot,
                                             VelaProcessor& processor, VelaLookAndFeel* lookAndFeel,
                                             int band, int bandX, juce::Rectangle<float> graphBounds,
                                             const juce::String& title)
{
    // A band outside 0..kNumBands-1 opens no menu and gives nullptr.
    if (band < 0 || band >= kNumBands)
        return nullptr;

    const bool graphIsEmpty = graphBounds.getWidth() <= 0.0f || graphBounds.getHeight() <= 0.0f;
    const float gain = processor.getDisplayDesigner().getBandGain (band);
    // Gain maps onto the graph with 0 dB at mid-height and ±12 dB at the edges: +6 dB gives 0.5 -
    // 0.25, a quarter of the height from the top.
    const float bandY = graphBounds.getY() + (0.5f - gain / 24.0f) * graphBounds.getHeight();

    const auto topLeft = radialMenuTopLeft (bandX, bandY, graphIsEmpty, editor.getWidth(), editor.getHeight());
    const int type = readBandFilterType (processor.parameters, band);

    // The processor outlives the editor and onSelect only runs inside the
    // menu's own mouseDown, while editor and menu exist.
    auto* owner = &processor;
    return openRadialFilterMenu (editor, menuSlot, topLeft, type, title, lookAndFeel,
                                 [owner, band] (int chosen) { applyFilterTypeChoice (*owner, band, chosen); });
}
