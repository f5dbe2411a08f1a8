/*
 * Builds the outline of a small filter-curve icon for one filter type and strokes it. Each case
 * draws into a box centred on (cx, cy) that spans size to each side, with vertical offsets in
 * units of h. Because screen y grows downward, a negative offset draws a raised part of the curve.
 * `paintFilterIcon` builds the path on every call and draws nothing when the type gives no path.
 */
#include "editor/FilterIcons.h"

#include "engine/EngineTypes.h"

juce::Path makeFilterIconPath (float cx, float cy, int type, float size)
{
    const float s = size;
    // For size 8, h is 4.8: the icon spans cx ± 8, and a bell peaks 4.8 above cy.
    const float h = 0.6f * s;
    juce::Path p;

    switch (type)
    {
        // The baseline runs at cy with a raised hump centred on cx.
        case Bell:
            p.startNewSubPath (cx - s, cy);
            p.cubicTo (cx - 0.5f * s, cy, cx - 0.3f * s, cy - h, cx, cy - h);
            p.cubicTo (cx + 0.3f * s, cy - h, cx + 0.5f * s, cy, cx + s, cy);
            break;

        // The curve stays raised by 0.7·h on the left and eases down to the baseline between
        // -0.3·s and +0.3·s.
        case LowShelf:
            p.startNewSubPath (cx - s, cy - 0.7f * h);
            p.lineTo (cx - 0.3f * s, cy - 0.7f * h);
            p.cubicTo (cx - 0.1f * s, cy - 0.7f * h, cx + 0.1f * s, cy, cx + 0.3f * s, cy);
            p.lineTo (cx + s, cy);
            break;

        case HighShelf:
            p.startNewSubPath (cx - s, cy);
            p.lineTo (cx - 0.3f * s, cy);
            p.cubicTo (cx - 0.1f * s, cy, cx + 0.1f * s, cy - 0.7f * h, cx + 0.3f * s, cy - 0.7f * h);
            p.lineTo (cx + s, cy - 0.7f * h);
            break;

        // It stays flat and slightly raised, then rolls off to 0.5·h below the baseline at the
        // right end.
        case HighCut:
            p.startNewSubPath (cx - s, cy - 0.3f * h);
            p.lineTo (cx - 0.1f * s, cy - 0.3f * h);
            p.cubicTo (cx + 0.1f * s, cy - 0.3f * h, cx + 0.4f * s, cy, cx + s, cy + 0.5f * h);
            break;

        case LowCut:
            p.startNewSubPath (cx - s, cy + 0.5f * h);
            p.cubicTo (cx - 0.4f * s, cy, cx - 0.1f * s, cy - 0.3f * h, cx + 0.1f * s, cy - 0.3f * h);
            p.lineTo (cx + s, cy - 0.3f * h);
            break;

        // A sharp V dips 0.8·h below the baseline.
        case Notch:
            p.startNewSubPath (cx - s, cy);
            p.lineTo (cx - 0.25f * s, cy);
            p.lineTo (cx, cy + 0.8f * h);
            p.lineTo (cx + 0.25f * s, cy);
            p.lineTo (cx + s, cy);
            break;

        case BandPass:
        {
            const float y0 = cy + 0.3f * h;
            p.startNewSubPath (cx - s, y0);
            p.lineTo (cx - 0.3f * s, y0);
            p.lineTo (cx, cy - h);
            p.lineTo (cx + 0.3f * s, y0);
            p.lineTo (cx + s, y0);
            break;
        }

        // It has no curve: a circle of diameter h stands for the type.
        case AllPass:
            p.addEllipse (cx - 0.5f * h, cy - 0.5f * h, h, h);
            break;

        // An unknown type leaves the path empty.
        default:
            break;
    }

    return p;
}

void paintFilterIcon (juce::Graphics& g, float cx, float cy, int type, float size,
                      juce::Colour colour, float thickness)
{
    const auto path = makeFilterIconPath (cx, cy, type, size);
    if (path.isEmpty())
        return;

    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::curved,
                                              juce::PathStrokeType::rounded));
}
