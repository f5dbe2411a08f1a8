// Turns one band's parameters into the coefficients of the structure that
// process() runs for its filter type.

#include "engine/StrataEngine.h"

#include <cmath>

double StrataEngine::applyModeQ (double q, float gainDb) const
{
    const bool boost = gainDb >= 0.0f;
    const double magnitude = std::abs ((double) gainDb);

    switch (eqMode)
    {
        case Console:
        {
            static constexpr double boostCoef[] { 0.035, 0.012, 0.005 };
            static constexpr double cutCoef[] { 0.012, 0.02, 0.018 };
            const bool knownVoice = consoleVoice >= British && consoleVoice <= Air;
            const double kb = knownVoice ? boostCoef[consoleVoice] : 0.0;
            const double kc = knownVoice ? cutCoef[consoleVoice] : 0.0;
            return boost ? q / (1.0 + kb * gainDb) : q * (1.0 + kc * magnitude);
        }
        case Punchy: return boost ? q * (1.0 + 0.025 * gainDb) : q * (1.0 + 0.005 * magnitude);
        case MasterClean:
        case MasterTube: return boost ? q * 0.7 : q * 1.3;
        default: return q;
    }
}

StrataEngine::StageCoefficients StrataEngine::makeCoefficients (int type, double frequency, double q, float gainDb) const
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

void StrataEngine::updateFilterCoefficients (int band, bool publish)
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
    if (publish)
        publishBandResponseSnapshot (band);
}

//==============================================================================
void StrataEngine::designShelf (int band, double frequency, double q, float gainDb)
{
    const int type = bandType[(size_t) band];
    const int stages = getShelfStagesForSlope ((int) std::round (9.0f * bandSlope[(size_t) band]));
    auto& count = stageCount[(size_t) band];
    auto& filters = stageFilters[(size_t) band];
    auto& coefficients = stageCoefficients[(size_t) band];

    const auto installStage = [&] (int slot, const StageCoefficients& design)
    {
        if (filters[(size_t) slot] != nullptr)
            filters[(size_t) slot]->coefficients = design;
        coefficients[(size_t) slot] = design;
    };

    count = stages;
    const float stageGain = gainDb / (float) stages;
    for (int k = 0; k < stages; ++k)
        installStage (k, makeCoefficients (type, frequency, q, stageGain));

    if (eqMode == Modern)
    {
        if (shelfDip > 0.001f)
        {
            count = stages + 1;
            installStage (stages, makeCoefficients (Bell, frequency, 1.8, 0.3f * shelfDip * gainDb));
        }

        if (std::abs (gainDb) > 0.1f)
        {
            const double reference = type == LowShelf ? 20.0 : 0.499 * sampleRate - 100.0;
            double magnitude = 1.0;
            for (int k = 0; k < count; ++k)
                magnitude *= coefficients[(size_t) k].getMagnitudeForFrequency (reference, sampleRate);
            magnitude = std::max (magnitude, 1e-10);
            const double error = gainDb - 20.0 * std::log10 (magnitude);
            if (std::abs (error) > 0.1)
                installStage (stages - 1, makeCoefficients (type, frequency, q, stageGain + (float) error));
        }
    }

    stageCoefficientCount[(size_t) band] = count;
}

void StrataEngine::designNotch (int band)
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

void StrataEngine::designAllPass (int band, double frequency, double q)
{
    const auto design = makeCoefficients (AllPass, frequency, q, 0.0f);
    stageCount[(size_t) band] = 1;
    if (auto& filter = stageFilters[(size_t) band][0])
        filter->coefficients = design;
    stageCoefficients[(size_t) band][0] = design;
    stageCoefficientCount[(size_t) band] = 1;
}
