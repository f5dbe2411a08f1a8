#include "style/VelaLookAndFeel.h"

#include "VelaData.h"

namespace
{
juce::Typeface::Ptr createEmbeddedTypeface (const char* data, int size)
{
    if (data == nullptr || size <= 0)
        return nullptr;

    auto face = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);

    // On Linux JUCE returns an object even when FreeType rejects the bytes; such
    // a face has no family name and draws nothing, so treat it as not created.
    if (face == nullptr || face->getName().isEmpty())
        return nullptr;

    // Load a glyph while the caller's static handle is still being initialised.
    // JUCE's leak counters for glyphs and paths are then created before the
    // handle and destroyed after it at exit, so the glyphs the handle still
    // caches then are not reported as leaks.
    face->getStringWidth ("H");

    return face;
}
} // namespace

const juce::Typeface::Ptr& VelaLookAndFeel::getUiRegularTypeface()
{
    static const juce::Typeface::Ptr tf = createEmbeddedTypeface (VelaData::ArchivoRegular_ttf,
                                                                  VelaData::ArchivoRegular_ttfSize);
    return tf;
}

const juce::Typeface::Ptr& VelaLookAndFeel::getUiMediumTypeface()
{
    static const juce::Typeface::Ptr tf = createEmbeddedTypeface (VelaData::ArchivoMedium_ttf,
                                                                  VelaData::ArchivoMedium_ttfSize);
    return tf;
}

const juce::Typeface::Ptr& VelaLookAndFeel::getUiSemiBoldTypeface()
{
    static const juce::Typeface::Ptr tf = createEmbeddedTypeface (VelaData::ArchivoSemiBold_ttf,
                                                                  VelaData::ArchivoSemiBold_ttfSize);
    return tf;
}

juce::Font VelaLookAndFeel::fontFor (const juce::Typeface::Ptr& face, float height)
{
    if (face == nullptr)
        return juce::Font().withHeight (height);

    return juce::Font (face).withHeight (height);
}

juce::Font VelaLookAndFeel::getValueFont (float height) const
{
    return fontFor (getUiRegularTypeface(), height);
}

juce::Font VelaLookAndFeel::getGeorgiaFont (float height) const
{
    return getValueFont (height);
}

juce::Font VelaLookAndFeel::getSubtitleFont (float height) const
{
    return getValueFont (height);
}

juce::Font VelaLookAndFeel::getCustomLabelFont (float height) const
{
    return fontFor (getUiMediumTypeface(), height);
}

juce::Font VelaLookAndFeel::velaLabelFont() const
{
    return fontFor (getUiMediumTypeface(), 10.5f).withExtraKerningFactor (0.08f);
}

juce::Font VelaLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return fontFor (getUiMediumTypeface(), 12.0f);
}

juce::Font VelaLookAndFeel::getPopupMenuFont()
{
    return fontFor (getUiRegularTypeface(), 14.0f);
}
