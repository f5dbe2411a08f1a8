#pragma once

#include <juce_core/juce_core.h>

// Value texts and roundings shared by the console strip and the band list.
namespace BandValueText
{
// Round to nearest with halves to even (−0.5 → 0, 1.5 → 2, 2.5 → 2).
int roundHalfEven (double value);

// The slope control's step 0..9 for a slope of 0..1.
int slopeStep (float slope);

// "988 Hz" below 1 kHz, else "1.0 kHz".
juce::String frequency (double hz);
// A band's note before its frequency text: "A4 · 440 Hz". Bands are notes to a
// musician, hertz to an engineer; both read the same label.
juce::String withNote (int band, const juce::String& frequencyText);
// "+3.0" for gains ≥ 0, "-2.5" below; no unit.
juce::String gain (float gainDb);
juce::String q (double q);
// The slope in dB per octave: 12 + 84 · slope, "54" for 0.5.
juce::String slope (float slope);
// A header caption: a space after every character but the last ("S L O P E").
juce::String letterSpaced (const juce::String& text);
} // namespace BandValueText
