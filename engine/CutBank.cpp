// Linear trapezoidal state-variable sections, run in double precision per sample.

#include "engine/CutBank.h"

#include <cmath>

void CutBank::clearState() noexcept
{
    for (auto& section : sections)
        for (auto& ch : section.channel)
            ch.ic1 = ch.ic2 = 0.0;
}

bool CutBank::hasFiniteState() const noexcept
{
    for (const auto& section : sections)
        for (const auto& ch : section.channel)
            if (! std::isfinite (ch.ic1) || ! std::isfinite (ch.ic2))
                return false;
    return true;
}

void CutBank::setSection (int index, double w, double k) noexcept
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

void CutBank::setDesign (const CutBankDesign& design) noexcept
{
    for (int i = 0; i < design.numCutSections; ++i)
        setSection (i, design.sections[i].w, design.sections[i].k);
    static_cast<CutBankShape&> (*this) = design;
}

namespace
{
// One trapezoidal step for a scalar or a vector of channels; the coefficients
// are the same for every channel.
template <typename T>
inline void stepSection (const CutBank::SectionChannel& c, T& ic1, T& ic2, T x, T& lowPass,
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

// Which output each plain section passes on: a band-pass runs high-passes in
// its first half and low-passes in the rest.
inline bool takesHighPass (const CutBank& bank, int section, int plain) noexcept
{
    return bank.isBandPass ? section < plain / 2 : bank.isHighPass;
}

// Which sections run for one sample, and what each passes on: the plain ones
// in order, then the blended one, if any.
struct CascadePlan
{
    int plain = 0;
    bool blended = false;
    bool highPass[CutBank::kMaxCutSections] {};

    explicit CascadePlan (const CutBank& bank) noexcept
        : blended (bank.blendAmount > 0.001 && bank.blendIndex < bank.numCutSections)
    {
        plain = bank.numCutSections - (blended ? 1 : 0);
        for (int i = 0; i < plain; ++i)
            highPass[i] = takesHighPass (bank, i, plain);
    }

    int numRun() const noexcept { return plain + (blended ? 1 : 0); }
    int sectionOfRun (const CutBank& bank, int run) const noexcept { return run < plain ? run : bank.blendIndex; }
};

// One sample through the whole bank, for one channel (double) or both at once
// (a vector of two): ic1 and ic2 hold the integrators of each run in order.
template <typename T>
inline T runCascade (const CutBank& bank, const CascadePlan& plan, T* ic1, T* ic2, T x) noexcept
{
    T lp, hp;
    for (int i = 0; i < plan.plain; ++i)
    {
        stepSection (bank.sections[i].channel[0], ic1[i], ic2[i], x, lp, hp);
        x = plan.highPass[i] ? hp : lp;
    }
    if (plan.blended)
    {
        stepSection (bank.sections[bank.blendIndex].channel[0], ic1[plan.plain], ic2[plan.plain], x, lp, hp);
        x = (bank.isHighPass ? hp : lp) * bank.blendAmount + x * (1.0 - bank.blendAmount);
    }
    if (bank.cutOutputGain != 1.0)
        x *= bank.cutOutputGain;
    return x;
}

using Stereo = double __attribute__ ((vector_size (16)));
} // namespace

void CutBank::processChannel (int ch, float* data, int numSamples) noexcept
{
    const CascadePlan plan (*this);
    double ic1[kMaxCutSections], ic2[kMaxCutSections];
    for (int i = 0; i < plan.numRun(); ++i)
    {
        const auto& s = sections[plan.sectionOfRun (*this, i)].channel[ch];
        ic1[i] = s.ic1;
        ic2[i] = s.ic2;
    }

    for (int n = 0; n < numSamples; ++n)
        data[n] = (float) runCascade (*this, plan, ic1, ic2, (double) data[n]);

    for (int i = 0; i < plan.numRun(); ++i)
    {
        auto& s = sections[plan.sectionOfRun (*this, i)].channel[ch];
        s.ic1 = ic1[i];
        s.ic2 = ic2[i];
    }
}

void CutBank::processStereo (float* left, float* right, int numSamples) noexcept
{
    const CascadePlan plan (*this);
    Stereo ic1[kMaxCutSections], ic2[kMaxCutSections];
    for (int i = 0; i < plan.numRun(); ++i)
    {
        const auto& s = sections[plan.sectionOfRun (*this, i)].channel;
        ic1[i] = Stereo { s[0].ic1, s[1].ic1 };
        ic2[i] = Stereo { s[0].ic2, s[1].ic2 };
    }

    for (int n = 0; n < numSamples; ++n)
    {
        const Stereo y = runCascade (*this, plan, ic1, ic2, Stereo { (double) left[n], (double) right[n] });
        left[n] = (float) y[0];
        right[n] = (float) y[1];
    }

    for (int i = 0; i < plan.numRun(); ++i)
    {
        auto& s = sections[plan.sectionOfRun (*this, i)].channel;
        s[0].ic1 = ic1[i][0];
        s[1].ic1 = ic1[i][1];
        s[0].ic2 = ic2[i][0];
        s[1].ic2 = ic2[i][1];
    }
}
