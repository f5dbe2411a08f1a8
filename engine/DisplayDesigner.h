#pragma once

#include "engine/BandSettingsStore.h"
#include "engine/BellFilter.h"
#include "engine/CutBank.h"
#include "engine/EngineTypes.h"
#include "engine/GlobalSettings.h"
#include "engine/StageFilter.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>

// The display side of the bands: it holds the settings the editor shows,
// designs a band whenever they change (with the same design functions the
// audio engine runs, engine/BandDesigns.h) and publishes the band's response
// snapshot for the graph. It runs no audio and no matched designs: a high bell
// is drawn as the analogue target the matched design converges to.
// Message thread only, except routing and bypass, which may be set from any
// thread, and the snapshots, which any thread may read.
class DisplayDesigner : public BandSettingsStore
{
public:
    // The band response records (engine/ResponseSnapshots.h); prefer
    // ScopedSnapshot, which releases on scope exit.
    struct BandResponseSnapshot;
    struct SnapshotStore;
    class ScopedSnapshot;
    class ResponseGrid;

    DisplayDesigner();
    ~DisplayDesigner();

    DisplayDesigner (const DisplayDesigner&) = delete;
    DisplayDesigner& operator= (const DisplayDesigner&) = delete;

    // Designs and publishes every band for the rate; before the first call the
    // setters only store their values.
    void prepare (double sampleRate);

    // The same ranges and rules as the audio engine's setters.
    void setBandGain (int band, float gainDb);
    void setBandQ (int band, double q);
    void setBandFilterType (int band, int type);
    void setBandSlope (int band, float slope);
    void setBandBypass (int band, bool bypassed);
    void setBandChannel (int band, int channel);
    // A new mode, voice or shelf dip redesigns every band.
    void applyGlobalSettings (int mode, int voice, float sustain, float dip);
    // Designs the band from its settings and publishes it.
    void redesignBand (int band);
    // Takes all four settings of a band (with the setters' ranges) and
    // publishes the band once.
    void setBand (int band, int type, float gainDb, double q, float slope);

    bool isBandAvailable (int band) const noexcept;

    // The settings shown, read the way the audio engine's are.
    int getEqMode() const noexcept { return globals.eqMode; }
    int getConsoleVoice() const noexcept { return globals.consoleVoice; }
    float getPunchySustain() const noexcept { return globals.punchySustain; }
    float getShelfDip() const noexcept { return globals.shelfDip; }
    double getSampleRate() const noexcept { return sampleRate; }
    bool isPrepared() const noexcept { return prepared; }
    // Bumped at the end of every prepare: a reader that sees a new value finds
    // every band published at the new rate.
    int getPrepareGeneration() const noexcept { return prepareGeneration.load(); }
    // Whether the band's bell (or notch) design shapes the signal, and how many
    // sections its cut bank runs.
    bool isBellDesigned (int band) const noexcept { return hpeq[(size_t) band].active; }
    int getNumCutSections (int band) const noexcept { return cutBanks[(size_t) band].numCutSections; }

    const BandResponseSnapshot* acquireBandResponseSnapshot (int band) const noexcept;
    static void releaseBandResponseSnapshot (const BandResponseSnapshot* snapshot) noexcept;

private:
    double sampleRate = 44100.0;
    bool prepared = false;
    GlobalSettings globals;

    // Each band's newest design of the structure its type uses; the other
    // structures keep what an earlier type left, as the audio engine's do.
    struct BellDesign
    {
        bool active = false; // the bell (or notch) shapes the signal
        HpeqInstance design;
    };
    std::array<BellDesign, kNumBands> hpeq {};
    std::array<CutBank, kNumBands> cutBanks {};
    static constexpr int kMaxStages = 12;
    std::array<std::array<StageCoefficients, kMaxStages>, kNumBands> stageCoefficients {};
    std::array<int, kNumBands> stageCoefficientCount {};

    std::atomic<int> prepareGeneration { 1 };

    void designBell (int band, double frequency, float gainDb);
    void designStages (int band, double frequency, double q, float gainDb);
    void publish (int band);
    double modeQ (double q, float gainDb) const noexcept;

    std::unique_ptr<SnapshotStore> snapshotStore;
};
