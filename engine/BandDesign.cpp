// Turns one band's parameters into the coefficients of the structure that
// process() runs for its filter type.

#include "engine/BandDesigns.h"

#include <algorithm>
#include <cmath>

namespace
{
// Each shelf stage is the cookbook shelf H(s) = A·(s² + (√A/Qs)·s + A) / (A·s² + (√A/Qs)·s + 1),
// A² being the stage's linear gain. Its Qs is not the band's Q: 1/√2 is the steepest knee
// that stays between 0 dB and the gain, so the band's default Q maps onto it; a higher Q
// adds a resonant bump at the corner (and the mirrored dip on the other side of it), a
// lower one softens the knee.
constexpr double kPlainShelfQ = 0.70710678118654752;
constexpr double kDefaultBandQ = 4.318;
// The most a shelf's bump may rise beyond its gain (or its dip fall below 0 dB).
constexpr double kShelfResonanceLimitDb = 6.0;
constexpr int kShelfQSearchSteps = 40;

// dB by which one stage's response leaves the range between 0 dB and its gain. With
// u = Ω² the squared response is A²·((A − u)² + A·u/Qs²) / ((1 − A·u)² + A·u/Qs²); its
// peak and dip lie at the roots of d1·u² + 2(1 + A²)·u + d1 with d1 = A·(1/Qs² − 2),
// which exist only for Qs above 1/√2. The bilinear transform keeps these values, so the
// digital stage overshoots exactly as much.
double shelfStageOvershootDb (double stageGainDb, double shelfQ) noexcept
{
    const double A = std::pow (10.0, stageGainDb / 40.0);
    const double d1 = A * (1.0 / (shelfQ * shelfQ) - 2.0);
    if (d1 >= 0.0 || A == 1.0)
        return 0.0;

    const double sum = 1.0 + A * A;
    const double root = std::sqrt (std::max (sum * sum - d1 * d1, 0.0));
    double overshoot = 0.0;
    for (const double u : { (sum - root) / -d1, (sum + root) / -d1 })
    {
        const double damping = A * u / (shelfQ * shelfQ);
        const double numerator = A * A * ((A - u) * (A - u) + damping);
        const double denominator = (1.0 - A * u) * (1.0 - A * u) + damping;
        const double db = 10.0 * std::log10 (numerator / denominator);
        overshoot = std::max ({ overshoot, db - std::max (stageGainDb, 0.0), std::min (stageGainDb, 0.0) - db });
    }
    return overshoot;
}

// The cookbook Q of each of `stages` identical stages of stageGainDb for a band Q
// (after the mode's scaling): plain at the default Q, resonant above it, softer
// below, and never overshooting the gain or 0 dB by more than headroomDb together.
double shelfStageQ (double bandQ, float stageGainDb, int stages, double headroomDb)
{
    // Square root: Q 0.1 gives a knee spread over several octaves, Q 30 Qs 1.86.
    const double mapped = kPlainShelfQ * std::sqrt (std::max (bandQ, 0.0) / kDefaultBandQ);

    // Identical stages peak at the same frequency, so their overshoots add up.
    const auto overshoot = [&] (double q) { return stages * shelfStageOvershootDb ((double) stageGainDb, q); };
    if (mapped <= kPlainShelfQ || overshoot (mapped) <= headroomDb)
        return mapped;

    double lo = kPlainShelfQ, hi = mapped;
    for (int step = 0; step < kShelfQSearchSteps; ++step)
    {
        const double mid = 0.5 * (lo + hi);
        (overshoot (mid) <= headroomDb ? lo : hi) = mid;
    }
    return lo;
}
} // namespace

double applyModeQ (double q, float gainDb, int mode, int voice) noexcept
{
    const bool boost = gainDb >= 0.0f;
    const double magnitude = std::abs ((double) gainDb);

    switch (mode)
    {
        case Console:
        {
            static constexpr double boostCoef[] { 0.035, 0.012, 0.005 };
            static constexpr double cutCoef[] { 0.012, 0.02, 0.018 };
            const bool knownVoice = voice >= British && voice <= Air;
            const double kb = knownVoice ? boostCoef[voice] : 0.0;
            const double kc = knownVoice ? cutCoef[voice] : 0.0;
            return boost ? q / (1.0 + kb * gainDb) : q * (1.0 + kc * magnitude);
        }
        case Punchy: return boost ? q * (1.0 + 0.025 * gainDb) : q * (1.0 + 0.005 * magnitude);
        case MasterClean:
        case MasterTube: return boost ? q * 0.7 : q * 1.3;
        default: return q;
    }
}

double VelaEngine::applyModeQ (double q, float gainDb) const
{
    return ::applyModeQ (q, gainDb, globals.eqMode, globals.consoleVoice);
}

int shelfStagesForSlope (float slope) noexcept
{
    return VelaEngine::getShelfStagesForSlope ((int) std::round (9.0f * slope));
}

int bellOrderForSlope (float slope) noexcept
{
    return juce::jlimit (1, 10, (int) std::round (9.0 * slope + 1.0));
}

double bandDesignFrequency (int band, double sampleRate) noexcept
{
    const double tableFrequency = VelaEngine::getBandTable()[(size_t) band].frequency;
    if (tableFrequency < 20.0)
        return 20.0;
    return std::min (tableFrequency, 0.499 * sampleRate);
}

bool isBandBelowNyquist (int band, double sampleRate) noexcept
{
    return band >= 0 && band < kNumBands && VelaEngine::getBandTable()[(size_t) band].frequency < 0.5 * sampleRate;
}

StageCoefficients makeStageCoefficients (int type, double frequency, double q, float gainDb,
                                                       double sampleRate)
{
    using Design = juce::dsp::IIR::ArrayCoefficients<double>;
    const double A = gainDb > -100.0f ? std::pow (10.0, 0.05 * (double) gainDb) : 0.0;

    switch (type)
    {
        case LowShelf: return StageCoefficients::fromArray (Design::makeLowShelf (sampleRate, frequency, q, A));
        case HighShelf: return StageCoefficients::fromArray (Design::makeHighShelf (sampleRate, frequency, q, A));
        case BandPass: return StageCoefficients::fromArray (Design::makeBandPass (sampleRate, frequency, q));
        case HighCut:
        case LowCut:
        case Notch:
        case AllPass: break;
        default: return StageCoefficients::fromArray (Design::makePeakFilter (sampleRate, frequency, q, A));
    }

    const double t = std::tan (juce::MathConstants<double>::pi * frequency / sampleRate);
    const double h = 1.0 / q;
    const double w = type == LowCut ? t : 1.0 / t;
    const double c = 1.0 / (1.0 + h * w + w * w);
    const double a1 = type == LowCut ? 2.0 * c * (w * w - 1.0) : 2.0 * c * (1.0 - w * w);
    const double a2 = c * (1.0 - h * w + w * w);

    switch (type)
    {
        case HighCut: return { c, 2.0 * c, c, a1, a2 };
        case LowCut: return { c, -2.0 * c, c, a1, a2 };
        case Notch: return { c * (1.0 + w * w), 2.0 * c * (1.0 - w * w), c * (1.0 + w * w), a1, a2 };
        default: return { a2, a1, 1.0, a1, a2 };
    }
}

void VelaEngine::updateFilterCoefficients (int band)
{
    if (! prepared || band < 0 || band >= kNumBands)
        return;

    // A heard band that comes to rest flat fades out on the design it has.
    auto& fade = fades[(size_t) band];
    const bool hasDesign = bandType[(size_t) band] != Bell || hpeq[(size_t) band].active;
    if (runningAudio && fade.position > 0.0f && hasDesign && ! settingsShapeSignal (band))
    {
        fade.leaving = true;
        updateFadeTarget (band);
        return;
    }
    fade.leaving = false;

    const double frequency = effectiveBandFrequency (band);
    const double q = bandQ[(size_t) band];
    const float gain = bandGainDb[(size_t) band];

    switch (bandType[(size_t) band])
    {
        case LowShelf:
        case HighShelf: designShelf (band, frequency, applyModeQ (q, gain), gain); break;
        case HighCut:
        case LowCut: designCut (band, frequency, q, gain); break;
        case BandPass: designBandPass (band, frequency, q, gain); break;
        case Notch: designNotch (band); break;
        case AllPass: designAllPass (band, frequency, q); break;
        default: designBell (band, frequency, gain); break;
    }

    updateFadeTarget (band);
    rebuildActiveBandList();
}

//==============================================================================
VelaEngine::StageDesign designShelfStages (int type, double frequency, double q, float gainDb, int stages,
                                             const VelaEngine::DesignContext& context)
{
    // Modern's bell at the corner pushes the same way as the shelf's bump, so the bump
    // gets only what the bell leaves of the limit.
    const bool modernDip = context.modern && context.shelfDip > 0.001f;
    const float dipGainDb = 0.3f * context.shelfDip * gainDb;
    const double headroomDb = kShelfResonanceLimitDb - (modernDip ? std::abs ((double) dipGainDb) : 0.0);
    const auto shelfStage = [&] (float stageGainDb)
    {
        return makeStageCoefficients (type, frequency, shelfStageQ (q, stageGainDb, stages, headroomDb), stageGainDb,
                                      context.sampleRate);
    };

    VelaEngine::StageDesign design;
    design.count = stages;
    const float stageGain = gainDb / (float) stages;
    const auto plainStage = shelfStage (stageGain);
    for (int k = 0; k < stages; ++k)
        design.stages[(size_t) k] = plainStage;

    if (context.modern)
    {
        if (modernDip)
        {
            design.count = stages + 1;
            design.stages[(size_t) stages] = makeStageCoefficients (Bell, frequency, 1.8, dipGainDb, context.sampleRate);
        }

        if (std::abs (gainDb) > 0.1f)
        {
            const double reference = type == LowShelf ? 20.0 : 0.499 * context.sampleRate - 100.0;
            double magnitude = 1.0;
            for (int k = 0; k < design.count; ++k)
                magnitude *= design.stages[(size_t) k].getMagnitudeForFrequency (reference, context.sampleRate);
            magnitude = std::max (magnitude, 1e-10);
            const double error = gainDb - 20.0 * std::log10 (magnitude);
            if (std::abs (error) > 0.1)
                design.stages[(size_t) stages - 1] = shelfStage (stageGain + (float) error);
        }
    }
    return design;
}

VelaEngine::StageDesign designAllPassStage (double frequency, double q, double sampleRate)
{
    VelaEngine::StageDesign design;
    design.count = 1;
    design.stages[0] = makeStageCoefficients (AllPass, frequency, q, 0.0f, sampleRate);
    return design;
}

//==============================================================================
VelaEngine::DesignContext VelaEngine::designContext() const noexcept
{
    return { sampleRate, globals.eqMode == Modern, globals.shelfDip };
}

void VelaEngine::installStages (int band, const StageDesign& design) noexcept
{
    for (int k = 0; k < design.count; ++k)
    {
        if (auto& filter = stageFilters[(size_t) band][(size_t) k])
            filter->coefficients = design.stages[(size_t) k];
        stageCoefficients[(size_t) band][(size_t) k] = design.stages[(size_t) k];
    }
    stageCount[(size_t) band] = design.count;
    stageCoefficientCount[(size_t) band] = design.count;
}

void VelaEngine::designShelf (int band, double frequency, double q, float gainDb)
{
    installStages (band, designShelfStages (bandType[(size_t) band], frequency, q, gainDb,
                                            shelfStagesForSlope (bandSlope[(size_t) band]), designContext()));
}

void VelaEngine::designNotch (int band)
{
    // A notch is a deep bell: borrow the bell design at −30 dB, then restore the band.
    // The type stays Notch while designing, which keeps the design from asking
    // for a matched bell that would never be installed.
    const float savedGain = bandGainDb[(size_t) band];
    bandGainDb[(size_t) band] = -30.0f;
    designBell (band, effectiveBandFrequency (band), -30.0f);
    bandGainDb[(size_t) band] = savedGain;
    cutBanks[(size_t) band].numCutSections = 0;
}

void VelaEngine::designAllPass (int band, double frequency, double q)
{
    installStages (band, designAllPassStage (frequency, q, sampleRate));
}
