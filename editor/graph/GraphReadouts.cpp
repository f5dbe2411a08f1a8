// What is drawn over the curves besides the markers: the audition region,
// the band-move flash, the dB scale, the readout and the edge fades.

#include "editor/graph/GraphPainter.h"

#include "editor/graph/GraphLayers.h"
#include "editor/graph/GraphView.h"
#include "style/VelaLookAndFeel.h"

#include <cmath>

using namespace GraphLayers;

// Reads the processor's atomic flag, so the region lights for whatever last stored it, not just
// this view's toggle.
bool GraphPainter::auditionOn() const
{
    return view.eqProcessor.isolateRequested.load();
}

// A band being dragged wins. Otherwise the selectedBand parameter is truncated and clamped into
// range, so a stored -3 shows band 0, and so does a missing parameter.
int GraphPainter::readoutBand() const
{
    if (view.dragBand >= 0 && view.dragBand < kNumBands)
        return view.dragBand;
    auto* v = view.eqProcessor.parameters.getRawParameterValue ("selectedBand");
    return juce::jlimit (0, kNumBands - 1, v != nullptr ? (int) v->load() : 0);
}

// The span is invisible unless audition is lit or previewed. The band's audition range is mapped
// to pixels and clamped to the graph, so a range past either edge stops at that edge.
GraphPainter::AuditionSpan GraphPainter::auditionSpan() const
{
    const bool on = auditionOn();
    if (! on && ! view.auditionPreview)
        return {};

    const int band = readoutBand();
    const auto hz = VelaEngine::getBandTable()[(size_t) band].frequency;
    const auto range = auditionRange (hz, view.eqProcessor.getDisplayDesigner().getBandQ (band));
    const auto gb = view.graphBounds;
    const float x0 = juce::jlimit (gb.getX(), gb.getRight(), view.freqToX (range.getStart()));
    const float x1 = juce::jlimit (gb.getX(), gb.getRight(), view.freqToX (range.getEnd()));
    return { true, on, x0, x1 };
}

void GraphPainter::paintAudition (juce::Graphics& g, const AuditionSpan& span) const
{
    if (! span.visible)
        return;

    const auto gb = view.graphBounds;
    const auto accent = view.lookAndFeel.accentColour;
    const bool on = span.on;
    const float x0 = span.x0, x1 = span.x1;
    // A lit audition uses about twice a preview's alpha: 0.18 against 0.1 for the fill, and 0.4
    // against 0.2 for the edges.
    g.setColour (accent.withAlpha (on ? 0.18f : 0.1f));
    g.fillRect (juce::Rectangle<float> (x0, gb.getY(), x1 - x0, gb.getHeight()));
    g.setColour (accent.withAlpha (on ? 0.4f : 0.2f));
    // Each edge is a 0.75 px bar centred on its x.
    for (float x : { x0, x1 })
        g.fillRect (juce::Rectangle<float> (x - 0.375f, gb.getY(), 0.75f, gb.getHeight()));
}

//==============================================================================
float GraphPainter::curveYAt (float x) const
{
    const auto& ys = view.curveY;
    // With no drawn curve yet, or a non-positive step, the 0 dB line stands in.
    if (ys.empty() || view.curveStep <= 0.0f)
        return view.gainToY (0.0f);
    // Nearest drawn column: with curveFirstX 100 and step 2, x 106 gives index 3, clamped to the
    // array's ends.
    const int c = juce::jlimit (0, (int) ys.size() - 1, juce::roundToInt ((x - view.curveFirstX) / view.curveStep));
    return ys[(size_t) c];
}

bool GraphPainter::moveFlashActive() const
{
    // True while a flash is still fading, or while a drag has left the pressed band for another.
    return view.moveFlash > 0.0f || (view.dragBand >= 0 && view.pressedBand >= 0 && view.dragBand != view.pressedBand);
}

void GraphPainter::paintMoveFlash (juce::Graphics& g)
{
    const auto& table = VelaEngine::getBandTable();
    const auto accent = view.lookAndFeel.accentColour;
    const bool live = view.dragBand >= 0 && view.pressedBand >= 0 && view.dragBand != view.pressedBand
                   && ! view.qDragMode && view.dragBand < kNumBands && view.pressedBand < kNumBands;

    int from = -1, to = -1;
    if (live)
    {
        // While live, the level is held at 1. The pressed band's spot on the curve gets a
        // three-ring glow.
        view.moveFlash = 1.0f;
        from = view.pressedBand;
        to = view.dragBand;

        const float gx = view.freqToX (table[(size_t) from].frequency);
        const float gy = curveYAt (gx);
        g.setColour (accent.withAlpha (0.1f));
        g.fillEllipse (gx - 5.5f, gy - 5.5f, 11.0f, 11.0f);
        g.setColour (accent.withAlpha (0.3f));
        g.fillEllipse (gx - 2.6f, gy - 2.6f, 5.2f, 5.2f);
        g.setColour (accent.brighter (0.4f).withAlpha (0.5f));
        g.fillEllipse (gx - 1.1f, gy - 1.1f, 2.2f, 2.2f);
    }
    else if (view.moveFlash > 0.0f)
    {
        // After the drag, painting itself advances the fade: the level decays from moveFlashTime
        // and is stored back in moveFlash.
        view.moveFlash = flashLevel (juce::Time::getMillisecondCounterHiRes() - view.moveFlashTime);
        from = view.moveFlashFrom;
        to = view.moveFlashTo;
    }

    const float level = view.moveFlash;
    if (level <= 0.0f || from < 0 || to < 0 || from >= kNumBands || to >= kNumBands)
        return;

    const juce::Point<float> a (view.freqToX (table[(size_t) from].frequency), 0.0f);
    const juce::Point<float> b (view.freqToX (table[(size_t) to].frequency), 0.0f);
    // Bands within 6 px of each other draw no arc.
    if (std::abs (a.x - b.x) <= 6.0f)
        return;

    const juce::Point<float> p0 (a.x, curveYAt (a.x)), p1 (b.x, curveYAt (b.x));
    const float distance = p0.getDistanceFrom (p1);
    // Unit normal to p0→p1. For p0 (0,0) and p1 (10,0) it is (0,1). The distance is floored at
    // 0.001 so equal points cannot divide by zero.
    const auto normal = juce::Point<float> (-(p1.y - p0.y), p1.x - p0.x) / juce::jmax (distance, 1.0e-3f);
    const float amplitude = flashAmplitude (distance);
    // The phase moves 0.008 per paint, so the wave travels with the paint rate, not with time.
    flashPhase = std::fmod (flashPhase + 0.008f, 1.0f);

    std::vector<juce::Point<float>> arc (65);
    for (int i = 0; i <= 64; ++i)
    {
        const float t = (float) i / 64.0f;
        // The sin(πt) envelope pins both ends to the curve. At t 0.5 with phase 0.25 both sines
        // are 1, giving the full amplitude.
        const float bend = amplitude * std::sin (juce::MathConstants<float>::pi * t)
                         * std::sin (juce::MathConstants<float>::twoPi * (t - flashPhase));
        arc[(size_t) i] = p0 + (p1 - p0) * t + normal * bend;
    }
    const auto path = pathThrough (arc);
    // Squaring the level makes the arc fade faster near its end. Three strokes, from wide to
    // narrow, build the glow.
    const float l2 = level * level;
    g.setColour (accent.withAlpha (0.05f * l2));
    g.strokePath (path, roundStroke (6.0f));
    g.setColour (accent.withAlpha (0.09f * l2));
    g.strokePath (path, roundStroke (2.8f));
    g.setColour (accent.brighter (0.15f).withAlpha (0.16f * l2));
    g.strokePath (path, roundStroke (1.1f));

    // A glint travelling along the arc, and sparkles riding on it.
    const float glint = std::fmod (flashPhase * 3.0f, 1.0f);
    for (int i = 0; i < 64; ++i)
    {
        const float d = (float) i / 64.0f - glint;
        // A Gaussian around the glint: segments more than about 0.21 of the arc away fall below
        // 0.02 and are skipped.
        const float brightness = std::exp (-90.0f * d * d);
        if (brightness < 0.02f)
            continue;
        g.setColour (juce::Colours::white.withAlpha (0.5f * brightness * l2));
        g.drawLine ({ arc[(size_t) i], arc[(size_t) i + 1] }, 1.2f);
    }
    for (int s = 0; s < 12; ++s)
    {
        const float t = std::fmod ((float) s / 12.0f + flashPhase * 2.0f, 1.0f);
        // t stays below 1, so the rounded index stays within the 65 points. The radius varies
        // between 0.6 and 1.2 px.
        const auto p = arc[(size_t) juce::roundToInt (t * 64.0f)];
        const float r = 0.6f + 0.6f * std::abs (std::sin ((t + (float) s) * 7.0f));
        g.setColour (accent.brighter (0.8f).withAlpha (0.35f * l2));
        g.fillEllipse (p.x - r, p.y - r, 2.0f * r, 2.0f * r);
    }
}

//==============================================================================
void GraphPainter::paintDbScale (juce::Graphics& g) const
{
    const auto gb = view.graphBounds;
    const auto font = view.lookAndFeel.getValueFont (8.5f);
    g.setFont (font);
    for (int db : { 12, 6, 0, -6, -12 })
    {
        const auto text = dbLabelText (db);
        // Each label sits 6 px above its gain line and is clamped between 1 px below the top and
        // 26 px above the bottom.
        const float y = juce::jlimit (gb.getY() + 1.0f, gb.getBottom() - 26.0f, view.gainToY ((float) db) - 6.0f);
        const juce::Rectangle<float> box (gb.getX() + 3.0f, y, 18.0f, 11.0f);

        const float textW = font.getStringWidthFloat (text);
        // The pill is centred on the text's middle and reaches 5 px past each end. For 14 px of
        // text it is 24 by 21.6 px.
        const float half = textW * 0.5f + 5.0f;
        const juce::Point<float> centre (box.getX() + textW * 0.5f, box.getCentreY());
        juce::ColourGradient pill (view.lookAndFeel.graphShadeColour.withAlpha (0.9f), centre,
                                   view.lookAndFeel.graphShadeColour.withAlpha (0.0f), centre.translated (half, 0.0f), true);
        pill.addColour (0.55, view.lookAndFeel.graphShadeColour.withAlpha (0.85f));
        g.setGradientFill (pill);
        g.fillEllipse (centre.x - half, centre.y - 0.9f * half, 2.0f * half, 1.8f * half);

        g.setColour (labelColour.withAlpha (db == 0 ? 0.75f : 0.5f));
        g.drawText (text, box, juce::Justification::centredLeft, false);
    }
}

//==============================================================================
GraphPainter::Readout GraphPainter::readout() const
{
    const int band = readoutBand();
    const auto& engine = view.eqProcessor.getDisplayDesigner();
    const auto hz = VelaEngine::getBandTable()[(size_t) band].frequency;
    auto text = bandReadoutText (band, engine.getBandType (band), engine.getBandGain (band));

    const auto font = view.lookAndFeel.getValueFont (10.0f);
    const auto gb = view.graphBounds;
    const float x = view.freqToX (hz);
    // Before any curve exists, the marker height comes from the band's own gain.
    const float markerY = view.curveY.empty() ? view.gainToY (engine.getBandGain (band)) : curveYAt (x);
    const float w = font.getStringWidthFloat (text) + 8.0f;
    // Centred on the band, kept 2 px inside the graph. The jmax keeps the clamp valid when the
    // text is wider than the graph.
    const float left = juce::jlimit (gb.getX() + 2.0f, juce::jmax (gb.getX() + 2.0f, gb.getRight() - 2.0f - w), x - w * 0.5f);
    // A marker within 20 px of the top puts the text below it. With the top at 50 and the marker
    // at 60, the text's top is 70.
    const float top = markerY - gb.getY() < 20.0f ? markerY + 10.0f : markerY - 16.0f - 12.0f;
    return { std::move (text), font, { left, top, w, 12.0f } };
}

void GraphPainter::paintReadout (juce::Graphics& g) const
{
    const auto r = readout();
    g.setFont (r.font);
    g.setColour (view.lookAndFeel.accentColour);
    g.drawText (r.text, r.box, juce::Justification::centred, false);
}

void GraphPainter::paintEdgeFades (juce::Graphics& g) const
{
    const auto gb = view.graphBounds;
    // Fades are 10 px wide, or half the width in a narrower graph, going from 35% black to clear
    // as they move inward.
    const float w = juce::jmin (10.0f, gb.getWidth() * 0.5f);
    const auto black = juce::Colours::black.withAlpha (0.35f);
    g.setGradientFill (juce::ColourGradient (black, gb.getX(), 0.0f, black.withAlpha (0.0f), gb.getX() + w, 0.0f, false));
    g.fillRect (juce::Rectangle<float> (gb.getX(), gb.getY(), w, gb.getHeight()));
    g.setGradientFill (juce::ColourGradient (black, gb.getRight(), 0.0f, black.withAlpha (0.0f), gb.getRight() - w, 0.0f, false));
    g.fillRect (juce::Rectangle<float> (gb.getRight() - w, gb.getY(), w, gb.getHeight()));
}
