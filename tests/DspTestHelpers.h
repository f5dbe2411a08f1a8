#pragma once

// Signals and response measurements for tests that need only the engine.

#include "engine/VelaEngine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <vector>

namespace testing_helpers
{
// Impulse response of a prepared engine (stereo block, channel 0 returned).
inline std::vector<float> impulseResponse (VelaEngine& engine, int length)
{
    juce::AudioBuffer<float> buffer (2, length);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    buffer.setSample (1, 0, 1.0f);
    juce::dsp::AudioBlock<float> block (buffer);
    for (int start = 0; start < length; start += 512)
    {
        auto sub = block.getSubBlock ((size_t) start, (size_t) std::min (512, length - start));
        engine.process (sub);
    }
    return { buffer.getReadPointer (0), buffer.getReadPointer (0) + length };
}

// Frequency response of an impulse response at one frequency (a single DFT bin
// at any frequency, exact for a response that has decayed within its length).
inline std::complex<double> responseAt (const std::vector<float>& h, double frequency, double sampleRate)
{
    const double w = juce::MathConstants<double>::twoPi * frequency / sampleRate;
    std::complex<double> sum {};
    const std::complex<double> step = std::polar (1.0, -w);
    std::complex<double> phasor { 1.0, 0.0 };
    for (size_t n = 0; n < h.size(); ++n)
    {
        sum += (double) h[n] * phasor;
        if ((n & 1023) == 1023)
            phasor = std::polar (1.0, -w * (double) (n + 1));
        else
            phasor *= step;
    }
    return sum;
}

inline double magnitudeDbAt (const std::vector<float>& h, double frequency, double sampleRate)
{
    return 20.0 * std::log10 (std::max (std::abs (responseAt (h, frequency, sampleRate)), 1e-20));
}

inline double bandFrequency (int band) { return VelaEngine::getBandTable()[(size_t) band].frequency; }

inline juce::AudioBuffer<float> sine (int channels, int length, double frequency, double sampleRate, float amplitude)
{
    juce::AudioBuffer<float> buffer (channels, length);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            buffer.setSample (ch, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));
    return buffer;
}

inline juce::AudioBuffer<float> noise (int channels, int length, int seed = 1)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, length);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            buffer.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);
    return buffer;
}

// Gives a band these settings in the order the processor and the editor use
// (the type first: turning a band into a cut resets its Q).
template <typename Bands>
void setBandSettings (Bands& bands, int band, int type, float gainDb, double q, float slope)
{
    bands.setBandFilterType (band, type);
    bands.setBandQ (band, q);
    bands.setBandSlope (band, slope);
    bands.setBandGain (band, gainDb);
}

// Gives an engine's band these settings, and lets the design alone play from
// the next sample, as after a settled restore.
inline void shapeBand (VelaEngine& engine, int band, int type, float gainDb, double q, float slope)
{
    setBandSettings (engine, band, type, gainDb, q, slope);
    engine.skipCrossfades();
}

// Peak (dBFS) of a signal above cornerHz, over every channel from sample `from`
// on: where a low tone has nothing, a click or a step shows. An eighth-order
// Butterworth high-pass (four sections in double, 48 dB per octave: a 196 Hz
// tone under a 3 kHz corner is 190 dB down) runs over the whole signal, so its own start can be left out with
// `from`.
inline double splatterDb (const juce::AudioBuffer<float>& signal, double sampleRate, int from = 0, double cornerHz = 3000.0)
{
    constexpr int order = 8;
    double peak = 0.0;
    for (int ch = 0; ch < signal.getNumChannels(); ++ch)
    {
        std::array<VelaEngine::StageFilter, order / 2> sections;
        for (int k = 0; k < order / 2; ++k)
        {
            const double q = 1.0 / (2.0 * std::cos ((2 * k + 1) * juce::MathConstants<double>::pi / (2 * order)));
            sections[(size_t) k].coefficients = VelaEngine::StageCoefficients::fromArray (
                juce::dsp::IIR::ArrayCoefficients<double>::makeHighPass (sampleRate, cornerHz, q));
        }
        for (int i = 0; i < signal.getNumSamples(); ++i)
        {
            double x = signal.getSample (ch, i);
            for (auto& section : sections)
                x = section.processSample (0, x);
            if (i >= from)
                peak = std::max (peak, std::abs (x));
        }
    }
    return 20.0 * std::log10 (std::max (peak, 1.0e-30));
}
} // namespace testing_helpers
