#include "editor/graph/GraphView.h"
#include "engine/ResponseSnapshots.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
constexpr double kLog20 = 1.3010299956639813;
constexpr double kLogSpan = 3.0413926851582254; // log10 (22000 / 20)
}

// Without routing, totalDb sums every drawn band. With it, a band on both
// channels counts in both sums, a mid-only band in totalDb (the mid sum) and
// a side-only band in sideDb.
void GraphView::sumChannels (BandResponseCache& cache)
{
    cache.routed = false;
    for (int b = 0; b < kNumBands; ++b)
        cache.routed = cache.routed || (cache.hasCurve[(size_t) b] && cache.bandChannel[(size_t) b] != 0);

    std::fill (cache.totalDb.begin(), cache.totalDb.end(), 0.0);
    cache.sideDb.assign (cache.routed ? cache.totalDb.size() : 0, 0.0);
    for (int b = 0; b < kNumBands; ++b)
        if (cache.hasCurve[(size_t) b])
            addToSums (cache, b, 1.0);
}

void GraphView::addToSums (BandResponseCache& cache, int band, double sign)
{
    const auto i = (size_t) band;
    const int channel = cache.routed ? cache.bandChannel[i] : 0;
    const auto& curve = cache.bandDb[i];
    const auto points = std::min (curve.size(), cache.totalDb.size());
    if (channel != 2)
        for (size_t p = 0; p < points; ++p)
            cache.totalDb[p] += sign * curve[p];
    if (cache.routed && channel != 1)
        for (size_t p = 0; p < std::min (points, cache.sideDb.size()); ++p)
            cache.sideDb[p] += sign * curve[p];
}

int GraphView::refreshResponseCache (float width)
{
    auto& cache = responseCache;

    // A window too small to show a graph has no frequency grid: building one
    // would divide by the zero width.
    if (! (width > 0.0f) || ! std::isfinite (width))
    {
        cache.valid = false;
        return 0;
    }

    const auto& engine = eqProcessor.getDisplayDesigner();
    const int numPoints = 4 * juce::jmax ((int) std::ceil (width / 2.0f), 2);
    const int generation = engine.getPrepareGeneration();

    const bool rebuild = ! cache.valid || numPoints != cache.numPoints || generation != cache.cacheGeneration
                      || std::abs (width - cache.cacheWidth) > 0.5f;
    if (rebuild)
    {
        cache.numPoints = numPoints;
        cache.cacheWidth = width;
        cache.cacheGeneration = generation;
        cache.pointStep = 0.5f;
        cache.totalDb.assign ((size_t) numPoints, 0.0);
        for (auto& curve : cache.bandDb)
            curve.clear();
        cache.hasCurve.reset();
        cache.suppressed.reset();
        cache.frequencies.resize ((size_t) numPoints);
        for (int i = 0; i < numPoints; ++i)
            cache.frequencies[(size_t) i] = std::pow (10.0, ((double) i * 0.5 / width) * kLogSpan + kLog20);
        cache.valid = true;
    }

    // A drag redraws one band at a time: its old curve comes out of the sums
    // and its new one goes in, instead of all 121 being added up again. Any
    // other change (a band appearing or going, a new channel) sums afresh.
    bool changed = rebuild, sumAfresh = rebuild;
    std::optional<DisplayDesigner::ResponseGrid> grid;
    for (int b = 0; b < kNumBands; ++b)
    {
        const auto i = (size_t) b;
        const DisplayDesigner::ScopedSnapshot snapshot (engine, b);
        const int seq = snapshot ? snapshot->seq : 0;

        const bool hiddenByDrag = dragBand >= 0 && dragBand != b && vacated[i];
        if (hiddenByDrag || engine.isBandBypassed (b))
        {
            if (cache.hasCurve[i])
                changed = sumAfresh = true;
            cache.suppressed[i] = true;
            cache.bandSeq[i] = seq;
            cache.hasCurve[i] = false;
            cache.bandDb[i].clear();
            continue;
        }

        const int channel = engine.getBandChannel (b);
        if (channel != cache.bandChannel[i])
        {
            cache.bandChannel[i] = channel;
            changed = sumAfresh = true;
        }

        const bool wasSuppressed = cache.suppressed[i];
        cache.suppressed[i] = false;
        if (! rebuild && ! wasSuppressed && seq == cache.bandSeq[i])
            continue;

        cache.bandSeq[i] = seq;
        if (! snapshot || snapshot->flat)
        {
            if (cache.hasCurve[i])
                changed = sumAfresh = true;
            cache.hasCurve[i] = false;
            cache.bandDb[i].clear();
            continue;
        }

        if (! grid || grid->getSampleRate() != snapshot->sampleRate)
            grid.emplace (cache.frequencies, snapshot->sampleRate);
        auto& curve = cache.bandDb[i];
        const bool replacesCurve = cache.hasCurve[i] && (int) curve.size() == numPoints;
        sumAfresh = sumAfresh || ! replacesCurve;
        if (! sumAfresh)
            addToSums (cache, b, -1.0);
        curve.resize ((size_t) numPoints);
        snapshot->getMagnitudesDb (*grid, curve.data());
        if (! sumAfresh)
            addToSums (cache, b, 1.0);
        cache.hasCurve[i] = true;
        changed = true;
    }

    if (sumAfresh)
        sumChannels (cache);
    if (changed)
        ++cache.version;

    return numPoints;
}
