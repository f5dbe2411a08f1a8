#pragma once

#include <juce_graphics/juce_graphics.h>

// The small curve icon of each filter type (FilterType 0..7), shared by the
// radial filter-type menu and the band markers on the graph. It uses no
// editor state, so both can call it without an editor instance.

// The icon's outline centred on (cx, cy): half-width size, height 0.6 · size.
// An unknown type gives an empty path.
juce::Path makeFilterIconPath (float cx, float cy, int type, float size);

// Strokes the icon in colour with the given thickness, curved joints and
// rounded ends. An unknown type draws nothing.
void paintFilterIcon (juce::Graphics& g, float cx, float cy, int type, float size,
                      juce::Colour colour, float thickness);
