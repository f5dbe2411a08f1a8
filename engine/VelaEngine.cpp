/*
 * Holds the band settings, designs each band's filters and runs the audio path for blocks of
 * samples. The band frequencies come from a note table built once on first use. prepare must run
 * before process does anything; it resets all filter state, sizes the scratch buffers and designs
 * every band. Setters store a value and redesign only when the value changed and prepare has run.
 * Bypass and channel changes are counted for process to take at the start of a block, next to any
 * matched designs from the background thread, which the destructor stops before any member is
 * destroyed.
 */
#include "engine/VelaEngine.h"
#include "engine/BandDesigns.h"
#include "engine/matched/MatchedDesignThread.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr std::array<const char*, 8> kFilterTypeNames { "Bell",     "Low Shelf", "High Shelf", "High Cut",
                                                        "Low Cut", "Notch",     "Band Pass",  "All Pass" };

// Stage count per slope index, read through getShelfStagesForSlope.
constexpr std::array<int, 10> kShelfStagesForSlope { 1, 1, 2, 2, 3, 4, 5, 6, 7, 8 };


// A block holding a non-finite sample reads as silent, so the envelope it feeds
// cannot turn non-finite and stop following the signal.
float peakMagnitude (const juce::dsp::AudioBlock<float>& block) noexcept
{
    float peak = 0.0f;
    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
    {
        const auto range = block.getSingleChannelBlock (ch).findMinAndMax();
        // Taking both the maximum and the negated minimum gives the largest absolute sample across
        // all channels.
        peak = std::max ({ peak, range.getEnd(), -range.getStart() });
    }
    return std::isfinite (peak) ? peak : 0.0f;
}
} // namespace

//==============================================================================
const VelaEngine::BandTable& VelaEngine::getBandTable()
{
    static const BandTable table = []
    {
        BandTable t {};
        size_t index = 0;
        for (int octave = 0; octave <= 10; ++octave)
        {
            const int firstNote = octave == 0 ? FrequencyTable::E : FrequencyTable::C;
            const int lastNote = octave == 10 ? FrequencyTable::E : FrequencyTable::B;
            for (int note = firstNote; note <= lastNote; ++note)
            {
                const auto noteName = static_cast<FrequencyTable::NoteName> (note);
                // Equal-tempered pitch: the note where 12·octave + note equals 57 gets 440 Hz, and
                // one octave above it (69) gets 880 Hz.
                const double frequency = std::pow (2.0, (12 * octave + note - 57) / 12.0) * 440.0;
                t[index++] = { noteName, octave, frequency, FrequencyTable::noteToString (noteName, octave) };
            }
        }
        // Checks that the walk from the first note of octave 0 to the last note of octave 10 fills
        // the table exactly.
        jassert (index == t.size());
        return t;
    }();
    return table;
}

juce::String VelaEngine::getFilterTypeName (int type)
{
    // An out-of-range type falls back to the first name.
    if (type < 0 || type >= (int) kFilterTypeNames.size())
        return kFilterTypeNames[0];
    return kFilterTypeNames[(size_t) type];
}

int VelaEngine::getShelfStagesForSlope (int index)
{
    // The index is clamped to 0..9, so -3 gives 1 stage and 12 gives 8.
    return kShelfStagesForSlope[(size_t) juce::jlimit (0, 9, index)];
}

//==============================================================================
VelaEngine::VelaEngine (bool runMatched)
    : runMatchedDesign (runMatched)
{
    stageCount.fill (0);
    stageCoefficientCount.fill (0);

    // The matched-design worker exists only when asked for; its pointer stays null otherwise,
    // which the destructor checks.
    if (runMatchedDesign)
    {
        matchedDesignThread = std::make_unique<MatchedDesignThread> (*this);
        matchedDesignThread->startThread (juce::Thread::Priority::background);
    }
}

VelaEngine::~VelaEngine()
{
    // The worker reads the matched slots: it must be gone before any member is.
    if (matchedDesignThread != nullptr)
        matchedDesignThread->stopThread (2000);
}

double VelaEngine::effectiveBandFrequency (int band) const
{
    return bandDesignFrequency (band, sampleRate);
}

bool VelaEngine::isBandAvailable (int band) const noexcept
{
    return isBandBelowNyquist (band, sampleRate);
}

//==============================================================================
void VelaEngine::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
    sampleRate = newSpec.sampleRate;

    // A design pushed before this call (for example by a host's prepareToPlay) may
    // have started a crossfade or left state from the previous rate; every band
    // starts clean.
    for (auto& band : hpeq)
        band.clear();
    for (auto& bank : cutBanks)
        bank.clearState();

    // All of a band's stage slots are allocated here rather than during processing, and each
    // starts from zeroed state with the band's plain design.
    for (int band = 0; band < kNumBands; ++band)
    {
        const auto coefficients = makeStageCoefficients (bandType[(size_t) band], effectiveBandFrequency (band),
                                                         bandQ[(size_t) band], bandGainDb[(size_t) band], sampleRate);
        for (auto& slot : stageFilters[(size_t) band])
        {
            if (slot == nullptr)
                slot = std::make_unique<StageFilter>();
            slot->reset();
            slot->coefficients = coefficients;
        }

        // A bell needs no stages, so its count is 0 and no coefficients are copied.
        stageCount[(size_t) band] = stagesNeededFor (band);
        for (int k = 0; k < stageCount[(size_t) band]; ++k)
            stageCoefficients[(size_t) band][(size_t) k] = coefficients;
    }

    for (auto& filter : isolateFilters)
    {
        filter.reset();
        // A band-pass at 440 Hz with Q 4.3 until setIsolate designs one for a chosen band.
        filter.coefficients = StageCoefficients::fromArray (
            juce::dsp::IIR::ArrayCoefficients<double>::makeBandPass (sampleRate, 440.0, 4.3));
    }

    // One-pole coefficients exp(-1/(τ·fs)) for τ = 0.1 ms and 75 ms; at 48 kHz attack is
    // exp(-1/4.8) ≈ 0.81 and release is exp(-1/3600) ≈ 0.9997.
    const auto attack = std::exp (-1.0f / (0.0001f * (float) sampleRate));
    const auto release = std::exp (-1.0f / (0.075f * (float) sampleRate));
    for (auto& envelope : punchy)
        envelope = { 0.0f, attack, release };

    // Buffers are resized only when the maximum block size changes, so a repeated prepare at the
    // same size allocates nothing.
    if (sideChannelScratch.getNumSamples() != (int) newSpec.maximumBlockSize)
        sideChannelScratch.setSize (1, (int) newSpec.maximumBlockSize);
    if (fadeInput.getNumSamples() != (int) newSpec.maximumBlockSize)
        fadeInput.setSize (2, std::max (1, (int) newSpec.maximumBlockSize));
    fadeGains.resize ((size_t) fadeInput.getNumSamples());
    // At least one sample, so a fade never has zero length.
    bandFadeSamples = std::max (1, (int) std::lround (kBandFadeSeconds * sampleRate));
    runningAudio = false;
    if (kernelOutput.getNumSamples() != (int) newSpec.maximumBlockSize)
        kernelOutput.setSize (BandKernel::kMaxChannels, (int) newSpec.maximumBlockSize);

    colourStage.prepare (spec, globals.eqMode, globals.consoleVoice, isolateEnabled);
    prepared = true;
    for (int band = 0; band < kNumBands; ++band)
        updateFilterCoefficients (band);
    // statesInMidSide is set from the routed bands here, so the first block does not see a mode
    // change and move states that were just cleared.
    finishFades();
    statesInMidSide = numAppliedRoutedBands > 0;
}

void VelaEngine::reset()
{
    for (auto& band : hpeq)
        for (auto& instance : band.instances)
            instance.reset();
    // Zeroing the preroll and fade counters stops any crossfade that was under way.
    for (auto& band : hpeq)
        band.prerollRemaining[0] = band.prerollRemaining[1] = band.fadeRemaining[0] = band.fadeRemaining[1] = 0;
    for (auto& bank : cutBanks)
        bank.clearState();
    for (auto& slots : stageFilters)
        for (auto& slot : slots)
            if (slot != nullptr)
                slot->reset();
    for (auto& filter : isolateFilters)
        filter.reset();
    colourStage.reset();
    runningAudio = false;
    finishFades();
}

void VelaEngine::skipCrossfades() noexcept
{
    for (auto& band : hpeq)
    {
        // A design that is waiting is adopted at once, so skipping leaves no band on its old
        // design.
        if (band.adoptPending)
            band.adopt (true, 0);
        band.prerollRemaining[0] = band.prerollRemaining[1] = band.fadeRemaining[0] = band.fadeRemaining[1] = 0;
    }
    finishFades();
    for (auto& fade : fades)
        fade.position = fade.target;
    // Finished fades can change which bands are in the signal path, so the list is rebuilt from
    // their final positions.
    rebuildActiveBandList();
}

//==============================================================================
void VelaEngine::setBandGain (int band, float gainDb)
{
    if (storeGain (band, gainDb) && prepared)
        updateFilterCoefficients (band);
}

void VelaEngine::setBandQ (int band, double q)
{
    if (storeQ (band, q) && prepared)
        updateFilterCoefficients (band);
}

int VelaEngine::stagesNeededFor (int band) const
{
    if (bandType[(size_t) band] == Bell)
        return 0;
    return shelfStagesForSlope (bandSlope[(size_t) band]);
}

void VelaEngine::growStageCount (int band, int needed)
{
    auto& count = stageCount[(size_t) band];
    // Only slots that become newly used are cleared, so they do not start from state left by an
    // earlier design; a shrinking count leaves the remaining slots running.
    for (int slot = count; slot < needed; ++slot)
        if (auto& filter = stageFilters[(size_t) band][(size_t) slot])
            filter->reset();
    count = needed;
}

void VelaEngine::setBandFilterType (int band, int type)
{
    if (isValidBand (band) && type >= 0 && type <= AllPass)
        changeFilterType (band, type);
}

void VelaEngine::setBandSlope (int band, float slope)
{
    // Any change is designed: a slow automation ramp moves the slope by less
    // than any threshold per block, and must still arrive.
    if (! storeSlope (band, slope) || ! prepared)
        return;

    // Bells have no stages, so only other types grow the count.
    if (bandType[(size_t) band] != Bell)
        growStageCount (band, stagesNeededFor (band));
    updateFilterCoefficients (band);
}

void VelaEngine::applyGlobalSettings (int mode, int voice, float sustain, float dip)
{
    const bool redesign = globals.apply (mode, voice, sustain, dip);
    // The colour stage always takes the new mode and voice; band redesign happens only when apply
    // reports a change that needs it.
    colourStage.setMode (globals.eqMode, globals.consoleVoice);
    if (redesign && prepared)
        for (int band = 0; band < kNumBands; ++band)
            updateFilterCoefficients (band);
}

void VelaEngine::setBandBypass (int band, bool bypassed)
{
    if (! storeBypass (band, bypassed))
        return;
    // Counted rather than applied here; process takes the requests at the start of its next block.
    routingRequests.fetch_add (1, std::memory_order_release);
}

void VelaEngine::setBandChannel (int band, int channel)
{
    const int previous = exchangeChannel (band, channel);
    // A negative result means the channel was not stored, so nothing is counted.
    if (previous < 0)
        return;
    // Only a change between channel 0 and a non-zero channel alters the routed count; moving
    // between two non-zero channels leaves it as it is.
    if (previous == 0 && channel != 0)
        numRoutedBands.fetch_add (1);
    else if (previous != 0 && channel == 0)
        numRoutedBands.fetch_sub (1);
    routingRequests.fetch_add (1, std::memory_order_release);
}

//==============================================================================
bool VelaEngine::isBandShaping (int band, float effectiveGainDb) const
{
    // Matches the flat test used when a band's response record is published, with the gain passed
    // in by the caller.
    switch (bandType[(size_t) band])
    {
        case Bell:
        case LowShelf:
        case HighShelf: return std::abs (effectiveGainDb) >= 0.01f;
        case Notch: return hpeq[(size_t) band].active;
        case HighCut:
        case LowCut:
        case BandPass: return cutBanks[(size_t) band].numCutSections > 0;
        case AllPass: return stageCount[(size_t) band] > 0;
        default: return false;
    }
}

void VelaEngine::rebuildActiveBandList()
{
    numActiveBands = 0;
    for (int band = 0; band < kNumBands; ++band)
        if (isInSignalPath (band))
            activeBands[(size_t) numActiveBands++] = band;
}

void VelaEngine::setIsolate (bool on, int band)
{
    isolateEnabled = on;
    colourStage.setAudition (on);
    // Turning the audition on without a band keeps whichever band and filters were already chosen.
    if (band < 0 && on)
        return;

    if (! on || band < 0)
    {
        isolatedBand = -1;
        for (auto& filter : isolateFilters)
            filter.reset();
        return;
    }

    isolatedBand = band;
    if (! prepared)
        return;

    const auto index = (size_t) juce::jlimit (0, kNumBands - 1, band);
    // Same clamp as the band design, 20 Hz to 0.499·fs, so a band near Nyquist still gets a valid
    // band-pass.
    const double frequency = juce::jlimit (20.0, 0.499 * sampleRate, getBandTable()[index].frequency);
    const auto coefficients = StageCoefficients::fromArray (
        juce::dsp::IIR::ArrayCoefficients<double>::makeBandPass (sampleRate, frequency, bandQ[index]));
    // Only the coefficients change; the filter state carries over when moving from one band to
    // another.
    for (auto& filter : isolateFilters)
        filter.coefficients = coefficients;
}

//==============================================================================
void VelaEngine::process (juce::dsp::AudioBlock<float>& block)
{
    if (! prepared)
        return;

    // Denormal states would slow every recursion a hundredfold; set here so that
    // hosts, the renderer and the tests all run at the same speed.
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = (int) block.getNumSamples();
    const int numChannels = (int) block.getNumChannels();
    const int mode = globals.eqMode;

    // Designs and routing from other threads are taken before any band runs, so the whole block
    // uses one set.
    installMatchedDesigns();
    takeRoutingRequests();

    if (isolateEnabled)
    {
        for (auto& filter : isolateFilters)
            filter.process (block);
        // The audition skips every band, and a drive of 0 keeps the colour stage plain.
        colourStage.process (block, 0.0f); // the audition runs plain, at the same latency
        return;
    }

    // Measured on the input before any mid/side conversion.
    const float peak = mode == Punchy ? peakMagnitude (block) : 0.0f;

    const bool midSide = numChannels > 1 && numAppliedRoutedBands > 0;
    // Filter states follow the signal into or out of mid/side, so a change of mode does not feed
    // stereo state into mid/side signal.
    if (midSide != statesInMidSide)
    {
        moveStatesToMidSide (midSide);
        statesInMidSide = midSide;
    }
    auto* left = block.getChannelPointer (0);
    auto* right = midSide ? block.getChannelPointer (1) : nullptr;
    if (midSide)
        for (int i = 0; i < numSamples; ++i)
        {
            const float l = left[i], r = right[i];
            // The decode below inverts this: left 1 and right 0.5 give mid 0.75 and side 0.25,
            // which return as 1 and 0.5.
            left[i] = (l + r) * 0.5f;
            right[i] = (l - r) * 0.5f;
        }

    float driveSum = 0.0f;
    // Without a kernel the bands run sample by sample, and the punchy envelopes are updated along
    // that path from the same peak.
    if (kernel != nullptr)
    {
        if (mode == Punchy)
            updatePunchyEnvelopes (peak);
        processBandsThroughKernel (block, midSide, driveSum);
    }
    else
    {
        processBandsPerSample (block, midSide, peak, driveSum);
    }

    if (midSide)
        for (int i = 0; i < numSamples; ++i)
        {
            const float m = left[i], s = right[i];
            left[i] = m + s;
            right[i] = m - s;
        }

    colourStage.process (block, driveSum);

    // Switches that are pending take effect only after the whole block has been processed.
    applyPendingSwitches();
    runningAudio = true;
}
