/*
 * Helpers for the graph painter's cached image layers and curve paths. Layer images are rendered
 * at a pixel scale s, so makeLayerImage and clearLayerImage size them at ceil(size × s).
 * occupiedRuns finds the 32 × 16 tiles holding visible pixels, and drawLayer or drawLayerRuns
 * blits them back at 1/s, with origins snapped to whole physical pixels.
 */
#include "editor/graph/GraphLayers.h"

#include <algorithm>
#include <cmath>

namespace GraphLayers
{
void drawLayer (juce::Graphics& g, const juce::Image& image, juce::Point<float> origin, float s, float opacity)
{
    g.setOpacity (opacity);
    // With s = 2 an origin of 10.3 becomes round(20.6) / 2 = 10.5, and the image's w pixels cover
    // w / s logical units, one image pixel per physical pixel.
    const auto x = (float) juce::roundToInt (origin.x * s) / s;
    const auto y = (float) juce::roundToInt (origin.y * s) / s;
    g.drawImage (image, { x, y, (float) image.getWidth() / s, (float) image.getHeight() / s });
}

std::vector<juce::Rectangle<int>> occupiedRuns (const juce::Image& image, juce::Range<int> rows)
{
    constexpr int kTileW = 32, kTileH = 16;
    std::vector<juce::Rectangle<int>> runs;
    // Only valid ARGB images are scanned, since the alpha byte is read at indexA; any other image
    // yields no runs.
    if (! image.isValid() || image.getFormat() != juce::Image::ARGB)
        return runs;

    // Rows outside the image are dropped; the last band of tiles may be shorter than 16 rows,
    // which h handles.
    rows = rows.getIntersectionWith ({ 0, image.getHeight() });
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    const int columns = (image.getWidth() + kTileW - 1) / kTileW;
    std::vector<bool> occupied ((size_t) columns);
    for (int top = rows.getStart(); top < rows.getEnd(); top += kTileH)
    {
        const int h = std::min (kTileH, rows.getEnd() - top);
        std::fill (occupied.begin(), occupied.end(), false);
        for (int y = top; y < top + h; ++y)
        {
            const auto* row = data.getLinePointer (y);
            for (int x = 0; x < image.getWidth(); ++x)
                if (row[x * data.pixelStride + juce::PixelARGB::indexA] != 0)
                {
                    occupied[(size_t) (x / kTileW)] = true;
                    x = (x / kTileW + 1) * kTileW - 1; // the rest of this tile cannot add anything
                }
        }
        for (int c = 0; c < columns;)
        {
            if (! occupied[(size_t) c])
            {
                ++c;
                continue;
            }
            const int first = c;
            while (c < columns && occupied[(size_t) c])
                ++c;
            const int left = first * kTileW;
            // Adjacent occupied tiles in a band merge into one rectangle, cut at the image's right
            // edge. With width 100 there are 4 columns, and a run over tiles 2–3 spans x 64 to
            // 100.
            runs.push_back ({ left, top, std::min (c * kTileW, image.getWidth()) - left, h });
        }
    }
    return runs;
}

void drawLayerRuns (juce::Graphics& g, const juce::Image& image, const std::vector<juce::Rectangle<int>>& runs,
                    juce::Point<float> origin, float s)
{
    for (const auto& run : runs)
        drawLayer (g, image.getClippedImage (run), origin + run.getPosition().toFloat() / s, s);
}

juce::Image makeLayerImage (juce::Rectangle<int> area, float s, juce::Image::PixelFormat format)
{
    // Rounded up so the image covers the whole area: 101 units at scale 1.5 give 152 pixels.
    const int w = (int) std::ceil ((float) area.getWidth() * s);
    const int h = (int) std::ceil ((float) area.getHeight() * s);
    if (w <= 0 || h <= 0)
        return {};
    return juce::Image (format, w, h, true);
}

bool clearLayerImage (juce::Image& image, juce::Rectangle<int> area, float s)
{
    // An image of the same size is cleared and reused instead of reallocated; a size change makes
    // a new ARGB image, which is invalid when a side is zero.
    if (image.getWidth() != (int) std::ceil ((float) area.getWidth() * s)
        || image.getHeight() != (int) std::ceil ((float) area.getHeight() * s))
        image = makeLayerImage (area, s);
    else
        image.clear (image.getBounds());
    return image.isValid();
}

juce::Path pathThrough (const std::vector<juce::Point<float>>& points)
{
    juce::Path p;
    if (points.empty())
        return p;
    // Reserves space up front so the path's storage need not grow while the points are added; no
    // points give an empty path.
    p.preallocateSpace ((int) points.size() * 3 + 8);
    p.startNewSubPath (points.front());
    for (size_t i = 1; i < points.size(); ++i)
        p.lineTo (points[i]);
    return p;
}

juce::Path areaDownTo (const std::vector<juce::Point<float>>& points, float baseY)
{
    juce::Path p;
    if (points.empty())
        return p;
    p.preallocateSpace ((int) points.size() * 3 + 12);
    p.startNewSubPath (points.front().x, baseY);
    for (const auto& point : points)
        p.lineTo (point);
    p.lineTo (points.back().x, baseY);
    p.closeSubPath();
    return p;
}

juce::PathStrokeType roundStroke (float width)
{
    // Curved joins and rounded caps give sharp bends in the point sequence rounded rather than
    // mitred corners.
    return juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
}
}
