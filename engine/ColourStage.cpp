// EQ-mode colour stage: emphasis, oversampled saturation, tone filter, polynomial
// and DC blocking after the bands.

#include "engine/ColourStage.h"
#include "engine/FiniteSamples.h"

#include <algorithm>
#include <cmath>

namespace
{
using ArrayCoefficients = juce::dsp::IIR::ArrayCoefficients<double>;

// Drive the British curve is calibrated with; at run time its drive follows the
// sum of the boosts instead, so a heavily boosted mix gets louder harmonics.
constexpr float kCalibrationBritishDrive = 0.075f;
constexpr float kMaxBritishDrive = 0.6f;
constexpr float kBritishDrivePerUnit = 0.09f;
constexpr double kFallbackSampleRate = 48000.0;

constexpr double kPathFadeSeconds = 0.01;
// Beyond the oversampler's latency, the time its half-band filters take to
// settle after starting on a running signal.
constexpr double kPathSettleSeconds = 0.004;

bool runsSaturator (int mode) noexcept { return mode == Console || mode == MasterTube; }
bool hasToneStage (int mode) noexcept { return mode == Console || mode == MasterClean || mode == MasterTube; }

// The harmonic terms of the curves and polynomials grow faster than the signal:
// fed the +40 dBFS a floating-point host can pass between plug-ins, x² and x³
// would add tens of dB and a DC the size of the music. They are fed the sample
// clamped to ±2 (+6 dBFS) instead: at the levels a mix runs at the colour is the
// polynomial's, and beyond them the added harmonics stop growing while the
// signal itself passes at its own level.
constexpr float kHarmonicCeiling = 2.0f;
inline float harmonicInput (float x) noexcept { return std::clamp (x, -kHarmonicCeiling, kHarmonicCeiling); }

inline float runFirstOrder (ColourStage::FirstOrderFilter& f, float x) noexcept
{
    const float y = f.c0 * x + f.c1 * f.x1 - f.c2 * f.y1;
    f.x1 = x;
    f.y1 = y;
    return y;
}

struct TubeCurve
{
    float drive;

    float operator() (float p) const noexcept
    {
        const float h = harmonicInput (p);
        float y = p + drive * h * h + 0.005f * h * h * h;
        // Gentle knee instead of a hard clip: whatever the input, the excess over
        // ±1.05 is scaled down tenfold.
        if (y > 1.05f)
            y = 1.05f + (y - 1.05f) * 0.1f;
        else if (y < -1.05f)
            y = -1.05f + (y + 1.05f) * 0.1f;
        return y;
    }
};

struct AmericanCurve
{
    float drive;
    float operator() (float p) const noexcept { return p + (std::tanh ((1.0f + drive) * p) - p) * drive; }
};

struct AirCurve
{
    float drive;

    float operator() (float p) const noexcept
    {
        const float q = (1.0f + drive) * p;
        return q / std::sqrt (1.0f + 0.5f * drive * q * q) / (1.0f + drive);
    }
};

struct BritishCurve
{
    float drive;

    float operator() (float p) const noexcept
    {
        const float q = (1.0f + drive) * p;
        const float h = harmonicInput (q);
        return (q + 0.12f * drive * h * h) / (1.0f + drive);
    }
};

struct LinearCurve
{
    float operator() (float p) const noexcept { return p; }
};

// Calls fn with the curve of the mode and voice; the curve type is fixed per call so
// the per-sample loop compiles without a branch on the mode.
template <typename Fn>
void withCurve (int mode, int voice, float consoleDrive, float tubeDrive, float britishDrive, Fn&& fn)
{
    if (mode == MasterTube)
        fn (TubeCurve { tubeDrive });
    else if (mode != Console)
        fn (LinearCurve {});
    else if (voice == American)
        fn (AmericanCurve { consoleDrive });
    else if (voice == Air)
        fn (AirCurve { consoleDrive });
    else if (voice == British)
        fn (BritishCurve { britishDrive });
    else
        fn (LinearCurve {});
}

template <typename Curve>
void saturateChannel (float* data, size_t numSamples, ColourStage::FirstOrderFilter& pre,
                      ColourStage::FirstOrderFilter& post, float outputGain, Curve curve) noexcept
{
    // Outside Console the emphasis pair is the identity {1, 0, 0}: skipping it gives
    // the same bits and spares two serial recursions per oversampled sample.
    const bool emphasis = pre.c0 != 1.0f || pre.c1 != 0.0f || pre.c2 != 0.0f || post.c0 != 1.0f
                          || post.c1 != 0.0f || post.c2 != 0.0f;
    if (! emphasis)
    {
        for (size_t i = 0; i < numSamples; ++i)
            data[i] = curve (data[i]) * outputGain;
        return;
    }

    for (size_t i = 0; i < numSamples; ++i)
    {
        const float p = runFirstOrder (pre, data[i]);
        data[i] = runFirstOrder (post, curve (p)) * outputGain;
    }
}
} // namespace

//==============================================================================
std::unique_ptr<juce::dsp::Oversampling<float>> ColourStage::makeOversampler (int numChannels, int maximumBlockSize)
{
    auto result = std::make_unique<juce::dsp::Oversampling<float>> ((size_t) std::max (numChannels, 1));
    result->clearOversamplingStages(); // the default constructor leaves a dummy stage
    result->addOversamplingStage (juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, 0.05f, -90.0f, 0.06f, -75.0f);
    // A whole-sample latency lets the processor delay every other path by the same
    // amount and report it to the host.
    result->setUsingIntegerLatency (true);
    result->initProcessing ((size_t) std::max (maximumBlockSize, 1));
    result->reset();
    return result;
}

void ColourStage::prepare (const juce::dsp::ProcessSpec& newSpec, int mode, int voice, bool auditionOn)
{
    spec = newSpec;
    sampleRate = newSpec.sampleRate;
    wantedMode = mode;
    wantedVoice = voice;
    audition = auditionOn;

    oversampler = makeOversampler ((int) spec.numChannels, (int) spec.maximumBlockSize);

    toneCoefficients = StageCoefficients::fromArray (ArrayCoefficients::makeAllPass (sampleRate, 1000.0, 0.70710678));
    toneFilters.assign ((std::max<size_t> (spec.numChannels, 1) + 1) / 2, StageFilter { toneCoefficients });

    const int latency = latencySamples();
    for (auto& line : plainPathDelay)
        line.resize (latency);
    plainPathScratch.setSize ((int) std::max<juce::uint32> (spec.numChannels, 1),
                              (int) std::max<juce::uint32> (spec.maximumBlockSize, 1));
    fade.prepare ((int) std::lround (kPathFadeSeconds * sampleRate),
                  latency + (int) std::lround (kPathSettleSeconds * sampleRate));
    for (auto& blocker : dcBlockers)
        blocker = { 0.0, 0.0, 1.0 - juce::MathConstants<double>::twoPi * 20.0 / sampleRate };

    voicedMode = wantedMode;
    voicedVoice = wantedVoice;
    fade.jumpTo (runsSaturator (wantedMode) && ! audition);
    settlePending = true;
    reset();

    calibrateCurves();
    updateSaturation();
    prepared = true;
    updateToneFilter();
}

int ColourStage::latencySamples() const noexcept
{
    return oversampler != nullptr ? (int) std::lround (oversampler->getLatencyInSamples()) : 0;
}

void ColourStage::setMode (int mode, int voice) noexcept
{
    wantedMode = mode;
    wantedVoice = voice;
}

void ColourStage::reset()
{
    restartColourPath();
    for (auto& line : plainPathDelay)
        line.clear();
}

void ColourStage::restartColourPath()
{
    if (oversampler != nullptr)
        oversampler->reset();
    for (auto& filter : toneFilters)
        filter.reset();
    for (auto& blocker : dcBlockers)
        blocker.x1 = blocker.y1 = 0.0;
    for (auto* filters : { pre, post })
        for (int ch = 0; ch < 2; ++ch)
            filters[ch].x1 = filters[ch].y1 = 0.0f;
}

namespace
{
struct Emphasis
{
    ColourStage::FirstOrderFilter pre, post;
};

// First-order low shelf, +3 dB below 300 Hz and flat at Nyquist, ahead of the
// curve; its exact inverse afterwards leaves only the extra harmonics on the lows.
Emphasis consoleEmphasis (double sampleRate)
{
    const double rate = sampleRate > 0.0 ? sampleRate : kFallbackSampleRate;
    const double K = std::tan (juce::MathConstants<double>::pi * 300.0 / rate);
    const double A = 1.4125375446227544;
    const double b0 = (K * A + 1.0) / (K + 1.0);
    const double b1 = (K * A - 1.0) / (K + 1.0);
    const double a1 = (K - 1.0) / (K + 1.0);
    return { { (float) b0, (float) b1, (float) a1, 0.0f, 0.0f },
             { (float) (1.0 / b0), (float) (a1 / b0), (float) (b1 / b0), 0.0f, 0.0f } };
}

void copyCoefficients (ColourStage::FirstOrderFilter& filter, const ColourStage::FirstOrderFilter& design) noexcept
{
    filter.c0 = design.c0;
    filter.c1 = design.c1;
    filter.c2 = design.c2;
}

float consoleDriveFor (int voice) noexcept { return voice == Air ? 1.0f / 24.0f : 0.06666666f; }

// Make-up gain: a 0.5-amplitude 1 kHz sine must leave the saturator as loud as
// it entered, so switching modes does not change the level by itself.
float calibrateCurve (int mode, int voice, double sampleRate)
{
    const int total = (int) (0.2 * sampleRate);
    if (total <= 0)
        return 1.0f;
    const int settle = (int) (0.1 * sampleRate);

    auto emphasis = mode == Console ? consoleEmphasis (sampleRate) : Emphasis {};
    double inputEnergy = 0.0, outputEnergy = 0.0;

    withCurve (runsSaturator (mode) ? mode : Normal, voice, consoleDriveFor (voice), 0.037f, kCalibrationBritishDrive,
               [&] (auto curve)
               {
                   const double step = juce::MathConstants<double>::twoPi * 1000.0 / sampleRate;
                   for (int i = 0; i < total; ++i)
                   {
                       const float x = (float) (0.5 * std::sin ((double) i * step));
                       const float z = runFirstOrder (emphasis.post, curve (runFirstOrder (emphasis.pre, x)));
                       if (i >= settle)
                       {
                           inputEnergy += (double) x * (double) x;
                           outputEnergy += (double) z * (double) z;
                       }
                   }
               });

    return outputEnergy > 1.0e-12 ? (float) std::sqrt (inputEnergy / outputEnergy) : 1.0f;
}

// Rows of the calibration table: the curves a mode and voice can select.
enum CalibrationRow
{
    plainCurve,
    tubeCurve,
    consoleBritish,
    consoleAmerican,
    consoleAir,
    consoleOtherVoice
};

int calibrationRow (int mode, int voice) noexcept
{
    if (mode == MasterTube)
        return tubeCurve;
    if (mode != Console)
        return plainCurve;
    switch (voice)
    {
        case British: return consoleBritish;
        case American: return consoleAmerican;
        case Air: return consoleAir;
        default: return consoleOtherVoice;
    }
}
} // namespace

// 0.2 s of samples per curve: far too much for the audio thread, so every curve
// is measured once per sample rate, in prepare, and a mode change looks it up.
void ColourStage::calibrateCurves()
{
    const std::pair<int, int> rows[kNumCalibrationRows] { { Normal, British },      { MasterTube, British },
                                                          { Console, British },     { Console, American },
                                                          { Console, Air },         { Console, -1 } };
    for (int row = 0; row < kNumCalibrationRows; ++row)
        calibrationGains[(size_t) row] = calibrateCurve (rows[row].first, rows[row].second, sampleRate);
    calibratedSampleRate = sampleRate;
}

// Both design for the voicing the stage has now; a new mode or voice reaches it
// when the stage has faded out (followMode).
void ColourStage::updateSaturation()
{
    // Coefficients only: the states belong to the running stage (a stage coming
    // in starts from zero states anyway), and zeroing them under a nonlinear
    // curve would step the output.
    const auto emphasis = voicedMode == Console ? consoleEmphasis (sampleRate) : Emphasis {};
    for (int ch = 0; ch < 2; ++ch)
    {
        copyCoefficients (pre[ch], emphasis.pre);
        copyCoefficients (post[ch], emphasis.post);
    }

    tubeDrive = 0.037f;
    consoleDrive = consoleDriveFor (voicedVoice);

    if (calibratedSampleRate != sampleRate)
        calibrateCurves();
    outputGain = calibrationGains[(size_t) calibrationRow (voicedMode, voicedVoice)];
}

void ColourStage::updateToneFilter()
{
    if (! prepared || ! hasToneStage (voicedMode))
        return;

    std::array<double, 6> design { 1.0, 0.0, 0.0, 1.0, 0.0, 0.0 };
    switch (voicedVoice)
    {
        case British: design = ArrayCoefficients::makeLowShelf (sampleRate, 80.0, 0.7071, 1.0471285581588745); break;
        case American: design = ArrayCoefficients::makePeakFilter (sampleRate, 2500.0, 0.5, 1.0592536926269531); break;
        case Air: design = ArrayCoefficients::makeHighShelf (sampleRate, 10000.0, 0.8, 1.035142183303833); break;
        default: break; // an unknown voice gets a flat tone stage
    }

    if (voicedMode == MasterClean)
        design = ArrayCoefficients::makeAllPass (sampleRate, 1000.0, 0.70710678);
    else if (voicedMode == MasterTube)
        design = ArrayCoefficients::makeLowShelf (sampleRate, 80.0, 0.7071, 1.0715192556381226);

    toneCoefficients = StageCoefficients::fromArray (design);
    for (auto& filter : toneFilters)
        filter.coefficients = toneCoefficients;
}

//==============================================================================
// What runs after the bands: the plain path, the colour stage, or, for a short
// while after a change of mode, voice or audition, both.
void ColourStage::process (juce::dsp::AudioBlock<float>& block, float driveSum)
{
    followMode();
    settlePending = false;

    if (fade.isOnFirst())
        runPlainPath (block, constantLatency);
    else if (fade.isOnSecond())
        runColourPath (block, driveSum);
    else
        for (size_t offset = 0; offset < block.getNumSamples(); offset += (size_t) plainPathScratch.getNumSamples())
        {
            auto part = block.getSubBlock (offset, std::min ((size_t) plainPathScratch.getNumSamples(), block.getNumSamples() - offset));
            fadeBetweenPaths (part, driveSum);
        }
}

void ColourStage::settle()
{
    settlePending = true;
    followMode();
}

// Switching the curve, the emphasis and the tone filter under running audio
// would step the output; the stage is re-voiced only while it is not heard.
void ColourStage::followMode()
{
    bool voiced = voicedMode == wantedMode && voicedVoice == wantedVoice;
    if (! voiced && (fade.isOnFirst() || settlePending))
    {
        voicedMode = wantedMode;
        voicedVoice = wantedVoice;
        updateToneFilter();
        updateSaturation();
        voiced = true;
    }

    const bool wanted = voiced && runsSaturator (voicedMode) && oversampler != nullptr && ! audition;
    if (settlePending)
        fade.jumpTo (wanted);
    else if (fade.setTarget (wanted))
    {
        // The path coming in last ran on audio long gone; it starts clean and
        // stays unheard until its start has passed.
        if (wanted)
            restartColourPath();
        else
            for (auto& line : plainPathDelay)
                line.clear();
    }
}

void ColourStage::fadeBetweenPaths (juce::dsp::AudioBlock<float>& block, float driveSum)
{
    const size_t numSamples = block.getNumSamples();
    const size_t numChannels = std::min (block.getNumChannels(), (size_t) plainPathScratch.getNumChannels());
    juce::dsp::AudioBlock<float> plain (plainPathScratch.getArrayOfWritePointers(), numChannels, 0, numSamples);
    plain.copyFrom (block.getSubsetChannelBlock (0, numChannels));

    runPlainPath (plain, true);
    runColourPath (block, driveSum);

    // Equal gain: the two paths carry the same music in step.
    blendPaths ([&] (int ch) { return block.getChannelPointer ((size_t) ch); },
                [&] (int ch) { return plain.getChannelPointer ((size_t) ch); }, (int) numChannels, (int) numSamples,
                [&] { return fade.nextGain(); });
}

void ColourStage::runPlainPath (juce::dsp::AudioBlock<float>& block, bool delayed) noexcept
{
    if (! delayed)
        return;
    for (size_t ch = 0; ch < std::min<size_t> (block.getNumChannels(), plainPathDelay.size()); ++ch)
        plainPathDelay[ch].process (block.getChannelPointer (ch), (int) block.getNumSamples());
}

void ColourStage::runColourPath (juce::dsp::AudioBlock<float>& block, float driveSum)
{
    const size_t preparedChannels = (size_t) std::max<juce::uint32> (spec.numChannels, 1);
    auto colourBlock = block.getSubsetChannelBlock (0, std::min (block.getNumChannels(), preparedChannels));

    // A non-finite input, or a finite one the curves overflow on, would stay in
    // the oversampler, emphasis, tone and DC-blocker states for good; all of
    // them start clean after such a block.
    bool poisoned = ! allFinite (block);

    saturateOversampled (colourBlock, driveSum, poisoned);

    // Tone filter and static polynomial on every channel.
    for (size_t pair = 0; pair < toneFilters.size() && 2 * pair < colourBlock.getNumChannels(); ++pair)
    {
        auto channels = colourBlock.getSubsetChannelBlock (2 * pair, std::min<size_t> (2, colourBlock.getNumChannels() - 2 * pair));
        toneFilters[pair].process (channels);
    }
    addPolynomial (block);
    blockDc (block);

    if (poisoned || ! allFinite (block))
        restartColourPath();
}

// Saturation at twice the rate, on the stereo pair only.
void ColourStage::saturateOversampled (juce::dsp::AudioBlock<float>& colourBlock, float driveSum, bool& poisoned)
{
    const size_t numSamples = colourBlock.getNumSamples();
    const float britishDrive = std::min (kBritishDrivePerUnit * driveSum, kMaxBritishDrive);
    const size_t chunk = (size_t) std::max<juce::uint32> (spec.maximumBlockSize, 1);

    withCurve (voicedMode, voicedVoice, consoleDrive, tubeDrive, britishDrive,
               [&] (auto curve)
               {
                   for (size_t offset = 0; offset < numSamples; offset += chunk)
                   {
                       auto part = colourBlock.getSubBlock (offset, std::min (chunk, numSamples - offset));
                       auto up = oversampler->processSamplesUp (part);
                       const size_t satChannels = std::min<size_t> (up.getNumChannels(), 2);
                       for (size_t ch = 0; ch < satChannels; ++ch)
                           saturateChannel (up.getChannelPointer (ch), up.getNumSamples(), pre[ch], post[ch],
                                            outputGain, curve);
                       poisoned = poisoned || ! allFinite (up);
                       oversampler->processSamplesDown (part);
                   }
               });
}

void ColourStage::addPolynomial (juce::dsp::AudioBlock<float>& block) const noexcept
{
    const size_t numSamples = block.getNumSamples();
    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
    {
        auto* data = block.getChannelPointer (ch);
        if (voicedMode == MasterTube)
            for (size_t i = 0; i < numSamples; ++i)
            {
                const float h = harmonicInput (data[i]);
                data[i] += 0.012f * h * h;
            }
        else if (voicedVoice == British)
            for (size_t i = 0; i < numSamples; ++i)
            {
                const float h = harmonicInput (data[i]);
                data[i] += 0.02f * h * h;
            }
        else if (voicedVoice == American)
            for (size_t i = 0; i < numSamples; ++i)
            {
                const float h = harmonicInput (data[i]);
                data[i] += 0.015f * h * h * h;
            }
    }
}

// The even-order terms leave DC; a 20 Hz one-pole high-pass on the stereo pair
// removes it.
void ColourStage::blockDc (juce::dsp::AudioBlock<float>& block) noexcept
{
    const size_t numSamples = block.getNumSamples();
    for (size_t ch = 0; ch < std::min<size_t> (block.getNumChannels(), 2); ++ch)
    {
        auto& dc = dcBlockers[ch];
        auto* data = block.getChannelPointer (ch);
        for (size_t i = 0; i < numSamples; ++i)
        {
            const double x = (double) data[i];
            const double y = dc.R * dc.y1 + (x - dc.x1);
            dc.x1 = x;
            dc.y1 = y;
            data[i] = (float) y;
        }
    }
}
