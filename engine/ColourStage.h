#pragma once

#include "engine/DelayLine.h"
#include "engine/EngineTypes.h"
#include "engine/PathCrossfade.h"
#include "engine/StageFilter.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>
#include <vector>

// What runs after the bands in the EQ modes that colour the sound: emphasis,
// a saturation curve at twice the rate, the tone (transformer) filter, a static
// polynomial and DC blocking. The other modes take the plain path, which is
// delayed by the oversampler's latency whenever the coloured path may be heard
// alongside it (and always with constant latency), and a change of mode or
// voice crosses between the two paths.
class ColourStage
{
public:
    struct FirstOrderFilter
    {
        float c0 = 1.0f, c1 = 0.0f, c2 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    };

    struct DcBlocker
    {
        double x1 = 0.0, y1 = 0.0, R = 0.0;
    };

    // The 2x oversampler of the coloured path, initialised and reset. The
    // processor runs an identical one over its dry signal so that both paths
    // share the half-band filters' phase response.
    static std::unique_ptr<juce::dsp::Oversampling<float>> makeOversampler (int numChannels, int maximumBlockSize);

    // With constant latency the plain path is always as late as the coloured
    // one, so no mode or switch moves the output in time.
    void setConstantLatency (bool constant) noexcept { constantLatency = constant; }

    // mode, voice and audition are what the stage is to follow from the start.
    void prepare (const juce::dsp::ProcessSpec& spec, int mode, int voice, bool audition);
    void reset();
    // The stage follows a new mode or voice at its next block, through a fade.
    void setMode (int mode, int voice) noexcept;
    // An audition runs the plain path.
    void setAudition (bool on) noexcept { audition = on; }
    // driveSum: the sum of the heard boosts, which drives the British curve.
    void process (juce::dsp::AudioBlock<float>& block, float driveSum);
    // Puts the stage on the path of its mode at once, without a crossing: for a
    // start with nothing earlier to be continuous with.
    void settle();

    // Whether the coloured path is heard or on its way in (its output, and then
    // the plain path's too, is late by the oversampler's latency).
    bool heard() const noexcept { return fade.involvesSecond(); }
    // What the processor reports to the host: the oversampler's latency, whole samples.
    int latencySamples() const noexcept;

private:
    friend struct ColourStageTestAccess;

    void calibrateCurves();
    void updateSaturation();
    void updateToneFilter();
    void restartColourPath();
    void followMode();
    void fadeBetweenPaths (juce::dsp::AudioBlock<float>& block, float driveSum);
    void runPlainPath (juce::dsp::AudioBlock<float>& block, bool delayed) noexcept;
    void runColourPath (juce::dsp::AudioBlock<float>& block, float driveSum);
    void saturateOversampled (juce::dsp::AudioBlock<float>& block, float driveSum, bool& poisoned);
    void addPolynomial (juce::dsp::AudioBlock<float>& block) const noexcept;
    void blockDc (juce::dsp::AudioBlock<float>& block) noexcept;

    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };
    double sampleRate = 44100.0;
    bool prepared = false;
    bool constantLatency = false;

    // What the stage is asked to follow.
    int wantedMode = Normal;
    int wantedVoice = British;
    bool audition = false;

    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
    // The tone filter, one two-channel section per pair of prepared channels.
    std::vector<StageFilter> toneFilters;
    StageCoefficients toneCoefficients;
    FirstOrderFilter pre[2], post[2];
    float consoleDrive = 0.06666666f;
    float tubeDrive = 0.037f;
    float outputGain = 1.0f;
    DcBlocker dcBlockers[2];

    // A new mode or voice first fades the stage out to the plain path, re-voices
    // it unheard and fades it back in. voicedMode and voicedVoice are what the
    // stage is voiced for now.
    int voicedMode = Normal;
    int voicedVoice = British;
    PathCrossfade fade;
    bool settlePending = true; // until the next block, the mode's path is taken at once
    std::array<DelayLine, 2> plainPathDelay;
    juce::AudioBuffer<float> plainPathScratch; // the plain path during a fade

    // Make-up gains of every saturation curve at calibratedSampleRate.
    static constexpr int kNumCalibrationRows = 6;
    std::array<float, kNumCalibrationRows> calibrationGains {};
    double calibratedSampleRate = 0.0;
};
