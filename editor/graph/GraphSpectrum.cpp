// The live spectrum beneath the curves, traced from the analyser's levels.

#include "editor/graph/GraphPainter.h"

#include "editor/graph/GraphLayers.h"
#include "editor/graph/GraphView.h"

#include <algorithm>
#include <cmath>

using namespace GraphLayers;

namespace
{
constexpr double kLog20 = 1.3010299956639813;
constexpr double kLogSpan = 3.0413926851582254;
}

// The spectrum's height at every second pixel of the graph, from the
// analyser's levels smoothed over neighbouring bins; levels below -70 dB sit
// just under the graph, where nothing shows.
void GraphPainter::traceSpectrum (juce::Rectangle<float> gb, std::vector<float>& ys) const
{
    const auto& analyser = view.eqProcessor.analyser;
    const auto& levels = analyser.levelsDb;
    const double fs = juce::jmax (1.0, analyser.getSampleRate());
    constexpr int last = SpectrumAnalyzer::kNumBins - 1;

    auto meanAround = [&levels] (int centre, int w)
    {
        const int lo = juce::jlimit (0, last, centre - w), hi = juce::jlimit (0, last, centre + w);
        float sum = 0.0f;
        for (int k = lo; k <= hi; ++k)
            sum += levels[(size_t) k];
        return sum / (float) (hi - lo + 1);
    };

    ys.clear();
    const float bottom = gb.getBottom();
    for (float x = 0.0f; x < gb.getWidth(); x += 2.0f)
    {
        const double f = std::pow (10.0, ((double) x / gb.getWidth()) * kLogSpan + kLog20);
        const double p = f * SpectrumAnalyzer::kFftSize / fs;
        const int k = (int) p;
        float level;
        if (k < 0)
            level = levels[0];
        else if (k >= last)
            level = levels[(size_t) last];
        else
        {
            const int w = juce::jlimit (3, 20, (int) (0.04 * p));
            const float t = (float) (p - k);
            level = meanAround (k, w) * (1.0f - t) + meanAround (k + 1, w) * t;
        }
        const float n = (level + 70.0f) / 80.0f;
        ys.push_back (n <= 0.0005f ? bottom + 3.0f : bottom - juce::jmin (n, 1.0f) * gb.getHeight());
    }
}

juce::Rectangle<int> GraphPainter::followSpectrum()
{
    const auto gb = view.graphBounds;
    if (gb.getWidth() <= 0.0f || gb.getHeight() <= 0.0f)
        return {};

    traceSpectrum (gb, nextSpectrumY);
    const bool sameGrid = gb == spectrumBounds && nextSpectrumY.size() == spectrumY.size();
    // A tenth of a pixel is below what antialiasing shows: a spectrum creeping
    // that little (a fading tail under the floor) is not redrawn.
    const bool moved = ! sameGrid || ! std::equal (spectrumY.begin(), spectrumY.end(), nextSpectrumY.begin(),
                                                   [] (float a, float b) { return std::abs (a - b) <= 0.1f; });
    if (! moved)
        return {};

    const float hidden = gb.getBottom() + 3.0f;
    const auto highest = [hidden] (const std::vector<float>& ys)
    { return ys.empty() ? hidden : *std::min_element (ys.begin(), ys.end()); };
    const float top = sameGrid ? std::min (highest (spectrumY), highest (nextSpectrumY)) : gb.getY();

    std::swap (spectrumY, nextSpectrumY);
    spectrumBounds = gb;
    spectrumVisible = std::any_of (spectrumY.begin(), spectrumY.end(), [hidden] (float y) { return y < hidden; });

    // The stroke and its antialiasing reach two pixels past the points.
    return juce::Rectangle<float>::leftTopRightBottom (gb.getX() - 3.0f, top - 3.0f, gb.getRight() + 3.0f, hidden + 3.0f)
        .getSmallestIntegerContainer();
}

void GraphPainter::paintSpectrum (juce::Graphics& g)
{
    const auto gb = view.graphBounds;
    if (gb != spectrumBounds)
        followSpectrum(); // the graph moved since the last display frame
    if (! spectrumVisible || spectrumY.size() < 2)
        return;

    std::vector<juce::Point<float>> points (spectrumY.size());
    for (size_t c = 0; c < points.size(); ++c)
        points[c] = { gb.getX() + 2.0f * (float) c, spectrumY[c] };

    const float bottom = gb.getBottom();
    const auto open = pathThrough (points);
    g.setColour (juce::Colour (0x0DCCCCCC));
    g.fillPath (areaDownTo (points, bottom));
    g.setColour (juce::Colour (0x40BBBBBB));
    g.strokePath (open, roundStroke (1.5f));
}
