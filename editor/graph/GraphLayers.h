#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// Drawing helpers shared by the parts of the graph painter: cached layer
// images (made, cleared, blitted on the physical pixel grid, blitted only where
// they hold anything) and the paths and strokes the curves are drawn with.
namespace GraphLayers
{
// The grid and the dB labels.
inline const juce::Colour labelColour (0xFFAEB2BD);

// Draws an image rendered at scale s for a region starting at origin: the
// origin on the physical pixel grid, the size shrunk by s. Images are drawn
// with the context's opacity, which the colour set last would otherwise
// decide.
void drawLayer (juce::Graphics&, const juce::Image&, juce::Point<float> origin, float s, float opacity = 1.0f);

// The parts of a layer worth drawing: runs of 32 x 16 pixel tiles, row by
// row, that hold at least one pixel that is not fully transparent. Blending a
// transparent pixel leaves the picture as it was, so drawing only these runs
// gives the same picture for a fraction of the blending.
// Only the given rows are looked at: nothing is drawn outside them.
std::vector<juce::Rectangle<int>> occupiedRuns (const juce::Image&, juce::Range<int> rows);

// drawLayer for only the given runs of the image.
void drawLayerRuns (juce::Graphics&, const juce::Image&, const std::vector<juce::Rectangle<int>>& runs,
                    juce::Point<float> origin, float s);

// A new image of ceil(size · s) pixels, or an invalid one when a side would be
// zero (a collapsed window must not allocate empty images).
juce::Image makeLayerImage (juce::Rectangle<int> area, float s, juce::Image::PixelFormat format = juce::Image::ARGB);

// Leaves image a clear ARGB layer for area at scale: the same pixels cleared
// when its size still fits, else a new image. False when a side would be zero.
bool clearLayerImage (juce::Image&, juce::Rectangle<int> area, float s);

juce::Path pathThrough (const std::vector<juce::Point<float>>& points);
// The area between the points (in order of x) and baseY. The outline starts
// on baseY under the first point, so that every row of the renderer's edge
// table receives its edges in order of x: it sorts them, and sorted input is
// its fast case. The area, and so every pixel, is the same from any start.
juce::Path areaDownTo (const std::vector<juce::Point<float>>& points, float baseY);

juce::PathStrokeType roundStroke (float width);
}
