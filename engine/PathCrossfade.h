#pragma once

#include <algorithm>

// Hands the output from one signal path to another without a click.
//
// The two paths carry the same music (a plain and a coloured rendering, or the
// processed and the bypassed signal), so they are blended with gains that add
// up to one. A path that was not running starts from a clean state (a cleared
// delay line, a reset oversampler) and first plays silently until its own start
// has passed; only then does the blend move, along a smoothstep, so neither the
// start of the new path nor the corners of the fade put a step into the output.
// A switch back during the fade turns it round from where it is.
class PathCrossfade
{
public:
    // fadeSamples: length of the blend; warmUpSamples: how long a path that
    // starts from a clean state plays unheard first.
    void prepare (int fadeSamples, int warmUpSamples) noexcept
    {
        step = 1.0f / (float) std::max (1, fadeSamples);
        warmUpLength = std::max (0, warmUpSamples);
        jumpTo (to == 1.0f);
    }

    // Sits on a path at once (after prepare, when there is no earlier output to
    // be continuous with).
    void jumpTo (bool second) noexcept
    {
        from = to = second ? 1.0f : 0.0f;
        phase = 1.0f;
        warmUpLeft = 0;
    }

    // Heads for the second path (true) or the first. True when the path headed
    // for was silent until now: the caller must then start it from a clean state.
    bool setTarget (bool second) noexcept
    {
        const float wanted = second ? 1.0f : 0.0f;
        if (wanted == to)
            return false;

        if (warmUpLeft > 0)
        {
            // The path being left was never heard: back where we were, at once.
            jumpTo (second);
            return false;
        }

        const bool startsSilentPath = isSteady();
        // Mid-fade, the new fade starts from the gain reached, with zero slope,
        // so turning round puts no corner into the blend.
        from = gain();
        to = wanted;
        phase = 0.0f;
        if (startsSilentPath)
            warmUpLeft = warmUpLength;
        return startsSilentPath;
    }

    bool isSteady() const noexcept { return warmUpLeft == 0 && phase == 1.0f; }
    bool isOnSecond() const noexcept { return isSteady() && to == 1.0f; }
    bool isOnFirst() const noexcept { return isSteady() && to == 0.0f; }
    // Whether the second path is heard or on its way in.
    bool involvesSecond() const noexcept { return ! isOnFirst(); }

    // Gain of the second path for the next sample; the first path gets 1 minus it.
    float nextGain() noexcept
    {
        if (warmUpLeft > 0)
            --warmUpLeft;
        else
            phase = std::min (1.0f, phase + step);
        return gain();
    }

private:
    float from = 0.0f, to = 0.0f, phase = 1.0f, step = 1.0f;
    int warmUpLength = 0, warmUpLeft = 0;

    // Smootherstep: level, slope and curvature meet both ends, which keeps the
    // blend's own spectrum narrow.
    float gain() const noexcept
    {
        const float shape = phase * phase * phase * (phase * (phase * 6.0f - 15.0f) + 10.0f);
        return from + (to - from) * shape;
    }
};

// Every channel becomes from + g·(out − from), with one gain g per sample for
// all channels, taken from nextGain(): a crossfade from `from` to `out`, or a
// dry/wet mix. outChannel(ch) and fromChannel(ch) give the channels' samples.
template <typename OutChannel, typename FromChannel, typename NextGain>
void blendPaths (OutChannel&& outChannel, FromChannel&& fromChannel, int numChannels, int numSamples, NextGain&& nextGain) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float g = nextGain();
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* out = outChannel (ch);
            const float from = fromChannel (ch)[i];
            out[i] = from + g * (out[i] - from);
        }
    }
}
