// The display side of the bands: settings, designs and the snapshots the graph
// draws. The rules follow the audio engine's setters, so the graph shows what
// the audio engine plays.

#include "engine/DisplayDesigner.h"
#include "engine/BandDesigns.h"
#include "engine/ResponseSnapshots.h"

#include <cmath>

namespace
{
bool isValidBand (int band) noexcept { return band >= 0 && band < kNumBands; }
bool isCut (int type) noexcept { return type == HighCut || type == LowCut; }
} // namespace

DisplayDesigner::DisplayDesigner() : snapshotStore (std::make_unique<SnapshotStore>())
{
    bandQ.fill (4.318);
    bandType.fill (Bell);
    for (auto& bypassed : bandBypass)
        bypassed.store (false);
    for (auto& channel : bandChannel)
        channel.store (0);
}

DisplayDesigner::~DisplayDesigner() = default;

void DisplayDesigner::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    for (auto& bell : hpeq)
        bell.active = false;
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
    if (! isValidBand (band) || ! std::isfinite (gainDb))
        return;
    bandGainDb[(size_t) band] = juce::jlimit (-12.0f, 12.0f, gainDb);
    redesignBand (band);
}

void DisplayDesigner::setBandQ (int band, double q)
{
    if (! isValidBand (band) || ! std::isfinite (q))
        return;
    bandQ[(size_t) band] = juce::jlimit (0.1, 30.0, q);
    redesignBand (band);
}

void DisplayDesigner::setBandFilterType (int band, int type)
{
    if (! isValidBand (band) || type < 0 || type > AllPass)
        return;
    const auto b = (size_t) band;
    const int previous = bandType[b];
    bandType[b] = type;
    // A cut starts from its plain Butterworth Q, as on the audio side.
    if (isCut (type) && ! isCut (previous))
        bandQ[b] = (double) 0.7071f;
    if (type != previous)
        redesignBand (band);
}

void DisplayDesigner::setBand (int band, int type, float gainDb, double q, float slope)
{
    if (! isValidBand (band) || type < 0 || type > AllPass || ! std::isfinite (gainDb) || ! std::isfinite (q)
        || ! std::isfinite (slope))
        return;
    const auto b = (size_t) band;
    bandType[b] = type;
    bandGainDb[b] = juce::jlimit (-12.0f, 12.0f, gainDb);
    bandQ[b] = juce::jlimit (0.1, 30.0, q);
    bandSlope[b] = juce::jlimit (0.0f, 1.0f, slope);
    redesignBand (band);
}

void DisplayDesigner::setBandSlope (int band, float slope)
{
    if (! isValidBand (band) || ! std::isfinite (slope))
        return;
    const float clamped = juce::jlimit (0.0f, 1.0f, slope);
    if (clamped == bandSlope[(size_t) band])
        return;
    bandSlope[(size_t) band] = clamped;
    redesignBand (band);
}

void DisplayDesigner::setBandBypass (int band, bool bypassed)
{
    if (isValidBand (band))
        bandBypass[(size_t) band].store (bypassed, std::memory_order_relaxed);
}

void DisplayDesigner::setBandChannel (int band, int channel)
{
    if (isValidBand (band))
        bandChannel[(size_t) band].store (channel);
}

void DisplayDesigner::applyGlobalSettings (int mode, int voice, float sustain, float dip)
{
    if (globals.apply (mode, voice, sustain, dip))
        for (int band = 0; band < kNumBands; ++band)
            redesignBand (band);
}

//==============================================================================
void DisplayDesigner::redesignBand (int band)
{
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
            stageCoefficientCount[b] = 0;
            break;
        case BandPass:
            cutBanks[b].setDesign (designBandPassBank (frequency, q, gain, bandSlope[b], sampleRate));
            stageCoefficientCount[b] = 0;
            break;
        case Notch:
            // A notch is a deep bell.
            designBell (band, frequency, -30.0f);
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
    bell.active = std::abs (gainDb) > 0.1f;
    if (bell.active)
        bell.design = designBellSections (frequency, modeQ (bandQ[b], gainDb), gainDb, bellOrderForSlope (bandSlope[b]),
                                          { sampleRate, globals.eqMode == Modern, globals.shelfDip });
}

void DisplayDesigner::designStages (int band, double frequency, double q, float gainDb)
{
    const auto b = (size_t) band;
    const auto design = bandType[b] == AllPass
                            ? designAllPassStage (frequency, q, sampleRate)
                            : designShelfStages (bandType[b], frequency, modeQ (q, gainDb), gainDb,
                                                 shelfStagesForSlope (bandSlope[b]), { sampleRate, globals.eqMode == Modern, globals.shelfDip });
    for (int k = 0; k < design.count; ++k)
        stageCoefficients[b][(size_t) k] = design.stages[(size_t) k];
    stageCoefficientCount[b] = design.count;
}
