#pragma once

// Band response records that the display engine publishes for the graph.
//
// Each band has three records. The writer (the thread that drives the display
// engine) only ever fills a record that is neither the newest one nor held by
// a reader, then makes it the newest; readers bump the reader count of the
// newest record and re-check that it is still the newest before using it. No
// lock and no waiting on either side: a publish that finds no free record is
// dropped and the band's next publish catches up.

#include "engine/VelaEngine.h"

#include <array>
#include <atomic>

struct VelaEngine::BandResponseSnapshot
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

    // The frequency the engine designed at (the table frequency kept inside
    // 20 Hz .. 0.499·fs, as effectiveBandFrequency does).
    double designFrequency() const noexcept;
};

struct VelaEngine::SnapshotStore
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
// cannot forget to hand the record back. Empty (false) for an engine without a
// store or a band outside 0..120.
class VelaEngine::ScopedSnapshot
{
public:
    ScopedSnapshot (const VelaEngine& engine, int band) noexcept
        : snapshot (engine.acquireBandResponseSnapshot (band))
    {
    }

    ~ScopedSnapshot() { VelaEngine::releaseBandResponseSnapshot (snapshot); }

    ScopedSnapshot (const ScopedSnapshot&) = delete;
    ScopedSnapshot& operator= (const ScopedSnapshot&) = delete;

    explicit operator bool() const noexcept { return snapshot != nullptr; }
    const BandResponseSnapshot* get() const noexcept { return snapshot; }
    const BandResponseSnapshot* operator->() const noexcept { return snapshot; }
    const BandResponseSnapshot& operator*() const noexcept { return *snapshot; }

private:
    const BandResponseSnapshot* snapshot;
};
