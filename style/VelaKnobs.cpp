// Knobs and key caps.

#include "style/VelaLookAndFeel.h"

void VelaLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float sliderPos, float startAngle, float endAngle, juce::Slider&)
{
    // The Slider argument is unused, so the knob depends only on geometry, position and angles.
    drawVelaKnob (g, x, y, width, height, sliderPos, startAngle, endAngle);
}

void VelaLookAndFeel::drawVelaKnob (juce::Graphics& g, int x, int y, int width, int height,
                                      float sliderPos, float startAngle, float endAngle) const
{
    // The knob sits in a square of the smaller side, centred in the box. For example, 40×30 gives
    // size 30, inset 4, r 11, arc radius 9 and body radius 7.2.
    const int size = juce::jmin (width, height);
    // Small knobs keep more of their box for the arc.
    const float inset = size < 30 ? 2.0f : 4.0f;
    const float side = (float) size - 2.0f * inset;
    const float left = (float) x + (float) (width - size) * 0.5f;
    const float top = (float) y + (float) (height - size) * 0.5f;
    const float r = side > 0.0f ? side * 0.5f : 0.0f;
    const float cx = left + inset + r, cy = top + inset + r;
    const float rt = r - 2.0f;
    const float rb = 0.8f * (r - 2.0f);
    // Linear from startAngle to endAngle. As in addCentredArc, angle 0 points up and angles grow
    // clockwise.
    const float angle = startAngle + sliderPos * (endAngle - startAngle);

    const juce::PathStrokeType arcStroke (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    // The arc is drawn only when its radius is positive, so tiny knobs show just the body or
    // nothing.
    if (rt > 0.0f)
    {
        juce::Path track;
        track.addCentredArc (cx, cy, rt, rt, 0.0f, startAngle, endAngle, true);
        g.setColour (juce::Colours::white.withAlpha (0.09f));
        g.strokePath (track, arcStroke);

        // A position of 0.001 or below draws only the grey track.
        if (sliderPos > 0.001f)
        {
            juce::Path value;
            value.addCentredArc (cx, cy, rt, rt, 0.0f, startAngle, angle, true);
            g.setColour (accentColour);
            g.strokePath (value, arcStroke);
        }
    }

    if (rb <= 0.0f)
        return;

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xFF2A2B31), cy - rb, juce::Colour (0xFF131418), cy + rb));
    g.fillEllipse (cx - rb, cy - rb, rb * 2.0f, rb * 2.0f);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.drawEllipse (cx - rb, cy - rb, rb * 2.0f, rb * 2.0f, 1.0f);

    if (rb > 1.0f)
    {
        juce::Path rim;
        // A highlight arc spanning ±1.25 rad around the top of the body.
        rim.addCentredArc (cx, cy, rb - 1.0f, rb - 1.0f, 0.0f, -1.25f, 1.25f, true);
        g.setColour (juce::Colours::white.withAlpha (0.07f));
        g.strokePath (rim, juce::PathStrokeType (1.0f));
    }

    // sin and -cos match the arc's convention, so the pointer runs from 42% of the body radius to
    // 3 px inside its edge.
    const float inner = 0.42f * rb, outer = rb - 3.0f;
    const float sx = std::sin (angle), sy = -std::cos (angle);
    g.setColour (accentColour);
    g.drawLine (cx + sx * inner, cy + sy * inner, cx + sx * outer, cy + sy * outer, 2.0f);
}

void VelaLookAndFeel::paintKeyCap (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour colour,
                                     bool pressed, bool hovered)
{
    // A half-pixel inset, with width and height clamped at zero for tiny bounds.
    auto r = juce::Rectangle<float> (bounds.getX() + 0.5f, bounds.getY() + 0.5f,
                                     juce::jmax (0.0f, bounds.getWidth() - 1.0f),
                                     juce::jmax (0.0f, bounds.getHeight() - 1.0f));

    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillRoundedRectangle (r.translated (0.0f, 1.5f), 5.0f);

    const auto red = colour.getFloatRed(), green = colour.getFloatGreen(), blue = colour.getFloatBlue();
    // Perceived brightness decides between a dark-key and a light-key finish.
    const float brightness = std::sqrt (0.241f * red * red + 0.691f * green * green + 0.068f * blue * blue);
    // For example, pure red gives about 0.49 and counts as light, while pure blue gives about 0.26
    // and counts as dark.
    const bool light = brightness > 0.28f;

    juce::Colour face = colour;
    if (pressed)
    {
        face = colour.darker (0.18f);
        // A press also shrinks the cap 4% around its centre.
        r = r.withSizeKeepingCentre (r.getWidth() * 0.96f, r.getHeight() * 0.96f);
    }
    else if (hovered)
    {
        face = colour.brighter (0.12f);
    }

    // The end stops always come from the base colour, so hover and press shift only the middle
    // stop at 0.52.
    juce::ColourGradient fill (colour.brighter (0.22f), 0.0f, r.getY(), colour.darker (0.2f), 0.0f, r.getBottom(), false);
    fill.addColour (0.52, face);
    g.setGradientFill (fill);
    g.fillRoundedRectangle (r, 5.0f);

    g.setColour (juce::Colours::white.withAlpha (light ? 0.34f : 0.1f));
    // The highlight and shadow strips are inset 5 px at each end to clear the 5 px corners.
    g.fillRect (r.getX() + 5.0f, r.getY(), r.getWidth() - 10.0f, 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillRect (r.getX() + 5.0f, r.getBottom() - 1.5f, r.getWidth() - 10.0f, 1.0f);

    // Light keys get a darker outline plus a 2 px halo in their own colour; dark keys get a faint
    // white outline.
    if (light)
    {
        g.setColour (colour.darker (0.55f));
        g.drawRoundedRectangle (r, 5.0f, 1.0f);
        g.setColour (colour.withAlpha (0.22f));
        g.drawRoundedRectangle (r.expanded (2.0f), 7.0f, 2.0f);
    }
    else
    {
        g.setColour (juce::Colours::white.withAlpha (0.1f));
        g.drawRoundedRectangle (r, 5.0f, 1.0f);
    }
}
