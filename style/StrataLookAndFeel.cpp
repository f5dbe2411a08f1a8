#include "style/StrataLookAndFeel.h"

#include "KiteEQData.h"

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

const juce::Typeface::Ptr& StrataLookAndFeel::getUiRegularTypeface()
{
    static const juce::Typeface::Ptr tf = createEmbeddedTypeface (KiteEQData::ArchivoRegular_ttf,
                                                                  KiteEQData::ArchivoRegular_ttfSize);
    return tf;
}

const juce::Typeface::Ptr& StrataLookAndFeel::getUiMediumTypeface()
{
    static const juce::Typeface::Ptr tf = createEmbeddedTypeface (KiteEQData::ArchivoMedium_ttf,
                                                                  KiteEQData::ArchivoMedium_ttfSize);
    return tf;
}

const juce::Typeface::Ptr& StrataLookAndFeel::getUiSemiBoldTypeface()
{
    static const juce::Typeface::Ptr tf = createEmbeddedTypeface (KiteEQData::ArchivoSemiBold_ttf,
                                                                  KiteEQData::ArchivoSemiBold_ttfSize);
    return tf;
}

juce::Font StrataLookAndFeel::fontFor (const juce::Typeface::Ptr& face, float height)
{
    if (face == nullptr)
        return juce::Font().withHeight (height);

    return juce::Font (face).withHeight (height);
}

juce::Font StrataLookAndFeel::getValueFont (float height) const
{
    return fontFor (getUiRegularTypeface(), height);
}

juce::Font StrataLookAndFeel::getGeorgiaFont (float height) const
{
    return getValueFont (height);
}

juce::Font StrataLookAndFeel::getSubtitleFont (float height) const
{
    return getValueFont (height);
}

juce::Font StrataLookAndFeel::getCustomLabelFont (float height) const
{
    return fontFor (getUiMediumTypeface(), height);
}

juce::Font StrataLookAndFeel::velaLabelFont() const
{
    return fontFor (getUiMediumTypeface(), 10.5f).withExtraKerningFactor (0.08f);
}

juce::Font StrataLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return fontFor (getUiMediumTypeface(), 12.0f);
}

juce::Font StrataLookAndFeel::getPopupMenuFont()
{
    return fontFor (getUiRegularTypeface(), 14.0f);
}
