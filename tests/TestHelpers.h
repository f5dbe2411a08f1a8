#pragma once

#include "DspTestHelpers.h"
#include "core/VelaProcessor.h"

#include <gtest/gtest.h>

namespace testing_helpers
{
// Sets a parameter from its plain (not normalised) value, as a host would.
inline void setPlain (VelaProcessor& processor, const juce::String& id, float value)
{
    auto* param = processor.parameters.getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

inline void setBand (VelaProcessor& p, int band, float gainDb, float q, int type = 0, float slope = 0.0f)
{
    setPlain (p, VelaProcessor::getBandParamID (band), gainDb);
    setPlain (p, VelaProcessor::getBandQParamID (band), q);
    setPlain (p, VelaProcessor::getBandTypeParamID (band), (float) type);
    setPlain (p, VelaProcessor::getBandSlopeParamID (band), slope);
}

// Runs a multi-channel signal through the processor in host blocks of blockSize.
inline void processInBlocks (VelaProcessor& processor, juce::AudioBuffer<float>& signal, int blockSize)
{
    juce::MidiBuffer midi;
    const int total = signal.getNumSamples();
    for (int start = 0; start < total; start += blockSize)
    {
        const int n = std::min (blockSize, total - start);
        juce::AudioBuffer<float> view (signal.getArrayOfWritePointers(), signal.getNumChannels(), start, n);
        processor.processBlock (view, midi);
    }
}

// Impulse response of channel 0 of a processor already set up and prepared.
inline std::vector<float> impulseResponse (VelaProcessor& processor, int length, int blockSize = 512)
{
    const int channels = processor.getTotalNumOutputChannels();
    juce::AudioBuffer<float> buffer (channels, length);
    buffer.clear();
    for (int ch = 0; ch < channels; ++ch)
        buffer.setSample (ch, 0, 1.0f);
    processInBlocks (processor, buffer, blockSize);
    return { buffer.getReadPointer (0), buffer.getReadPointer (0) + length };
}

inline void prepare (VelaProcessor& processor, double sampleRate, int blockSize, int channels = 2)
{
    const auto set = juce::AudioChannelSet::canonicalChannelSet (channels);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    processor.setBusesLayout (layout);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
}

// An offline bounce of noise through a prepared-here processor whose high bell
// (band 112) is automated every eighth block: the matched designer answers
// each step while the bounce runs.
inline juce::AudioBuffer<float> bounceAutomatedHighBell (VelaProcessor& processor)
{
    setBand (processor, 112, 4.0f, 2.0f);
    processor.setNonRealtime (true);
    prepare (processor, 48000.0, 256);
    auto buffer = noise (2, 256 * 40, 5);
    juce::MidiBuffer midi;
    for (int block = 0; block < 40; ++block)
    {
        if (block % 8 == 4)
            setPlain (processor, "band112", -10.0f + (float) block * 0.5f);
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, block * 256, 256);
        processor.processBlock (view, midi);
    }
    return buffer;
}
} // namespace testing_helpers
