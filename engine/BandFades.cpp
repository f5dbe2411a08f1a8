// A band's way into and out of the signal path while audio runs: every change
// that cannot move the running filter smoothly (a new type, bypass, mid/side
// routing, coming to rest flat) fades the band out on its old design, makes the
// change while the band is silent, and fades it back in.

#include "engine/VelaEngine.h"

#include <cmath>

namespace
{

float fadeShape (float position) noexcept
{
    return (float) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * (double) position));
}

template <typename Value>
void toMidSide (Value& a, Value& b, bool toMidSide) noexcept
{
    const Value first = a, second = b;
    a = toMidSide ? (first + second) * 0.5 : first + second;
    b = toMidSide ? (first - second) * 0.5 : first - second;
}

void moveDelay (VelaEngine::ModifiedDelay& left, VelaEngine::ModifiedDelay& right, bool toMS) noexcept
{
    toMidSide (left.d, right.d, toMS);
    toMidSide (left.u1, right.u1, toMS);
    toMidSide (left.u2, right.u2, toMS);
}

void moveInstance (VelaEngine::HpeqInstance& instance, bool toMS) noexcept
{
    moveDelay (instance.first.delay[0], instance.first.delay[1], toMS);
    for (auto& section : instance.sections)
        for (int k = 0; k < 2; ++k)
            moveDelay (section.delays[0][k], section.delays[1][k], toMS);
    for (auto& biquad : instance.biquads)
    {
        toMidSide (biquad.s1[0], biquad.s1[1], toMS);
        toMidSide (biquad.s2[0], biquad.s2[1], toMS);
    }
}
} // namespace

//==============================================================================
bool VelaEngine::switchBandFilterType (int band, int type)
{
    if (! isValidBand (band))
        return true;
    auto& fade = fades[(size_t) band];
    if (type == bandType[(size_t) band])
    {
        if (fade.heldForSwitch)
        {
            fade.heldForSwitch = false;
            updateFadeTarget (band);
        }
        return true;
    }
    if (runningAudio && fade.position > 0.0f)
    {
        fade.heldForSwitch = true;
        updateFadeTarget (band);
        return false;
    }
    setBandFilterType (band, type);
    return true;
}

bool VelaEngine::isHeldForSwitch (int band) const noexcept
{
    return isValidBand (band) && fades[(size_t) band].heldForSwitch;
}

bool VelaEngine::settingsShapeSignal (int band) const noexcept
{
    const float gain = std::abs (bandGainDb[(size_t) band]);
    switch (bandType[(size_t) band])
    {
        case Bell: return gain > 0.1f;
        case LowShelf:
        case HighShelf: return gain >= 0.01f;
        default: return true;
    }
}

bool VelaEngine::wantsSignalPath (int band) const noexcept
{
    const auto& fade = fades[(size_t) band];
    return ! appliedBypass[(size_t) band] && ! fade.heldForSwitch && ! fade.routingPending && ! fade.leaving
           && settingsShapeSignal (band) && isBandAvailable (band);
}

bool VelaEngine::isInSignalPath (int band) const noexcept
{
    const auto& fade = fades[(size_t) band];
    return fade.position > 0.0f || fade.target > 0.0f;
}

bool VelaEngine::isFading (int band) const noexcept
{
    const auto& fade = fades[(size_t) band];
    return fade.position != fade.target;
}

void VelaEngine::updateFadeTarget (int band) noexcept
{
    auto& fade = fades[(size_t) band];
    fade.target = wantsSignalPath (band) ? 1.0f : 0.0f;
    // Coming in by its gain a band starts from silence and rings in by itself;
    // after a switch of type, bypass or routing it fades in.
    const bool startsAtOnce = fade.position == 0.0f && ! fade.fadeIn;
    if (! runningAudio || startsAtOnce)
        fade.position = fade.target;
}

//==============================================================================
void VelaEngine::takeRoutingRequests() noexcept
{
    const int requests = routingRequests.load (std::memory_order_acquire);
    if (requests == routingRequestsSeen)
        return;
    routingRequestsSeen = requests;

    for (int band = 0; band < kNumBands; ++band)
    {
        const auto b = (size_t) band;
        auto& fade = fades[b];
        const bool unchanged = bandBypass[b].load (std::memory_order_relaxed) == appliedBypass[b]
                               && bandChannel[b].load (std::memory_order_relaxed) == appliedChannel[b];
        if (unchanged && ! fade.routingPending)
            continue;

        if (unchanged)
            fade.routingPending = false; // taken back before the band was out
        else if (runningAudio && fade.position > 0.0f)
            fade.routingPending = true;
        else
            applyRouting (band);
        updateFadeTarget (band);
    }
    rebuildActiveBandList();
}

void VelaEngine::applyRouting (int band) noexcept
{
    const auto b = (size_t) band;
    const int channel = bandChannel[b].load (std::memory_order_relaxed);
    numAppliedRoutedBands += (channel != 0 ? 1 : 0) - (appliedChannel[b] != 0 ? 1 : 0);
    appliedChannel[b] = channel;
    appliedBypass[b] = bandBypass[b].load (std::memory_order_relaxed);
    fades[b].routingPending = false;
    if (runningAudio)
    {
        clearBandState (band);
        fades[b].fadeIn = true;
        updateFilterCoefficients (band); // designed afresh on the cleared state
    }
}

void VelaEngine::changeFilterType (int band, int type)
{
    const auto b = (size_t) band;
    const int previous = storeType (band, type);
    fades[b].heldForSwitch = false;

    cutBanks[b].clearState();
    if (! prepared || type == previous)
    {
        updateFadeTarget (band);
        return;
    }

    // A silent band's filters hold what it did long ago; a heard one switched
    // directly keeps them, as it always has.
    if (runningAudio && fades[b].position == 0.0f)
    {
        clearBandState (band);
        fades[b].fadeIn = true;
    }

    growStageCount (band, stagesNeededFor (band));
    updateFilterCoefficients (band);
}

void VelaEngine::clearBandState (int band) noexcept
{
    const auto b = (size_t) band;
    hpeq[b].clear();
    cutBanks[b].clearState();
    for (auto& slot : stageFilters[b])
        if (slot != nullptr)
            slot->reset();
}

void VelaEngine::makeWaitingChanges (int band)
{
    auto& fade = fades[(size_t) band];
    if (fade.routingPending)
        applyRouting (band);
    if (fade.leaving)
    {
        fade.leaving = false;
        updateFilterCoefficients (band);
    }
    updateFadeTarget (band);
}

// Bands that reached silence in the last block make their waiting change now.
void VelaEngine::applyPendingSwitches() noexcept
{
    if (numBandsFadedOut == 0)
        return;

    for (int i = 0; i < numBandsFadedOut; ++i)
    {
        const int band = bandsFadedOut[(size_t) i];
        if (fades[(size_t) band].position == 0.0f)
            makeWaitingChanges (band);
    }
    numBandsFadedOut = 0;
    rebuildActiveBandList();
}

// Every waiting change made and every fade at its end, as if the band had
// been out and back long ago.
void VelaEngine::finishFades() noexcept
{
    const bool wasRunning = runningAudio;
    runningAudio = false;
    routingRequestsSeen = routingRequests.load (std::memory_order_acquire);
    for (int band = 0; band < kNumBands; ++band)
    {
        auto& fade = fades[(size_t) band];
        fade.routingPending = bandBypass[(size_t) band].load (std::memory_order_relaxed) != appliedBypass[(size_t) band]
                              || bandChannel[(size_t) band].load (std::memory_order_relaxed) != appliedChannel[(size_t) band];
        fade.heldForSwitch = false;
        makeWaitingChanges (band);
    }
    numBandsFadedOut = 0;
    rebuildActiveBandList();
    runningAudio = wasRunning;
}

// Linear filters with the same coefficients on both channels: the states of
// the sum and difference signals are the sum and difference of the states, so
// moving them makes the switch between left/right and mid/side seamless.
void VelaEngine::moveStatesToMidSide (bool toMS) noexcept
{
    for (auto& band : hpeq)
        for (auto& instance : band.instances)
            moveInstance (instance, toMS);
    for (auto& slots : stageFilters)
        for (auto& stage : slots)
            if (stage != nullptr)
            {
                toMidSide (stage->s1[0], stage->s1[1], toMS);
                toMidSide (stage->s2[0], stage->s2[1], toMS);
            }
    for (auto& bank : cutBanks)
        for (auto& section : bank.sections)
        {
            toMidSide (section.channel[0].ic1, section.channel[1].ic1, toMS);
            toMidSide (section.channel[0].ic2, section.channel[1].ic2, toMS);
        }
}

void VelaEngine::processFadingBand (int band, juce::dsp::AudioBlock<float>& block, bool midSide, float blend)
{
    auto& fade = fades[(size_t) band];
    const int total = (int) block.getNumSamples();
    const int numChannels = std::min ((int) block.getNumChannels(), 2);
    const float step = 1.0f / (float) bandFadeSamples;

    for (int start = 0; start < total; start += fadeInput.getNumSamples())
    {
        const int n = std::min (fadeInput.getNumSamples(), total - start);
        auto chunk = block.getSubBlock ((size_t) start, (size_t) n);
        for (int ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::copy (fadeInput.getWritePointer (ch), chunk.getChannelPointer ((size_t) ch), n);

        processRoutedBand (band, chunk, midSide, blend);

        float position = fade.position;
        for (int i = 0; i < n; ++i)
        {
            position = fade.target > position ? std::min (fade.target, position + step)
                                              : std::max (fade.target, position - step);
            fadeGains[(size_t) i] = fadeShape (position);
        }
        fade.position = position;
        if (position == 1.0f)
            fade.fadeIn = false;

        for (int ch = 0; ch < numChannels; ++ch)
        {
            const float* x = fadeInput.getReadPointer (ch);
            float* y = chunk.getChannelPointer ((size_t) ch);
            for (int i = 0; i < n; ++i)
                y[i] = x[i] + (y[i] - x[i]) * fadeGains[(size_t) i];
        }
    }

    if (fade.position == 0.0f && numBandsFadedOut < kNumBands)
        bandsFadedOut[(size_t) numBandsFadedOut++] = band;
}
