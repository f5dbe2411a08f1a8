// Hands runs of plain and matched bells, shelves and all-pass stages to the
// band kernel: their coefficients
// and states are copied into lanes, run, and copied back only when the kernel
// reports finite results; otherwise the bands run per sample from the very
// same input and states, so recovery from non-finite values is unchanged.

#include "engine/VelaEngine.h"

#include <algorithm>

namespace
{
struct LaneCopy
{
    BandKernel::Group& group;
    int lane;

    void coefficients (double b0, double b1, double b2, double a1, double a2, double c0) const noexcept
    {
        group.b0[lane] = b0;
        group.b1[lane] = b1;
        group.b2[lane] = b2;
        group.a1[lane] = a1;
        group.a2[lane] = a2;
        group.c0[lane] = c0;
    }
};

// Lane state layout: {d, u1, u2} of a section's first delay, then of its second.
template <bool toGroup>
void copyDelay (double (&states)[BandKernel::kNumStates][BandKernel::kMaxLanes], int first, int lane,
                VelaEngine::ModifiedDelay& delay) noexcept
{
    double* fields[] { &delay.d, &delay.u1, &delay.u2 };
    for (int k = 0; k < 3; ++k)
    {
        if constexpr (toGroup)
            states[first + k][lane] = *fields[k];
        else
            *fields[k] = states[first + k][lane];
    }
}

template <bool toGroup>
void copyBiquad (double (&states)[BandKernel::kNumStates][BandKernel::kMaxLanes], int lane,
                 VelaEngine::HpeqInstance::MatchedBiquad& biquad, int channel) noexcept
{
    if constexpr (toGroup)
    {
        states[0][lane] = biquad.s1[channel];
        states[1][lane] = biquad.s2[channel];
    }
    else
    {
        biquad.s1[channel] = states[0][lane];
        biquad.s2[channel] = states[1][lane];
    }
}

int lanesOf (const VelaEngine::HpeqInstance& instance) noexcept
{
    return instance.matched ? instance.numBiquads : (instance.odd ? 1 : 0) + instance.numSections;
}

// Visits the instance's lanes in processing order, starting at lane `first`,
// copying states into the group (toGroup) or back out of it.
template <bool toGroup>
int copyStates (BandKernel::Group& group, int first, VelaEngine::HpeqInstance& instance, int numChannels) noexcept
{
    int lane = first;
    if (instance.matched)
    {
        for (int i = 0; i < instance.numBiquads; ++i, ++lane)
            for (int ch = 0; ch < numChannels; ++ch)
                copyBiquad<toGroup> (group.state[ch], lane, instance.biquads[i], ch);
        return lane;
    }

    if (instance.odd)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            copyDelay<toGroup> (group.state[ch], 0, lane, instance.first.delay[ch]);
        ++lane;
    }
    for (int i = 0; i < instance.numSections; ++i, ++lane)
        for (int ch = 0; ch < numChannels; ++ch)
        {
            copyDelay<toGroup> (group.state[ch], 0, lane, instance.sections[i].delays[ch][0]);
            copyDelay<toGroup> (group.state[ch], 3, lane, instance.sections[i].delays[ch][1]);
        }
    return lane;
}

void copyCoefficients (BandKernel::Group& group, int first, const VelaEngine::HpeqInstance& instance) noexcept
{
    int lane = first;
    if (instance.matched)
    {
        for (int i = 0; i < instance.numBiquads; ++i, ++lane)
        {
            const auto& bq = instance.biquads[i];
            LaneCopy { group, lane }.coefficients (bq.b0, bq.b1, bq.b2, bq.a1, bq.a2, 0.0);
            group.biquadLanes |= 1u << lane;
        }
        group.roundedLanes |= 1u << (lane - 1);
        return;
    }

    if (instance.odd)
    {
        const auto& f = instance.first;
        LaneCopy { group, lane }.coefficients (f.b0, f.b1, 0.0, f.a1, 0.0, f.delay[0].c0);
        group.firstOrderLanes |= 1u << lane;
        group.roundedLanes |= 1u << lane;
        ++lane;
    }
    for (int i = 0; i < instance.numSections; ++i, ++lane)
    {
        const auto& s = instance.sections[i];
        LaneCopy { group, lane }.coefficients (s.b0, s.b1, s.b2, s.a1, s.a2, s.delays[0][0].c0);
        group.roundedLanes |= 1u << lane;
    }
}
} // namespace

bool VelaEngine::setKernelPath (BandKernel::Path path)
{
    if (! BandKernel::isSupported (path))
        return false;
    kernel = BandKernel::implementationFor (path);
    numKernelGroupBands = 0;
    return true;
}

BandKernel::Path VelaEngine::getKernelPath() const noexcept
{
    return kernel != nullptr ? kernel->path : BandKernel::Path::reference;
}

// A bell joins the group unless it is switching realisations (both run then);
// shelves and all-pass stages join as biquads. A band whose lanes would not fit,
// or of another kind than the group, has the group run first.
bool VelaEngine::addToKernelGroup (int band, juce::dsp::AudioBlock<float>& block)
{
    if (kernel == nullptr || (int) block.getNumSamples() > kernelOutput.getNumSamples())
        return false;

    const int numChannels = std::min ((int) block.getNumChannels(), BandKernel::kMaxChannels);
    const int type = bandType[(size_t) band];
    if (type == LowShelf || type == HighShelf || type == AllPass)
        return addStagesToKernelGroup (band, block);
    if ((type != Bell && type != Notch) || ! hpeq[(size_t) band].active)
        return false;

    auto& filter = hpeq[(size_t) band];
    if (filter.adoptPending || filter.isSwitching (numChannels))
        return false;

    auto& instance = filter.instances[filter.current];
    const int lanes = lanesOf (instance);
    const auto kind = instance.matched ? BandKernel::Kind::biquad : BandKernel::Kind::hpeq;
    if (! makeRoomInKernelGroup (kind, lanes, block))
        return false;

    copyCoefficients (kernelGroup, kernelGroup.numLanes, instance);
    copyStates<true> (kernelGroup, kernelGroup.numLanes, instance, numChannels);
    kernelGroup.numLanes += lanes;
    kernelGroupBands[(size_t) numKernelGroupBands++] = band;
    return true;
}

// False when the lanes can never fit a group; otherwise runs a group that is
// full or of another kind and leaves an empty or compatible one. Kinds mix
// while the whole group fits one vector.
bool VelaEngine::makeRoomInKernelGroup (BandKernel::Kind kind, int lanes, juce::dsp::AudioBlock<float>& block)
{
    if (lanes <= 0 || lanes > kernel->lanesPerGroup)
        return false;
    if (numKernelGroupBands > 0)
    {
        const int total = kernelGroup.numLanes + lanes;
        if (kind == kernelGroup.kind && total <= kernel->lanesPerGroup)
            return true;
        if (total <= kernel->lanesPerVector)
        {
            kernelGroup.kind = BandKernel::Kind::mixed;
            return true;
        }
        flushKernelGroup (block);
    }
    kernelGroup.clear (kind);
    return true;
}

bool VelaEngine::addStagesToKernelGroup (int band, juce::dsp::AudioBlock<float>& block)
{
    const int numChannels = std::min ((int) block.getNumChannels(), BandKernel::kMaxChannels);
    auto& slots = stageFilters[(size_t) band];
    const int count = stageCount[(size_t) band];
    for (int slot = 0; slot < count; ++slot)
        if (slots[(size_t) slot] == nullptr)
            return false;
    if (! makeRoomInKernelGroup (BandKernel::Kind::biquad, count, block))
        return false;

    for (int slot = 0; slot < count; ++slot)
    {
        auto& stage = *slots[(size_t) slot];
        const int lane = kernelGroup.numLanes + slot;
        const auto& c = stage.coefficients;
        LaneCopy { kernelGroup, lane }.coefficients (c.b0, c.b1, c.b2, c.a1, c.a2, 0.0);
        kernelGroup.biquadLanes |= 1u << lane;
        for (int ch = 0; ch < numChannels; ++ch)
        {
            kernelGroup.state[ch][0][lane] = stage.s1[ch];
            kernelGroup.state[ch][1][lane] = stage.s2[ch];
        }
    }
    kernelGroup.numLanes += count;
    kernelGroup.roundedLanes |= 1u << (kernelGroup.numLanes - 1);
    kernelGroupBands[(size_t) numKernelGroupBands++] = band;
    return true;
}

void VelaEngine::scatterKernelGroup (int numChannels) noexcept
{
    int lane = 0;
    for (int i = 0; i < numKernelGroupBands; ++i)
    {
        const int band = kernelGroupBands[(size_t) i];
        if (bandType[(size_t) band] == Bell || bandType[(size_t) band] == Notch)
        {
            auto& filter = hpeq[(size_t) band];
            lane = copyStates<false> (kernelGroup, lane, filter.instances[filter.current], numChannels);
            continue;
        }
        for (int slot = 0; slot < stageCount[(size_t) band]; ++slot, ++lane)
        {
            auto& stage = *stageFilters[(size_t) band][(size_t) slot];
            for (int ch = 0; ch < numChannels; ++ch)
            {
                stage.s1[ch] = kernelGroup.state[ch][0][lane];
                stage.s2[ch] = kernelGroup.state[ch][1][lane];
            }
        }
    }
}

void VelaEngine::flushKernelGroup (juce::dsp::AudioBlock<float>& block)
{
    if (numKernelGroupBands == 0)
        return;

    const int numSamples = (int) block.getNumSamples();
    const int numChannels = std::min ((int) block.getNumChannels(), 2);
    const float* input[BandKernel::kMaxChannels] {};
    float* output[BandKernel::kMaxChannels] {};
    for (int ch = 0; ch < numChannels; ++ch)
    {
        input[ch] = block.getChannelPointer ((size_t) ch);
        output[ch] = kernelOutput.getWritePointer (ch);
    }

    if (kernel->run (kernelGroup, input, output, numChannels, numSamples))
    {
        for (int ch = 0; ch < numChannels; ++ch)
            std::copy (output[ch], output[ch] + numSamples, block.getChannelPointer ((size_t) ch));
        scatterKernelGroup (numChannels);
    }
    else
    {
        // The whole block again, from the untouched input and states: the
        // per-sample recovery clears both channels of a blown-up section, so it
        // must see the same block boundaries.
        for (int i = 0; i < numKernelGroupBands; ++i)
            processBand (kernelGroupBands[(size_t) i], block, 1.0f);
    }
    numKernelGroupBands = 0;
}
