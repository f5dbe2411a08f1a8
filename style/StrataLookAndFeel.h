#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's look and feel. For now it carries only the shared interface
// typefaces and the fonts built on them; the drawing overrides, the palette
// and the hardware painters join it later.
class StrataLookAndFeel : public juce::LookAndFeel_V4
{
public:
    StrataLookAndFeel() = default;
    ~StrataLookAndFeel() override = default;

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

    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Font getPopupMenuFont() override;

    // A font of the given face and height; JUCE's default typeface when the
    // face is null.
    static juce::Font fontFor (const juce::Typeface::Ptr& face, float height);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StrataLookAndFeel)
};
