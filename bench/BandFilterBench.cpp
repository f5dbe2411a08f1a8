/*
 * Benchmarks the processor's processBlock with eight bands set to steep cuts, shelves or
 * band-passes, all at the slope parameter's value 1. configure writes each band's gain, Q, type
 * and slope through setPlain before the processor is prepared. runProcessBlock then times one
 * 512-sample stereo block per iteration, fed from a prebuilt noise buffer.
 */
#include "core/VelaProcessor.h"

#include <benchmark/benchmark.h>

// processBlock cost of eight steep non-bell bands: stereo, 48 kHz, 512-sample blocks.
// Reported per stereo sample frame ("time_per_sample", seconds; n = ns).
namespace
{
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 512;
// Eight band indices, twelve apart, from 20 to 104.
constexpr int kBands[] { 20, 32, 44, 56, 68, 80, 92, 104 };

// Converts a plain value into the parameter's 0..1 range before setting it; id must name an
// existing parameter.
void setPlain (VelaProcessor& processor, const juce::String& id, float value)
{
    auto* param = processor.parameters.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

enum class Shape { cuts, shelves, bandPasses };

void configure (VelaProcessor& processor, Shape shape)
{
    for (size_t i = 0; i < std::size (kBands); ++i)
    {
        const int band = kBands[i];
        // These defaults are the band-pass case: +6 dB at Q 4.318.
        int type = BandPass;
        float gain = 6.0f, q = 4.318f;
        if (shape == Shape::cuts)
        {
            // Low cuts below the middle, high cuts above it; 0.707 keeps the blended section out.
            type = i < std::size (kBands) / 2 ? LowCut : HighCut;
            gain = 0.0f;
            q = 0.707f;
        }
        else if (shape == Shape::shelves)
        {
            // Even indices become low shelves and odd ones high shelves; the shelves keep the +6
            // dB gain.
            type = i % 2 == 0 ? LowShelf : HighShelf;
            q = 0.707f;
        }

        setPlain (processor, VelaProcessor::getBandParamID (band), gain);
        setPlain (processor, VelaProcessor::getBandQParamID (band), q);
        setPlain (processor, VelaProcessor::getBandTypeParamID (band), (float) type);
        setPlain (processor, VelaProcessor::getBandSlopeParamID (band), 1.0f); // 96 dB/octave, 8 stages
    }
}

void runProcessBlock (benchmark::State& state, Shape shape)
{
    VelaProcessor processor;
    configure (processor, shape);
    processor.setRateAndBufferSizeDetails (kSampleRate, kBlockSize);
    processor.prepareToPlay (kSampleRate, kBlockSize);

    // Fresh noise every block (the copy costs a few tens of ns per block), so the
    // filters never settle into silence or denormals.
    juce::AudioBuffer<float> noise (2, kBlockSize * 16), buffer (2, kBlockSize);
    // A fixed seed gives every run the same noise, uniform in [-0.25, 0.25).
    juce::Random random (7);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);
    juce::MidiBuffer midi;
    int offset = 0;

    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, noise, ch, offset, kBlockSize);
        // The noise holds 8192 samples, exactly 16 blocks, so each copy stays in range and the
        // offset returns to 0 every 16 iterations.
        offset = (offset + kBlockSize) % noise.getNumSamples();

        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    // The rate is 512 frames per iteration over elapsed seconds, and kInvert turns it into seconds
    // per frame: 10 µs per block reads about 19.5 ns.
    state.counters["time_per_sample"] = benchmark::Counter ((double) kBlockSize,
                                                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
} // namespace

static void BM_EightCutsAt96dBPerOctave (benchmark::State& state) { runProcessBlock (state, Shape::cuts); }
static void BM_EightShelvesAtEightStages (benchmark::State& state) { runProcessBlock (state, Shape::shelves); }
static void BM_EightBandPassesAtEightStages (benchmark::State& state) { runProcessBlock (state, Shape::bandPasses); }

BENCHMARK (BM_EightCutsAt96dBPerOctave)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_EightShelvesAtEightStages)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_EightBandPassesAtEightStages)->Unit (benchmark::kMicrosecond);
