// How the bands run on a block: each band's own structure (bell sections,
// cut bank or stages), one by one per sample or in runs through the kernel,
// with the punchy mode's envelopes, mid/side routing and the drive the bands
// hand to the colour stage.

#include "engine/VelaEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>

// In Punchy mode a boost (stored gain above 0.01 dB) reads punchyGain, the envelope-scaled gain
// that updatePunchyEnvelope last wrote. Cuts, and every band in the other modes, use the stored
// gain. The kernel path relies on this, so updatePunchyEnvelopes must have run for the block
// before this is read.
float VelaEngine::effectiveGain (int band) const noexcept
{
    const float stored = bandGainDb[(size_t) band];
    return globals.eqMode == Punchy && stored > 0.01f ? punchyGain[(size_t) band] : stored;
}

// A positive gain follows the band's transient envelope between the sustain
// level and full gain; designs stay as they are, the output is blended instead.
float VelaEngine::updatePunchyEnvelope (int band, float peak) noexcept
{
    auto& env = punchy[(size_t) band];
    // One-pole follower: it takes the attack coefficient while the peak rises above the envelope
    // and the release coefficient otherwise. A coefficient near 1 moves the envelope slowly.
    const float coef = peak > env.envelope ? env.attackCoef : env.releaseCoef;
    env.envelope = (1.0f - coef) * peak + coef * env.envelope;
    // The envelope is clamped to 0..1 only here, not where it is stored. Example: punchySustain
    // 0.5 and envelope 0.4 give 0.5 + 0.5·0.4 = 0.7, so a stored +6 dB plays at +4.2 dB.
    const float sustain = globals.punchySustain + (1.0f - globals.punchySustain) * juce::jlimit (0.0f, 1.0f, env.envelope);
    return punchyGain[(size_t) band] = bandGainDb[(size_t) band] * sustain;
}

// Only boosted bands are followed, the same 0.01 dB threshold that effectiveGain uses to read
// punchyGain.
void VelaEngine::updatePunchyEnvelopes (float peak) noexcept
{
    for (int band = 0; band < kNumBands; ++band)
        if (bandGainDb[(size_t) band] > 0.01f)
            updatePunchyEnvelope (band, peak);
}

// Returns the linear ratio of the played gain to the stored (designed) gain, which processBandHpeq
// uses to mix the filtered output with the input. It returns 1 outside Punchy, for a gain that is
// not a boost, and within 0.01 dB of the stored gain. Example: stored +6 dB played at +4.2 dB
// gives 10^(−1.8/20) ≈ 0.813.
float VelaEngine::punchyBlend (int band, float gain) const noexcept
{
    const float storedGain = bandGainDb[(size_t) band];
    if (globals.eqMode != Punchy || gain <= 0.01f || std::abs (gain - storedGain) <= 0.01f)
        return 1.0f;
    const float differenceDb = gain - storedGain;
    // Differences of −100 dB or less return 0 directly instead of evaluating pow.
    return differenceDb <= -100.0f ? 0.0f : std::pow (10.0f, differenceDb / 20.0f);
}

// True only with mid/side routing, a band assigned to one channel (appliedChannel nonzero) and a
// scratch buffer that holds the whole block. Otherwise the band simply runs on both channels.
bool VelaEngine::keepsOneChannel (int band, bool midSide, int numSamples) const noexcept
{
    return midSide && appliedChannel[(size_t) band] != 0
           && numSamples <= sideChannelScratch.getNumSamples();
}

// Only the colour modes collect drive, and only boosts add to it: each band adds gain/12, so two
// bands at +6 dB add 1.0.
void VelaEngine::addDrive (float& driveSum, float gain) const noexcept
{
    const bool colourMode = globals.eqMode == Console || globals.eqMode == MasterClean || globals.eqMode == MasterTube;
    if (colourMode && gain > 0.0f)
        driveSum += gain / 12.0f;
}

// A mid- or side-only band runs on both channels and the other one is put back.
void VelaEngine::processRoutedBand (int band, juce::dsp::AudioBlock<float>& block, bool midSide, float blend)
{
    const int numSamples = (int) block.getNumSamples();
    const bool keepOne = keepsOneChannel (band, midSide, numSamples);
    // appliedChannel 1 keeps channel 1 untouched; any other nonzero value keeps channel 0.
    const int untouchedChannel = appliedChannel[(size_t) band] == 1 ? 1 : 0;
    // The kept channel is saved before the band runs and written back afterwards, so the band's
    // filter state still advances on both channels.
    if (keepOne)
        juce::FloatVectorOperations::copy (sideChannelScratch.getWritePointer (0),
                                           block.getChannelPointer ((size_t) untouchedChannel), numSamples);

    processBand (band, block, blend);

    if (keepOne)
        juce::FloatVectorOperations::copy (block.getChannelPointer ((size_t) untouchedChannel),
                                           sideChannelScratch.getReadPointer (0), numSamples);
}

// The straightforward path, kept as the reference the kernel is checked against.
void VelaEngine::processBandsPerSample (juce::dsp::AudioBlock<float>& block, bool midSide, float peak, float& driveSum)
{
    for (int band = 0; band < kNumBands; ++band)
    {
        const float storedGain = bandGainDb[(size_t) band];
        // The envelope advances here once per band per block, fed the block's single peak value.
        const float gain = globals.eqMode == Punchy && storedGain > 0.01f ? updatePunchyEnvelope (band, peak) : storedGain;
        const bool fading = isFading (band);
        // A fading band is processed even when it no longer shapes, so its fade can finish.
        if (! isInSignalPath (band) || (! fading && ! isBandShaping (band, gain)))
            continue;

        addDrive (driveSum, gain);
        if (fading)
            processFadingBand (band, block, midSide, punchyBlend (band, gain));
        else
            processRoutedBand (band, block, midSide, punchyBlend (band, gain));
    }
}

// Walks only the listed bands; runs of plain bells go to the kernel.
void VelaEngine::processBandsThroughKernel (juce::dsp::AudioBlock<float>& block, bool midSide, float& driveSum)
{
    const int numSamples = (int) block.getNumSamples();

    for (int i = 0; i < numActiveBands; ++i)
    {
        const int band = activeBands[(size_t) i];
        const float gain = effectiveGain (band);
        const bool fading = isFading (band);
        if (! fading && ! isBandShaping (band, gain))
            continue;

        addDrive (driveSum, gain);
        const float blend = punchyBlend (band, gain);
        // A band joins the pending kernel group only if it is not fading, needs no blend, is not
        // routed to one channel, and addToKernelGroup accepts it.
        if (! fading && blend == 1.0f && ! keepsOneChannel (band, midSide, numSamples) && addToKernelGroup (band, block))
            continue;

        // Any other band first flushes the pending group, so the bands still apply in list order.
        flushKernelGroup (block);
        if (fading)
            processFadingBand (band, block, midSide, blend);
        else
            processRoutedBand (band, block, midSide, blend);
    }
    // Runs a group still pending at the end of the list.
    flushKernelGroup (block);
}

void VelaEngine::processBand (int band, juce::dsp::AudioBlock<float>& block, float blendGain)
{
    // A Notch uses the HPEQ while that filter is active and the cut bank otherwise. A Bell whose
    // HPEQ is inactive falls through to the stages. Only the HPEQ path uses blendGain.
    const int type = bandType[(size_t) band];
    if ((type == Bell || type == Notch) && hpeq[(size_t) band].active)
        processBandHpeq (band, block, blendGain);
    else if (type == HighCut || type == LowCut || type == BandPass || type == Notch)
        processBandCuts (band, block);
    else
        processBandStages (band, block);
}

void VelaEngine::processBandHpeq (int band, juce::dsp::AudioBlock<float>& block, float blendGain)
{
    auto& filter = hpeq[(size_t) band];
    const int numSamples = (int) block.getNumSamples();
    const int numChannels = std::min ((int) block.getNumChannels(), 2);
    // A design that adopt deferred during a crossfade is retried at the block start, once no
    // preroll or fade runs on these channels.
    if (filter.adoptPending && ! filter.isSwitching (numChannels))
        filter.adopt (false, maxPrerollSamples());

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* data = block.getChannelPointer ((size_t) ch);
        for (int i = 0; i < numSamples; ++i)
        {
            const float x = data[i];
            double y = filter.processSample (ch, (double) x);
            // A NaN or out-of-float-range result passes the input sample through unchanged.
            if (std::isnan (y) || std::abs (y) > (double) std::numeric_limits<float>::max())
                y = x;
            const float out = (float) y;
            // An exact blend of 1 writes the filter output directly, with no mixing arithmetic.
            data[i] = blendGain == 1.0f ? out : x + (out - x) * blendGain;
        }
    }
}

void VelaEngine::processBandCuts (int band, juce::dsp::AudioBlock<float>& block)
{
    auto& bank = cutBanks[(size_t) band];
    const int numSamples = (int) block.getNumSamples();
    const int numChannels = std::min ((int) block.getNumChannels(), 2);

    if (numChannels == 2)
        bank.processStereo (block.getChannelPointer (0), block.getChannelPointer (1), numSamples);
    else
        for (int ch = 0; ch < numChannels; ++ch)
            bank.processChannel (ch, block.getChannelPointer ((size_t) ch), numSamples);

    // A non-finite sample would otherwise stay in the integrators for good.
    if (! bank.hasFiniteState())
        bank.clearState();
}

void VelaEngine::processBandStages (int band, juce::dsp::AudioBlock<float>& block)
{
    // Takes the non-null filters of the first count slots, in slot order, skipping empty ones.
    // count must not exceed kMaxStages.
    const int count = stageCount[(size_t) band];
    StageFilter* stages[kMaxStages];
    int numStages = 0;
    for (int slot = 0; slot < count; ++slot)
        if (auto* filter = stageFilters[(size_t) band][(size_t) slot].get())
            stages[numStages++] = filter;

    // The whole cascade runs per sample in double, rounded to float once.
    const int numSamples = (int) block.getNumSamples();
    for (int ch = 0; ch < std::min ((int) block.getNumChannels(), 2); ++ch)
    {
        auto* data = block.getChannelPointer ((size_t) ch);
        for (int i = 0; i < numSamples; ++i)
        {
            double x = (double) data[i];
            for (int k = 0; k < numStages; ++k)
                x = stages[k]->processSample (ch, x);
            data[i] = (float) x;
        }
    }

    // If any stage is left non-finite, every stage is reset, because the later stages have already
    // taken in its output.
    bool finite = true;
    for (int k = 0; k < numStages; ++k)
        finite = finite && stages[k]->hasFiniteState();
    if (! finite)
        for (int k = 0; k < numStages; ++k)
            stages[k]->reset();
}
