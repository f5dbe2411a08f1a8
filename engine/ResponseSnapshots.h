#pragma once

// Band response records that the display designer publishes for the graph.
//
// Each band has three records. The writer (the thread that drives the display
// designer) only ever fills a record that is neither the newest one nor held by
// a reader, then makes it the newest; readers bump the reader count of the
// newest record and re-check that it is still the newest before using it. No
// lock and no waiting on either side: a publish that finds no free record is
// dropped and the band's next publish catches up.

#include "engine/DisplayDesigner.h"
#include "engine/matched/MatchedBellDesigner.h"

#include <array>
#include <atomic>
#include <complex>
#include <vector>

// The unit delay z^-1 (and z^-2) at each point of a frequency grid for one
// sample rate. The trigonometry is done once here and shared by every band
// evaluated on the grid.
class DisplayDesigner::ResponseGrid
{
public:
    ResponseGrid (const std::vector<double>& frequencies, double sampleRate);

    double getSampleRate() const noexcept { return sampleRate; }
    int size() const noexcept { return (int) frequencies.size(); }

private:
    friend struct BandResponseSnapshot;

    double sampleRate;
    std::vector<double> frequencies;
    std::vector<std::complex<double>> zInv, zInv2;
};

struct DisplayDesigner::BandResponseSnapshot
{
    int seq = 0;             // publish number of this record (per band, from 1)
    bool flat = true;        // the band leaves the signal untouched
    double sampleRate = 44100.0;
    double frequency = 0.0;  // table frequency of the band, not clamped
    double q = 0.0;          // the Q after the EQ mode's adjustment
    float gainDb = 0.0f;
    float slope = 0.0f;
    int type = Bell;
    int eqMode = Normal;
    bool hpeqActive = false;
    HpeqInstance hpeq;
    CutBank cut;
    std::array<StageCoefficients, kMaxStages> stageCoefficients;
    int stageCoefficientCount = 0;
    mutable std::atomic<int> readers { 0 };

    // Linear magnitude of the band at hz, from exactly what the engine designed.
    // Allocates nothing; safe on any thread while the record is held.
    double getMagnitudeAtFrequency (double hz) const noexcept;

    // The band in dB at a point of the grid: 20·log10 (max (magnitude,
    // DBL_MIN)) of getMagnitudeAtFrequency's value, found as each section's
    // squared magnitude with the grid's delays and one logarithm.
    double getMagnitudeDbAt (const ResponseGrid& grid, int point) const noexcept;
    // The same at every point of the grid, rounded to float, into
    // out[0 .. grid.size()). Allocates nothing.
    void getMagnitudesDb (const ResponseGrid& grid, float* out) const noexcept;

    // The frequency the engine designed at (the table frequency kept inside
    // 20 Hz .. 0.499·fs, as effectiveBandFrequency does).
    double designFrequency() const noexcept;

private:
    // Whether the analogue target of a matched bell is drawn.
    bool drawsAnalogBell() const noexcept;
    MatchedBellDesigner::AnalogTarget analogTarget() const;
    // The band's squared magnitude at the grid point.
    double squaredMagnitudeAt (const ResponseGrid& grid, int point) const noexcept;
};

struct DisplayDesigner::SnapshotStore
{
    struct Band
    {
        BandResponseSnapshot slots[3];
        std::atomic<int> latest { 0 };
        std::atomic<int> publishCount { 0 };
    };

    std::array<Band, kNumBands> bands;
};

// Holds the newest snapshot of one band for as long as it lives, so a reader
// cannot forget to hand the record back. Empty (false) for a band outside 0..120.
class DisplayDesigner::ScopedSnapshot
{
public:
    ScopedSnapshot (const DisplayDesigner& designer, int band) noexcept
        : snapshot (designer.acquireBandResponseSnapshot (band))
    {
    }

    ~ScopedSnapshot() { DisplayDesigner::releaseBandResponseSnapshot (snapshot); }

    ScopedSnapshot (const ScopedSnapshot&) = delete;
    ScopedSnapshot& operator= (const ScopedSnapshot&) = delete;

    explicit operator bool() const noexcept { return snapshot != nullptr; }
    const BandResponseSnapshot* get() const noexcept { return snapshot; }
    const BandResponseSnapshot* operator->() const noexcept { return snapshot; }
    const BandResponseSnapshot& operator*() const noexcept { return *snapshot; }

private:
    const BandResponseSnapshot* snapshot;
};
