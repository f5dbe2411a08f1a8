#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class VelaProcessor;
class VelaLookAndFeel;

// The round pop-up that re-types a band: eight pie sectors, one per
// FilterType, each with its curve icon and name, around the band's frequency.
// Sector i covers [45° · i, 45° · (i + 1)) clockwise from straight up and
// stands for FilterType i, so Bell sits at the upper right.
//
// The menu only reports: a press in a sector calls onSelect; every way of
// closing (a press anywhere, Escape, focus loss) hides it and calls onDismiss.
// It never deletes itself; its owner does that later (openRadialFilterMenu),
// because deleting a component inside its own mouse or key callback is unsafe.
class RadialFilterMenu : public juce::Component
{
public:
    static constexpr int kSize = 260;
    static constexpr float kInnerRadius = 32.0f;   // the ring of choices
    static constexpr float kOuterRadius = 78.0f;
    static constexpr float kDrawnOuterRadius = 72.0f; // drawn ring, hover segment, spokes
    static constexpr float kDiscRadius = 122.0f;
    static constexpr float kIconRadius = 53.0f;
    static constexpr float kNameRadius = 90.0f;
    static constexpr int kNumSectors = 8;

    // lookAndFeel may be null: the menu then paints with the default accent
    // and JUCE's default face.
    RadialFilterMenu (int type, const juce::String& titleText, VelaLookAndFeel* strataLookAndFeel);
    ~RadialFilterMenu() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusLost (FocusChangeType) override;

    // Sector under an offset (dx, dy) from the centre, y down; −1 outside the
    // ring. Radii 32 and 78 themselves belong to the ring.
    static int sectorForOffset (float dx, float dy) noexcept;

    // Sector under a point in this component's coordinates; −1 outside the ring.
    int sectorAt (juce::Point<float> localPoint) const noexcept;

    // Centre direction of sector i in screen radians (0 = right, y down).
    static float sectorCentreAngle (int sector) noexcept;

    // The Q a band gets when it is re-typed: narrow for the types that cut or
    // boost a narrow region (Bell, Notch), Butterworth for the rest.
    static float qForType (int type) noexcept;

    // The text box of sector i's name in a kSize × kSize menu, before the
    // component clips it.
    static juce::Rectangle<float> nameBoxForSector (int sector, float width, float height) noexcept;

    int getHoveredSector() const noexcept { return hoveredSector; }
    bool isDismissed() const noexcept { return dismissed; }

    std::function<void()> onDismiss;
    std::function<void (int)> onSelect;
    int currentType = 0;
    juce::String title;

private:
    void dismiss();
    juce::Colour accent() const;

    VelaLookAndFeel* strata = nullptr;
    int hoveredSector = -1;
    bool dismissed = false; // hiding a focused menu also reports focus loss; close once

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RadialFilterMenu)
};

//==============================================================================
// The pieces the editor's showFilterTypeMenu is made of.

// Top-left corner of a menu centred on the band's point (anchorX, anchorY) and
// pushed inside an editor of the given size. With an empty graph area the menu
// goes to the top edge.
juce::Point<int> radialMenuTopLeft (int anchorX, float anchorY, bool graphIsEmpty,
                                    int editorWidth, int editorHeight) noexcept;

// The band's current type as the menu shows it: "bandType" + band,
// denormalised and truncated; 0 when the parameter is missing.
int readBandFilterType (juce::AudioProcessorValueTreeState& parameters, int band);

// Writes a chosen type and the Q that suits it to the band's parameters as one
// edit (one host gesture, one undo step). A missing parameter is skipped.
void applyFilterTypeChoice (VelaProcessor& processor, int band, int type);

// Replaces the menu held in menuSlot (deleting the old one) with a new menu at
// topLeft, adds it to parent, shows it and gives it keyboard focus. menuSlot
// must live exactly as long as parent (a member of it): when the menu closes,
// a job posted to the message queue removes and deletes it, and that job does
// nothing once parent or this menu is gone. Returns the new menu.
RadialFilterMenu* openRadialFilterMenu (juce::Component& parent,
                                        std::unique_ptr<RadialFilterMenu>& menuSlot,
                                        juce::Point<int> topLeft, int currentType,
                                        const juce::String& title, VelaLookAndFeel* lookAndFeel,
                                        std::function<void (int)> onSelect);

// The whole "open the filter-type menu for a band" step: reads the band's
// type, centres the menu on (bandX, y of the display designer's gain for the
// band inside graphBounds), and on a choice writes type and Q through
// applyFilterTypeChoice. title is the text shown in the middle (the editor
// passes its rounded frequency followed by " Hz").
RadialFilterMenu* showFilterTypeMenuForBand (juce::Component& editor,
                                             std::unique_ptr<RadialFilterMenu>& menuSlot,
                                             VelaProcessor& processor, VelaLookAndFeel* lookAndFeel,
                                             int band, int bandX, juce::Rectangle<float> graphBounds,
                                             const juce::String& title);
