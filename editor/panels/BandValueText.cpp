/*
 * Turns band values into display text and rounds them: frequency in Hz or kHz, gain with an
 * explicit sign, Q to two places, slope in dB per octave, a band's table name before its
 * frequency, and letter-spaced captions. Rounding to the nearest step ties to even, so a slope of
 * 0.5 gives step 4 (9 × 0.5 = 4.5) but 54 dB per octave (12 + 42, no tie).
 */
#include "editor/panels/BandValueText.h"

#include "engine/VelaEngine.h"

#include <cmath>

namespace BandValueText
{
int roundHalfEven (double value)
{
    return (int) std::nearbyint (value); // the default rounding mode ties to even
}

int slopeStep (float slope)
{
    return juce::jlimit (0, 9, roundHalfEven (9.0 * (double) slope));
}

juce::String frequency (double hz)
{
    if (hz < 1000.0)
        return juce::String (juce::roundToInt (hz)) + " Hz";
    // 1234 Hz reads "1.2 kHz"; values below 1000 are rounded to whole hertz.
    return juce::String (hz / 1000.0, 1) + " kHz";
}

juce::String withNote (int band, const juce::String& frequencyText)
{
    const auto& table = VelaEngine::getBandTable();
    // An index outside the band table leaves the frequency text unchanged.
    if (band < 0 || band >= (int) table.size())
        return frequencyText;
    return juce::String (table[(size_t) band].name) + juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 ")) + frequencyText;
}

juce::String gain (float gainDb)
{
    if (gainDb == 0.0f)
        gainDb = 0.0f; // no "+-0.0" for a negative zero
    return (gainDb >= 0.0f ? "+" : "") + juce::String (gainDb, 1);
}

juce::String q (double q)
{
    return juce::String (q, 2);
}

juce::String slope (float slope)
{
    return juce::String (roundHalfEven (12.0 + 84.0 * (double) slope));
}
juce::String letterSpaced (const juce::String& text)
{
    juce::String spaced;
    for (int i = 0; i < text.length(); ++i)
        spaced << text.substring (i, i + 1) << (i + 1 < text.length() ? " " : "");
    return spaced;
}
} // namespace BandValueText
