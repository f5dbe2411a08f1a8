// The display side of the bands: settings, designs and the snapshots the graph
// draws. The rules follow the audio engine's setters, so the graph shows what
// the audio engine plays.

#include "engine/DisplayDesigner.h"
#include "engine/BandDesigns.h"
#include "engine/ResponseSnapshots.h"

#include <cmath>

// Holds the display copy of each band's settings and, once prepared, redesigns a band when a
// setter's store call reports a change, then publishes that band's snapshot for the graph. prepare
// sets the rate, clears every bell's active flag, designs every band and bumps the generation
// last. redesignBand picks the structure by type: cut and band-pass designs go to the cut bank,
// shelves and all-pass to stage coefficients, and bells and notches to the bell design. Bypass and
// channel setters store their value and trigger no redesign.
DisplayDesigner::DisplayDesigner() : snapshotStore (std::make_unique<SnapshotStore>()) {}

DisplayDesigner::~DisplayDesigner() = default;

void DisplayDesigner::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // Cleared first, so after prepare only bands whose type designs a bell can report one as
    // designed.
    for (auto& bell : hpeq)
        bell.active = false;
    // Set before the loop, because redesignBand returns early until prepared is true.
    prepared = true;
    for (int band = 0; band < kNumBands; ++band)
        redesignBand (band);

    // Last, so a reader that sees the new generation also finds every band
    // published at the new rate.
    prepareGeneration.fetch_add (1);
}

bool DisplayDesigner::isBandAvailable (int band) const noexcept
{
    return isBandBelowNyquist (band, sampleRate);
}

double DisplayDesigner::modeQ (double q, float gainDb) const noexcept
{
    return applyModeQ (q, gainDb, globals.eqMode, globals.consoleVoice);
}

//==============================================================================
void DisplayDesigner::setBandGain (int band, float gainDb)
{
    // Only a true result from storeGain leads to a redesign and a new snapshot.
    if (storeGain (band, gainDb))
        redesignBand (band);
}

void DisplayDesigner::setBandQ (int band, double q)
{
    if (storeQ (band, q))
        redesignBand (band);
}

void DisplayDesigner::setBandFilterType (int band, int type)
{
    // storeType returns the previous type; a negative result skips the redesign, as does a type
    // equal to the previous one.
    const int previous = storeType (band, type);
    if (previous >= 0 && type != previous)
        redesignBand (band);
}

void DisplayDesigner::setBand (int band, int type, float gainDb, double q, float slope)
{
    // All four values are checked before anything is stored, so a rejected call changes nothing;
    // the store results below are ignored and the band is redesigned once.
    if (! isValidBand (band) || type < 0 || type > AllPass || ! std::isfinite (gainDb) || ! std::isfinite (q)
        || ! std::isfinite (slope))
        return;
    storeType (band, type);
    storeGain (band, gainDb);
    storeQ (band, q);
    storeSlope (band, slope);
    redesignBand (band);
}

void DisplayDesigner::setBandSlope (int band, float slope)
{
    if (storeSlope (band, slope))
        redesignBand (band);
}

void DisplayDesigner::setBandBypass (int band, bool bypassed)
{
    storeBypass (band, bypassed);
}

void DisplayDesigner::setBandChannel (int band, int channel)
{
    exchangeChannel (band, channel);
}

void DisplayDesigner::applyGlobalSettings (int mode, int voice, float sustain, float dip)
{
    // A sustain change alone makes apply return false and redesigns nothing.
    if (globals.apply (mode, voice, sustain, dip))
        for (int band = 0; band < kNumBands; ++band)
            redesignBand (band);
}

//==============================================================================
void DisplayDesigner::redesignBand (int band)
{
    // Before prepare the setters only store, and prepare designs every band later.
    if (! prepared || ! isValidBand (band))
        return;

    const auto b = (size_t) band;
    const double frequency = bandDesignFrequency (band, sampleRate);
    const double q = bandQ[b];
    const float gain = bandGainDb[b];

    switch (bandType[b])
    {
        case HighCut:
        case LowCut:
            cutBanks[b].setDesign (designCutBank (bandType[b] == LowCut, frequency, q, gain, bandSlope[b], sampleRate));
            // A zero count stops stage coefficients from an earlier shelf or all-pass type from
            // being counted for this band.
            stageCoefficientCount[b] = 0;
            break;
        case BandPass:
            cutBanks[b].setDesign (designBandPassBank (frequency, q, gain, bandSlope[b], sampleRate));
            stageCoefficientCount[b] = 0;
            break;
        case Notch:
            // A notch is a deep bell.
            designBell (band, frequency, -30.0f);
            // Zero sections, so getNumCutSections does not report a cut design left by an earlier
            // type.
            cutBanks[b].numCutSections = 0;
            break;
        case LowShelf:
        case HighShelf:
        case AllPass: designStages (band, frequency, q, gain); break;
        default: designBell (band, frequency, gain); break;
    }
    publish (band);
}

void DisplayDesigner::designBell (int band, double frequency, float gainDb)
{
    const auto b = (size_t) band;
    stageCoefficientCount[b] = 0;
    auto& bell = hpeq[b];
    // Gains within ±0.1 dB, for example 0.05 dB, leave the bell inactive and keep its earlier
    // design untouched.
    bell.active = std::abs (gainDb) > 0.1f;
    if (bell.active)
        bell.design = designBellSections (frequency, modeQ (bandQ[b], gainDb), gainDb, bellOrderForSlope (bandSlope[b]),
                                          { sampleRate, globals.eqMode == Modern, globals.shelfDip });
}

void DisplayDesigner::designStages (int band, double frequency, double q, float gainDb)
{
    const auto b = (size_t) band;
    // All-pass takes the plain Q and no gain; shelves take the mode-adjusted Q and a stage count
    // derived from the slope.
    const auto design = bandType[b] == AllPass
                            ? designAllPassStage (frequency, q, sampleRate)
                            : designShelfStages (bandType[b], frequency, modeQ (q, gainDb), gainDb,
                                                 shelfStagesForSlope (bandSlope[b]), { sampleRate, globals.eqMode == Modern, globals.shelfDip });
    // Only the first design.count slots are written; later slots keep older values but fall
    // outside the stored count.
    for (int k = 0; k < design.count; ++k)
        stageCoefficients[b][(size_t) k] = design.stages[(size_t) k];
    stageCoefficientCount[b] = design.count;
}
