// Linear trapezoidal state-variable sections, run in double precision per sample.

#include "engine/StrataEngine.h"

#include <cmath>

void StrataEngine::CutBank::clearState() noexcept
{
    for (auto& section : sections)
        for (auto& ch : section.channel)
            ch.ic1 = ch.ic2 = 0.0;
}

bool StrataEngine::CutBank::hasFiniteState() const noexcept
{
    for (const auto& section : sections)
        for (const auto& ch : section.channel)
            if (! std::isfinite (ch.ic1) || ! std::isfinite (ch.ic2))
                return false;
    return true;
}

void StrataEngine::CutBank::setSection (int index, double w, double k) noexcept
{
    const double a1 = 1.0 / (1.0 + w * (w + k));
    const double a2 = w * a1;
    const double a3 = w * a2;
    for (auto& ch : sections[index].channel)
    {
        ch.a1 = a1;
        ch.a2 = a2;
        ch.a3 = a3;
        ch.g = w;
        ch.k = k;
    }
}

namespace
{
struct SvfOutputs
{
    double lowPass, highPass;
};

// One trapezoidal step for a scalar or a vector of channels; the coefficients
// are the same for every channel.
template <typename T>
inline void stepSection (const StrataEngine::CutBank::SectionChannel& c, T& ic1, T& ic2, T x, T& lowPass,
                         T& highPass) noexcept
{
    const T t = x - ic2;
    const T bp = c.a1 * ic1 + c.a2 * t;
    const T lp = ic2 + c.a2 * ic1 + c.a3 * t;
    ic1 = 2.0 * bp - ic1;
    ic2 = 2.0 * lp - ic2;
    lowPass = lp;
    highPass = x - c.k * bp - lp;
}

inline SvfOutputs runSection (StrataEngine::CutBank::SectionChannel& s, double x) noexcept
{
    SvfOutputs out;
    stepSection (s, s.ic1, s.ic2, x, out.lowPass, out.highPass);
    return out;
}

// Which output each plain section passes on: a band-pass runs high-passes in
// its first half and low-passes in the rest.
inline bool takesHighPass (const StrataEngine::CutBank& bank, int section, int plain) noexcept
{
    return bank.isBandPass ? section < plain / 2 : bank.isHighPass;
}

using Stereo = double __attribute__ ((vector_size (16)));
} // namespace

double StrataEngine::CutBank::processSample (int ch, double x) noexcept
{
    const bool blended = blendAmount > 0.001 && blendIndex < numCutSections;
    const int plain = numCutSections - (blended ? 1 : 0);

    for (int i = 0; i < plain; ++i)
    {
        const auto out = runSection (sections[i].channel[ch], x);
        x = takesHighPass (*this, i, plain) ? out.highPass : out.lowPass;
    }

    if (blended)
    {
        const auto out = runSection (sections[blendIndex].channel[ch], x);
        const double y = isHighPass ? out.highPass : out.lowPass;
        x = y * blendAmount + x * (1.0 - blendAmount);
    }

    if (cutOutputGain != 1.0)
        x *= cutOutputGain;
    return x;
}

void StrataEngine::CutBank::processStereo (float* left, float* right, int numSamples) noexcept
{
    const bool blended = blendAmount > 0.001 && blendIndex < numCutSections;
    const int plain = numCutSections - (blended ? 1 : 0);
    const int count = plain + (blended ? 1 : 0);

    int order[kMaxCutSections];
    bool highPass[kMaxCutSections];
    Stereo ic1[kMaxCutSections], ic2[kMaxCutSections];
    for (int i = 0; i < count; ++i)
    {
        order[i] = i < plain ? i : blendIndex;
        highPass[i] = i < plain ? takesHighPass (*this, i, plain) : isHighPass;
        const auto& s = sections[order[i]].channel;
        ic1[i] = Stereo { s[0].ic1, s[1].ic1 };
        ic2[i] = Stereo { s[0].ic2, s[1].ic2 };
    }

    for (int n = 0; n < numSamples; ++n)
    {
        Stereo x { (double) left[n], (double) right[n] };
        Stereo lp, hp;
        for (int i = 0; i < plain; ++i)
        {
            stepSection (sections[i].channel[0], ic1[i], ic2[i], x, lp, hp);
            x = highPass[i] ? hp : lp;
        }
        if (blended)
        {
            stepSection (sections[blendIndex].channel[0], ic1[plain], ic2[plain], x, lp, hp);
            x = (isHighPass ? hp : lp) * blendAmount + x * (1.0 - blendAmount);
        }
        if (cutOutputGain != 1.0)
            x *= cutOutputGain;
        left[n] = (float) x[0];
        right[n] = (float) x[1];
    }

    for (int i = 0; i < count; ++i)
    {
        auto& s = sections[order[i]].channel;
        s[0].ic1 = ic1[i][0];
        s[1].ic1 = ic1[i][1];
        s[0].ic2 = ic2[i][0];
        s[1].ic2 = ic2[i][1];
    }
}
