/*
 * Paints the editor window as three horizontal spans: a left ear up to 48 wide, a right ear up to
 * 48 wide, and the faceplate between them. paint draws the faceplate and seams outside the graph,
 * then the header, the graph through GraphView, and the panel section boxes, each only when the
 * clip touches it. The ears, faceplate and title are cached as images rendered at the physical
 * pixel scale and drawn snapped to that grid. backgroundsStale, the scale and the header rectangle
 * decide when they are rendered again.
 */
#include "editor/VelaEditor.h"
#include "editor/graph/GraphView.h"

#include <cmath>

namespace
{
const juce::Colour kSeamColour (0xFF050608);
const juce::Colour kCaptionColour (0xFF8C8D95);

// Floored at 0.5, so every image scale and every divisor in drawSnapped derived from it is
// positive.
float physicalScale (juce::Graphics& g)
{
    return juce::jmax (0.5f, g.getInternalContext().getPhysicalPixelScaleFactor());
}

// An ARGB image of round(size · s) pixels with its graphics scaled by s, or an
// invalid image when a side would be zero.
juce::Image renderScaled (juce::Rectangle<float> logical, float s, const std::function<void (juce::Graphics&)>& draw)
{
    // Example: a 48 × 600 region at s = 1.5 gives a 72 × 900 image; a zero-width faceplate gives
    // an invalid image, which the caller treats as collapsed.
    const int w = juce::roundToInt (logical.getWidth() * s), h = juce::roundToInt (logical.getHeight() * s);
    if (w <= 0 || h <= 0)
        return {};
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (s));
    draw (g);
    return image;
}

// Draws an image rendered at scale s with its region's origin on the
// physical pixel grid, at full opacity whatever colour was set last.
void drawSnapped (juce::Graphics& g, const juce::Image& image, juce::Point<float> origin, float s)
{
    g.setOpacity (1.0f);
    // Example with s = 1.5: origin x = 48.3 is 72.45 physical pixels, rounds to 72 and is drawn at
    // 48.0; the size is divided back by s so the image covers its logical area.
    const float x = (float) juce::roundToInt (origin.x * s) / s, y = (float) juce::roundToInt (origin.y * s) / s;
    g.drawImage (image, { x, y, (float) image.getWidth() / s, (float) image.getHeight() / s });
}

void fillSectionBox (juce::Graphics& g, juce::Rectangle<float> box)
{
    // Boxes narrower than one pixel are not drawn, including the zero or negative widths
    // panelSectionBoxes gives on a narrow panel.
    if (box.getWidth() < 1.0f)
        return;
    // The half-pixel inset puts the one-pixel outline on pixel centres.
    const juce::Rectangle<float> r (box.getX() + 0.5f, box.getY() + 0.5f, juce::jmax (0.0f, box.getWidth() - 1.0f),
                                    juce::jmax (0.0f, box.getHeight() - 1.0f));
    g.setColour (juce::Colours::white.withAlpha (0.018f));
    g.fillRoundedRectangle (r, 6.0f);
    g.setColour (juce::Colours::white.withAlpha (0.09f));
    g.drawRoundedRectangle (r, 6.0f, 1.0f);
}
}

// The window: rack ears and faceplate, the header with the title, the graph
// and the panel's section boxes. The knobs and buttons draw themselves.
void VelaEditor::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds();
    // Example: W = 1000 gives L = 48, R = 48, F = 904; W = 60 gives L = 48, R = 12, F = 0; W = 30
    // gives L = 30 with no right ear or faceplate.
    const int W = b.getWidth(), H = b.getHeight();
    const int L = juce::jmin (W, 48);
    const int R = juce::jmin (W - L, 48);
    const int F = W - L - R;
    const int innerLeft = b.getX() + L;

    const auto graph = graphArea();
    const int hh = graph.getY() - b.getY(), gh = graph.getHeight();

    {
        // The graph's cached background is opaque and already holds the
        // faceplate and seams beneath it: painting them there too would only
        // be overdrawn.
        juce::Graphics::ScopedSaveState save (g);
        g.excludeClipRegion (graph);
        paintFaceAndSeams (g);
    }

    const juce::Rectangle<int> header (innerLeft, b.getY(), F, hh);
    if (g.clipRegionIntersects (header))
        paintHeader (g, header);

    if (g.clipRegionIntersects (graph))
        graphView->paintGraph (g);

    // rest is the height below the graph; up to 5 of it is a gap and the panel takes the
    // remainder, which may be zero.
    const int rest = H - hh - gh;
    const int gap = juce::jmin (rest, 5);
    const juce::Rectangle<int> panel (innerLeft, b.getY() + hh + gh + gap, F, rest - gap);
    if (g.clipRegionIntersects (panel))
        paintPanelSections (g, panel);

    backgroundsStale = false;
}

void VelaEditor::paintFaceAndSeams (juce::Graphics& g)
{
    const auto b = getLocalBounds();
    const int W = b.getWidth(), H = b.getHeight();
    const int L = juce::jmin (W, 48);
    const int R = juce::jmin (W - L, 48);
    const int innerLeft = b.getX() + L, innerRight = innerLeft + W - L - R;

    paintHardware (g, b, L, R);

    // A two-pixel dark seam is centred on each inner edge, then a faint one-pixel highlight sits
    // just inside it on the faceplate side.
    g.setColour (kSeamColour);
    g.fillRect (innerLeft - 1, b.getY(), 2, H);
    g.fillRect (innerRight - 1, b.getY(), 2, H);
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.fillRect (innerLeft + 1, b.getY(), 1, H);
    g.fillRect (innerRight - 2, b.getY(), 1, H);
}

void VelaEditor::paintHardware (juce::Graphics& g, juce::Rectangle<int> b, int L, int R)
{
    const int H = b.getHeight(), F = b.getWidth() - L - R;
    const juce::Rectangle<float> left ((float) b.getX(), (float) b.getY(), (float) L, (float) H);
    const juce::Rectangle<float> right ((float) (b.getRight() - R), (float) b.getY(), (float) R, (float) H);
    const juce::Rectangle<float> face ((float) (b.getX() + L), (float) b.getY(), (float) F, (float) H);

    const float s = physicalScale (g);
    // All three images are dropped together when the backgrounds are marked stale or the physical
    // scale moves by more than 0.001, for example from 1.0 to 2.0.
    if (backgroundsStale || std::abs (s - hardwareScale) > 0.001f)
    {
        hardwareScale = s;
        leftEarImage = rightEarImage = faceplateImage = {};
        backgroundsStale = false; // the graph's background draws this again within the same paint
    }

    // Each image is rendered when a paint first shows part of it: a repaint
    // of the graph alone after a scale change needs the faceplate only.
    bool rendered = false, collapsed = false;
    // Skips images still cached or outside the clip; a render that comes back invalid, because a
    // side rounds to zero, marks the window collapsed.
    const auto renderShown = [&] (juce::Image& image, juce::Rectangle<float> area, const std::function<void (juce::Graphics&)>& draw)
    {
        if (image.isValid() || ! g.clipRegionIntersects (area.getSmallestIntegerContainer()))
            return;
        image = renderScaled (area.withZeroOrigin(), s, draw);
        rendered = true;
        collapsed = collapsed || ! image.isValid();
    };
    renderShown (leftEarImage, left, [&] (juce::Graphics& ig) { lookAndFeel.paintVelaRackPlate (ig, left.withZeroOrigin(), 0); });
    renderShown (rightEarImage, right, [&] (juce::Graphics& ig) { lookAndFeel.paintVelaRackPlate (ig, right.withZeroOrigin(), 1); });
    renderShown (faceplateImage, face, [&] (juce::Graphics& ig) { lookAndFeel.paintFaceplate (ig, face.withZeroOrigin().toNearestInt()); });
    // Counts paints that rendered at least one image, not images.
    if (rendered)
        ++hardwareRenders;

    // Images left unrendered because the clip missed them are still invalid and are skipped.
    if (! collapsed)
    {
        juce::Graphics::ScopedSaveState save (g);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        for (const auto& [image, area] : { std::pair (&leftEarImage, left), std::pair (&rightEarImage, right), std::pair (&faceplateImage, face) })
            if (image->isValid())
                drawSnapped (g, *image, area.getPosition(), s);
        return;
    }

    // A collapsed window has no images to cache: paint what has a size directly.
    g.fillAll (lookAndFeel.windowColour);
    lookAndFeel.paintVelaRackPlate (g, left, 0);
    lookAndFeel.paintVelaRackPlate (g, right, 1);
    if (! face.isEmpty())
        lookAndFeel.paintFaceplate (g, face.toNearestInt());
    backgroundsStale = true;
}

void VelaEditor::paintHeader (juce::Graphics& g, juce::Rectangle<int> header)
{
    const int innerLeft = header.getX(), F = header.getWidth(), hh = header.getHeight(), y = header.getY();
    const int innerRight = innerLeft + F;

    g.setColour (lookAndFeel.windowColour);
    g.fillRect (innerLeft + 3, y, F - 6, hh);
    g.setColour (juce::Colours::white.withAlpha (0.05f));
    g.fillRect (innerLeft + 3, y, F - 6, 1);

    // titleX is clamped so titleW never goes negative: F = 904 gives titleX = innerLeft + 18 and
    // titleW = 868; F = 20 gives titleW = 0.
    const int titleX = juce::jmin (innerLeft + 18, innerRight - 18);
    const int titleW = innerRight - 18 - titleX;
    const float s = physicalScale (g);
    // The title renders at twice the physical scale (s = 1.5 gives 3), except at the 0.5 floor,
    // where it uses 1.
    const float s2 = s > 0.5f ? 2.0f * s : 1.0f;
    // Re-rendered only when invalid, when the header rectangle changes or when s2 moves by more
    // than 0.001; titleRenders counts these renders.
    if (! titleValid || header != titleKey || std::abs (s2 - titleScale) > 0.001f)
    {
        titleKey = header;
        titleScale = s2;
        titleImage = renderScaled (header.toFloat().withZeroOrigin(), s2, [&] (juce::Graphics& ig)
        {
            juce::GlyphArrangement glyphs;
            // Glyph positions are relative to the header's origin, so the text starts titleX −
            // innerLeft in (18 on a wide header) and is fitted to one line.
            glyphs.addFittedText (VelaLookAndFeel::fontFor (VelaLookAndFeel::getUiSemiBoldTypeface(), 26.0f)
                                      .withExtraKerningFactor (0.12f),
                                  eqProcessor.getName(), (float) (titleX - innerLeft), 0.0f, (float) titleW, (float) hh,
                                  juce::Justification::centredLeft, 1);
            juce::Path legend;
            glyphs.createPath (legend);
            lookAndFeel.paintSilkscreen (ig, legend, 1.0f);
        });
        titleValid = true;
        ++titleRenders;
    }
    if (titleImage.isValid())
    {
        juce::Graphics::ScopedSaveState save (g);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        drawSnapped (g, titleImage, header.getPosition().toFloat(), s2);
    }

    g.setColour (lookAndFeel.dimTextColour);
    g.setFont (VelaLookAndFeel::fontFor (VelaLookAndFeel::getUiRegularTypeface(), 10.0f));
    g.drawText ("121-BAND MUSICAL EQUALIZER", titleX, y, titleW, hh, juce::Justification::centredRight, false);

    const float hairX = (float) innerLeft + 3.0f, hairW = (float) (F - 6);
    if (hairW > 0.0f)
    {
        const auto white = juce::Colours::white;
        // The hairline is at 35% of its alpha at both ends and reaches full alpha 1.5 pixels in
        // from each; edge stops at 0.5 under 3 pixels wide so the middle stops never cross.
        // Example: hairW = 898 gives edge ≈ 0.00167.
        juce::ColourGradient hairline (white.withAlpha (0.09f * 0.35f), hairX, 0.0f, white.withAlpha (0.09f * 0.35f), hairX + hairW, 0.0f, false);
        const double edge = juce::jmin (0.5, 1.5 / (double) hairW);
        hairline.addColour (edge, white.withAlpha (0.09f));
        hairline.addColour (1.0 - edge, white.withAlpha (0.09f));
        g.setGradientFill (hairline);
        g.fillRect (juce::Rectangle<float> (hairX, (float) (y + hh - 1), hairW, 1.0f));
    }
}

std::array<juce::Rectangle<int>, 3> VelaEditor::panelSectionBoxes (juce::Rectangle<int> panel)
{
    // Example for a 1000-wide panel: pw = 972, cx = x0 + 486; the left and right boxes are 206
    // wide, the middle 540 wide centred on cx, with 10-pixel gaps. When pw / 2 is 280 or less the
    // side boxes have no positive width.
    const int x0 = panel.getX() + 14;
    const int pw = juce::jmax (0, panel.getWidth() - 28);
    const int cx = x0 + pw / 2;
    const int top = panel.getY() + 6;
    const int ph = juce::jmax (0, panel.getHeight() - 12);
    return { juce::Rectangle<int> (x0, top, cx - 280 - x0, ph),
             juce::Rectangle<int> (cx - 270, top, 540, ph),
             juce::Rectangle<int> (cx + 280, top, x0 + pw - (cx + 280), ph) };
}

void VelaEditor::paintPanelSections (juce::Graphics& g, juce::Rectangle<int> panel)
{
    g.setFont (lookAndFeel.velaLabelFont());
    const auto sw = activeSwitch.getBounds();

    // In overlay mode no section boxes are drawn: a one-pixel rule marks the top of the bottom
    // bar, at most 44 tall, and the ACTIVE caption sits right of the switch instead of below it.
    if (overlayMode)
    {
        const int W = getWidth();
        const int barTop = getHeight() - juce::jmin (getHeight(), 44);
        g.setColour (juce::Colours::white.withAlpha (0.09f));
        g.fillRect (60, barTop, juce::jmax (0, W - 96) - 24, 1);
        g.setColour (kCaptionColour);
        g.drawText ("ACTIVE", sw.getRight() + 6, sw.getCentreY() - 6, 50, 12, juce::Justification::centredLeft, false);
        return;
    }

    for (const auto& box : panelSectionBoxes (panel))
        fillSectionBox (g, box.toFloat());

    g.setColour (kCaptionColour);
    g.drawText ("ACTIVE", sw.getCentreX() - 30, sw.getBottom() + 5, 60, 12, juce::Justification::centred, false);
}
