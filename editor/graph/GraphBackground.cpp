// The graph's cached background: the panel, the grid and the frequency labels.

#include "editor/graph/GraphPainter.h"

#include "editor/graph/GraphLayers.h"
#include "editor/graph/GraphView.h"
#include "style/VelaLookAndFeel.h"

#include <cmath>

using namespace GraphLayers;

namespace
{
// The graph's panel: a rounded box inset from the graph's area.
juce::Rectangle<float> panelOutline (juce::Rectangle<int> area)
{
    const auto a = area.toFloat();
    // Example: an area at (0, 0) of 600 by 300 gives a panel at (12, 6) of 576 by 288.
    return { a.getX() + 12.0f, a.getY() + 6.0f, a.getWidth() - 24.0f, a.getHeight() - 12.0f };
}

// Leaves out of g's clip what the panel's opaque shade covers whole (its box
// less the rounded corners, with a pixel to spare for antialiasing): what is
// drawn there before the shade never shows.
void excludePanelShade (juce::Graphics& g, juce::Rectangle<int> area)
{
    const auto shade = panelOutline (area).reduced (2.0f);
    constexpr float corner = 6.0f;
    // The two bands form a cross: the shade narrowed by the corner radius and the shade shortened
    // by it. Together they cover all of the shade except its four corner squares. For the 576 by
    // 288 panel above, the shade is (14, 8, 572, 284), so the bands are (20, 8, 560, 284) and (14,
    // 14, 572, 272).
    for (const auto& band : { shade.reduced (corner, 0.0f), shade.reduced (0.0f, corner) })
        if (! band.isEmpty())
            g.excludeClipRegion (juce::Rectangle<int>::leftTopRightBottom ((int) std::ceil (band.getX()), (int) std::ceil (band.getY()),
                                                                        (int) std::floor (band.getRight()),
                                                                        (int) std::floor (band.getBottom())));
}
}

void GraphPainter::paintBackground (juce::Graphics& g, juce::Rectangle<int> area, float scale)
{
    // The image is rebuilt when the size, the scale (kept in thousandths, so 1.25 becomes 1250) or
    // the accent colour changes.
    const auto key = std::make_tuple (area.getWidth(), area.getHeight(), juce::roundToInt (scale * 1000.0f),
                                      view.lookAndFeel.accentColour.getARGB());
    if (key != backgroundKey || ! backgroundImage.isValid())
    {
        backgroundKey = key;
        backgroundImage = makeLayerImage (area, scale, juce::Image::RGB);
        if (backgroundImage.isValid())
        {
            // Opaque, with the faceplate beneath it, so the editor skips the
            // faceplate here and the blit is a copy rather than a blend.
            juce::Graphics ig (backgroundImage);
            // The area's scaled and rounded origin lands on pixel (0, 0) of the image. For
            // example, x = 100 at scale 1.25 shifts by -125.
            ig.addTransform (juce::AffineTransform::scale (scale).translated ((float) -juce::roundToInt ((float) area.getX() * scale),
                                                                              (float) -juce::roundToInt ((float) area.getY() * scale)));
            {
                // The saved state limits the exclusion to the backdrop, so renderBackground starts
                // again from the full clip.
                juce::Graphics::ScopedSaveState save (ig);
                excludePanelShade (ig, area);
                view.paintBackdrop (ig);
            }
            renderBackground (ig, area);
            ++backgroundBuilds;
        }
    }

    if (backgroundImage.isValid())
        drawLayer (g, backgroundImage, area.getPosition().toFloat(), scale);
}

void GraphPainter::renderBackground (juce::Graphics& g, juce::Rectangle<int> area) const
{
    const auto& laf = view.lookAndFeel;
    const auto outer = panelOutline (area);
    if (outer.isEmpty())
        return;

    {
        // The graph colour shows only where the shade does not cover it whole: the corners and the
        // antialiased rim.
        juce::Graphics::ScopedSaveState save (g);
        excludePanelShade (g, area);
        g.setColour (laf.graphColour);
        g.fillRoundedRectangle (outer, 6.0f);
    }
    g.setColour (laf.graphShadeColour);
    g.fillRoundedRectangle (outer.reduced (1.0f), 5.0f);
    g.setColour (juce::Colours::white.withAlpha (0.09f));
    g.drawRoundedRectangle (outer.reduced (0.5f), 6.0f, 1.0f);

    const auto gb = view.graphBounds;
    // An empty plot gets its panel but no grid or labels.
    if (gb.getWidth() <= 0.0f || gb.getHeight() <= 0.0f)
        return;

    const float right = gb.getRight(), bottom = gb.getBottom();
    // Labels take a strip 13 px high at the bottom. Vertical lines stop 2 px above it, and jmax
    // keeps their height from going negative.
    const float labelTop = bottom - 13.0f;
    g.setColour (juce::Colours::white.withAlpha (0.03f));
    for (double hz : { 20.0, 30.0, 50.0, 100.0, 200.0, 300.0, 500.0, 1000.0, 2000.0, 3000.0, 5000.0, 10000.0, 20000.0 })
        g.fillRect (juce::Rectangle<float> (view.freqToX (hz), gb.getY(), 1.0f, juce::jmax (0.0f, labelTop - 2.0f - gb.getY())));
    for (float db : { 12.0f, 6.0f, 0.0f, -6.0f, -12.0f })
        g.fillRect (juce::Rectangle<float> (gb.getX() + 22.0f, view.gainToY (db), juce::jmax (0.0f, right - gb.getX() - 22.0f), 1.0f));

    g.setFont (laf.getValueFont (9.0f));
    g.setColour (labelColour.withAlpha (0.62f));
    const std::pair<double, const char*> labels[] = { { 20.0, "20" },   { 50.0, "50" },   { 100.0, "100" }, { 200.0, "200" },
                                                      { 500.0, "500" }, { 1000.0, "1k" }, { 2000.0, "2k" }, { 5000.0, "5k" },
                                                      { 10000.0, "10k" }, { 20000.0, "20k" } };
    for (const auto& [hz, text] : labels)
    {
        const float x = view.freqToX (hz);
        juce::Rectangle<float> box (x - 17.0f, labelTop, 34.0f, 11.0f);
        auto justification = juce::Justification::centred;
        // A 34 px box centred on the frequency would stick out past the left edge. Instead it
        // starts at x - 2, but no further left than 1 px inside the plot, and the text is
        // left-justified.
        if (x - 17.0f < gb.getX() + 1.0f)
        {
            box.setX (juce::jmax (gb.getX() + 1.0f, x - 2.0f));
            justification = juce::Justification::centredLeft;
        }
        else if (x - 17.0f > right - 35.0f)
        {
            // Near the right edge, the box sits so that its right side stays at least 1 px inside
            // the plot, and the text is right-justified.
            box.setX (juce::jmin (right - 35.0f, x - 32.0f));
            justification = juce::Justification::centredRight;
        }
        g.drawText (text, box, justification, false);
    }
}
