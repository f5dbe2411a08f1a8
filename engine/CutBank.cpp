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

inline SvfOutputs runSection (StrataEngine::CutBank::SectionChannel& s, double x) noexcept
{
    const double t = x - s.ic2;
    const double bp = s.a1 * s.ic1 + s.a2 * t;
    const double lp = s.ic2 + s.a2 * s.ic1 + s.a3 * t;
    s.ic1 = 2.0 * bp - s.ic1;
    s.ic2 = 2.0 * lp - s.ic2;
    return { lp, x - s.k * bp - lp };
}
} // namespace

double StrataEngine::CutBank::processSample (int ch, double x) noexcept
{
    const bool blended = blendAmount > 0.001 && blendIndex < numCutSections;
    const int plain = numCutSections - (blended ? 1 : 0);

    if (isBandPass)
    {
        const int half = plain / 2;
        for (int i = 0; i < half; ++i)
            x = runSection (sections[i].channel[ch], x).highPass;
        for (int i = half; i < plain; ++i)
            x = runSection (sections[i].channel[ch], x).lowPass;
    }
    else
    {
        for (int i = 0; i < plain; ++i)
        {
            const auto out = runSection (sections[i].channel[ch], x);
            x = isHighPass ? out.highPass : out.lowPass;
        }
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
