#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's look and feel: a near-black rack style with one hot-pink
// accent. Besides the JUCE drawing overrides it carries the palette the
// editor's own painters read, the knob and key-cap painters and the painters
// of the rack hardware (faceplate, rack plates, silkscreened legends).
//
// The member functions live in several files of style/ by concern:
// VelaLookAndFeel.cpp (typefaces and fonts), VelaPalette.cpp (palette,
// colour ids, labels), VelaButtons.cpp (buttons, toggles, text editors,
// combo boxes), VelaMenus.cpp (popup menus, tooltips), VelaKnobs.cpp
// (knobs, key caps) and VelaHardware.cpp (faceplate, rack plates,
// silkscreen, resampling).
class VelaLookAndFeel : public juce::LookAndFeel_V4
{
public:
    VelaLookAndFeel();
    ~VelaLookAndFeel() override;

    //==============================================================================
    // Overrides, in the order of JUCE's virtual table.
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider&) override;
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    //==============================================================================
    // Palette (0xAARRGGBB), fixed at construction; the editor's painters read it.
    const juce::Colour plateColour { 0xFF120C16 };
    const juce::Colour windowColour { 0xFF0D0711 };
    const juce::Colour graphColour { 0xFF18121D };
    const juce::Colour accentColour { 0xFFFF2896 };
    const juce::Colour accentLightColour { accentColour.interpolatedWith (juce::Colours::white, 0.72f) };
    const juce::Colour textColour { 0xFFE0E0E0 };
    const juce::Colour dimTextColour { 0xFF707078 };
    const juce::Colour faintTextColour { 0xFF484850 };
    const juce::Colour graphShadeColour { 0xFF0A070C };
    const juce::Colour gridColour { 0xFF404048 };
    // The side channel's curve, beside the mid channel's in the accent colour.
    const juce::Colour sideCurveColour { 0xFF3CC8FF };
    // How strongly a band above Nyquist (silent at this sample rate) still shows:
    // its graph marker, strip column and list row all fade to this opacity.
    static constexpr float unavailableBandAlpha = 0.3f;
    // A bypassed band is still shown (so it can be brought back), dimmed.
    static constexpr float bypassedBandAlpha = 0.45f;

    //==============================================================================
    // Public painters.

    // The knob: track, value arc, body, rim light and pointer.
    void drawVelaKnob (juce::Graphics&, int x, int y, int width, int height,
                       float sliderPos, float startAngle, float endAngle) const;

    // A coloured key cap (the about card's buttons).
    static void paintKeyCap (juce::Graphics&, juce::Rectangle<float> bounds, juce::Colour colour,
                             bool pressed, bool hovered);

    // The main faceplate texture over the given area.
    void paintFaceplate (juce::Graphics&, juce::Rectangle<int> area) const;

    // One rack plate built from the embedded plate map: side 0 as stored (left
    // plate), side 1 mirrored left to right (right plate).
    void paintVelaRackPlate (juce::Graphics&, juce::Rectangle<float> area, int side) const;

    // The same from a given map; an invalid map gives the plain plate fill.
    void paintVelaRackPlate (juce::Graphics&, juce::Rectangle<float> area, int side,
                             const juce::Image& plateMap) const;

    // A printed legend with its drop shadow shadowOffset px below it.
    void paintSilkscreen (juce::Graphics&, const juce::Path& legend, float shadowOffset) const;

    // A new ARGB image of the given size, resampled from source by area
    // averaging (for enlarging as well as reducing).
    static juce::Image areaDownsample (const juce::Image& source, int width, int height);

    // The text editor frame for a given focus state; drawTextEditorOutline
    // calls it with the editor's real focus.
    void paintTextEditorOutline (juce::Graphics&, int width, int height, bool focused) const;

    // Whether a coloured button's colour gets the warm gloss and the stronger
    // accent rim: bright enough, not grey, hue strictly between 0.06 and 0.18.
    static bool isWarmColour (juce::Colour colour);

    // The plate map decoded from the embedded PNG on first use.
    static const juce::Image& velaPlateMap();

    //==============================================================================
    // Typefaces and fonts.

    // Process-wide handles of the three embedded Archivo weights. Each is
    // created from the compiled-in font bytes on its first call and never
    // replaced; a face that cannot be created stays null for the whole run.
    static const juce::Typeface::Ptr& getUiRegularTypeface();
    static const juce::Typeface::Ptr& getUiMediumTypeface();
    static const juce::Typeface::Ptr& getUiSemiBoldTypeface();

    juce::Font getValueFont (float height) const;
    juce::Font getGeorgiaFont (float height) const;    // same as getValueFont
    juce::Font getSubtitleFont (float height) const;   // same as getValueFont
    juce::Font getCustomLabelFont (float height) const;
    juce::Font velaLabelFont() const;

    // A font of the given face and height; JUCE's default typeface when the
    // face is null.
    static juce::Font fontFor (const juce::Typeface::Ptr& face, float height);

private:
    // The plate map resampled to a rack ear's size: both ears of a window
    // share one size, so the second is painted from the first one's work.
    const juce::Image& resampledPlateMap (const juce::Image& plateMap, int width, int height) const;
    mutable juce::Image resampledPlateSource, resampledPlate;

    // Seeds the text editors' noise so that an editor's specks stay put
    // between repaints.
    static int noiseSeedFor (const juce::Component&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelaLookAndFeel)
};
