/*
 * Maps between frequency, gain and graph pixels, finds bands by position or frequency, and decides
 * which bands a drag may take over. A band is free when it is neither shaped nor a strip slot
 * band. The x axis is logarithmic from 20 Hz to 22 kHz, and the y axis spans ±12 dB with 0 dB at
 * mid-height.
 */
#include "editor/graph/GraphView.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Both logarithm constants as floats, so a band lands on the same pixel as
// in every other painter that maps through freqToX.
constexpr float kLog20 = 1.30103004f;
constexpr float kLogSpan = 3.04139245f; // log10 (22000 / 20)
}

float GraphView::freqToX (double hz) const
{
    const auto gb = graphBounds;
    // A graph of zero size puts every band at 0.
    if (gb.getWidth() <= 0.0f || gb.getHeight() <= 0.0f)
        return 0.0f;

    // Frequencies are clamped to 20 Hz–22 kHz; for example, 1 kHz lands 0.559 of the width from
    // the left, since (3 − 1.301) / 3.041 ≈ 0.559.
    const auto f = (float) std::log10 (juce::jlimit (20.0, 22000.0, hz));
    return gb.getX() + gb.getWidth() * (f - kLog20) / kLogSpan;
}

float GraphView::gainToY (float gainDb) const
{
    // +12 dB is the top edge and −12 dB the bottom; yToGain inverts this and gives 0 for a
    // zero-height graph.
    return graphBounds.getY() + (0.5f - gainDb / 24.0f) * graphBounds.getHeight();
}

float GraphView::yToGain (float y) const
{
    if (graphBounds.getHeight() <= 0.0f)
        return 0.0f;
    return (0.5f - (y - graphBounds.getY()) / graphBounds.getHeight()) * 24.0f;
}

int GraphView::nearestBandByX (float x) const
{
    const auto& table = VelaEngine::getBandTable();
    int best = 0;
    float bestDistance = std::numeric_limits<float>::max();
    for (int i = 0; i < kNumBands; ++i)
    {
        const auto d = std::abs (x - freqToX (table[(size_t) i].frequency));
        if (d < bestDistance) // strict: ties keep the lower index
        {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

int GraphView::bandAtPoint (juce::Point<float> p) const
{
    if (! graphBounds.contains (p))
        return -1;

    const int band = nearestBandByX (p.x);
    const auto d = std::abs (p.x - freqToX (VelaEngine::getBandTable()[(size_t) band].frequency));
    // Only the horizontal distance to the nearest band counts; any height inside the graph picks
    // that band.
    return d <= kPickRadius ? band : -1;
}

int GraphView::nearestBandToFreq (double hz)
{
    const auto& table = VelaEngine::getBandTable();
    int best = 0;
    double bestDistance = std::numeric_limits<double>::max();
    for (int i = 0; i < kNumBands; ++i)
    {
        // Distance is the log ratio, so bands at twice and at half the frequency are equally far.
        const auto d = std::abs (std::log (table[(size_t) i].frequency / hz));
        if (d < bestDistance)
        {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

bool GraphView::isBandShaped (int band) const
{
    if (band < 0 || band >= kNumBands)
        return false;
    const auto& engine = eqProcessor.getDisplayDesigner();
    return std::abs (engine.getBandGain (band)) > 0.05f || engine.getBandType (band) != Bell;
}

bool GraphView::isStripSlotBand (int band) const
{
    return std::find (stripSlotBands.begin(), stripSlotBands.end(), band) != stripSlotBands.end();
}

bool GraphView::isBandFree (int band) const
{
    return band >= 0 && band < kNumBands && ! isBandShaped (band) && ! isStripSlotBand (band);
}

const std::array<int, 6>& GraphView::stripDefaultBands()
{
    // Computed once, on first use, as the bands nearest six fixed frequencies.
    static const std::array<int, 6> bands = []
    {
        std::array<int, 6> result {};
        const double targets[] = { 60.0, 150.0, 400.0, 1000.0, 3000.0, 8000.0 };
        for (size_t i = 0; i < result.size(); ++i)
            result[i] = nearestBandToFreq (targets[i]);
        return result;
    }();
    return bands;
}

juce::String GraphView::roundedFreqString (double hz)
{
    if (hz >= 1000.0)
    {
        const auto k = hz / 1000.0;
        // Below 10 kHz the value rounds to 0.1 kHz with one decimal, above that to whole kHz. So
        // 1234 Hz gives 1.2k, and 9960 Hz rounds to 10.0 and prints as 10k.
        const auto v = k < 10.0 ? std::round (k / 0.1) * 0.1 : std::round (k);
        return (v < 10.0 ? juce::String (v, 1) : juce::String ((int) v)) + "k";
    }

    if (hz > 0.0)
    {
        // Below 1 kHz two significant digits are kept: 447 Hz uses p = 10 and gives 450, and 63 Hz
        // gives 63.
        const auto p = std::pow (10.0, std::floor (std::log10 (hz)) - 1.0);
        return juce::String ((juce::int64) (std::round (hz / p) * p));
    }

    // Zero or negative frequencies print as 0.
    return "0";
}
