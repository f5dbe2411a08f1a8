#pragma once

// Signals and response measurements for tests that need only the engine.

#include "engine/StrataEngine.h"

#include <algorithm>
#include <complex>
#include <vector>

namespace testing_helpers
{
// Impulse response of a prepared engine (stereo block, channel 0 returned).
inline std::vector<float> impulseResponse (StrataEngine& engine, int length)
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

inline double bandFrequency (int band) { return StrataEngine::getBandTable()[(size_t) band].frequency; }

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
} // namespace testing_helpers
