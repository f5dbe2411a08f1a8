// processBlock cost of the whole plug-in, stereo 48 kHz in 512-sample blocks.
// Reported per sample and as a real-time factor (CPU seconds per audio second).

#include "core/VelaProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 512;

// Looks the parameter up by id, then converts the plain value into the parameter's 0 to 1 range
// before writing it and notifying the host, so callers pass dB, Q or slope values as the user sees
// them.
void setPlain (VelaProcessor& processor, const juce::String& id, float value)
{
    auto* param = processor.parameters.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

void setBell (VelaProcessor& processor, int band, float gainDb, float q, int order)
{
    setPlain (processor, VelaProcessor::getBandParamID (band), gainDb);
    setPlain (processor, VelaProcessor::getBandQParamID (band), q);
    // The slope parameter is given (order − 1) / 9, so order 1 writes 0.0, order 2 writes about
    // 0.111 and order 10 writes 1.0.
    setPlain (processor, VelaProcessor::getBandSlopeParamID (band), (float) (order - 1) / 9.0f);
}

// A typical vocal chain: low rumble dip, mud cut, presence, air.
void vocalBells (VelaProcessor& processor)
{
    // Each call sets one band's gain in dB, its Q and its order. The type parameter is not
    // written, so each band keeps whatever type the processor starts with.
    setBell (processor, 14, -4.0f, 1.2f, 2);
    setBell (processor, 38, -3.0f, 2.5f, 1);
    setBell (processor, 62, 2.0f, 1.5f, 1);
    setBell (processor, 79, 3.0f, 1.0f, 2);
    setBell (processor, 86, 2.5f, 0.8f, 1);
}

void runProcessor (benchmark::State& state, VelaProcessor& processor, const std::function<void (int)>& beforeBlock = {})
{
    // The source block is filled once with noise in −0.1 to 0.1. The fixed seed of 3 gives every
    // run the same input.
    juce::AudioBuffer<float> buffer (2, kBlockSize);
    juce::Random random (3);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < kBlockSize; ++i)
            buffer.setSample (ch, i, random.nextFloat() * 0.2f - 0.1f);
    juce::AudioBuffer<float> work (2, kBlockSize);
    juce::MidiBuffer midi;

    // Both calls use the same 48 kHz rate and 512-sample size that the timed loop then feeds.
    processor.setRateAndBufferSizeDetails (kSampleRate, kBlockSize);
    processor.prepareToPlay (kSampleRate, kBlockSize);

    int blockIndex = 0;
    for (auto _ : state)
    {
        // The callback runs inside the timed loop with block indices 0, 1, 2 and so on, so its
        // parameter writes count toward the measured cost.
        if (beforeBlock)
            beforeBlock (blockIndex++);
        // Every iteration restores the untouched noise, so each block processes the same input
        // rather than the previous block's output. The copy is part of the timed work.
        work.makeCopyOf (buffer, true);
        processor.processBlock (work, midi);
        benchmark::DoNotOptimize (work.getReadPointer (0));
    }

    const double samples = (double) state.iterations() * kBlockSize;
    state.SetItemsProcessed ((int64_t) samples);
    // kIsRate divides by elapsed seconds and kInvert flips the result, giving seconds per (samples
    // × 1e-9). For example, 48,000,000 samples in 1 s gives 1 / 0.048 ≈ 20.8 ns per sample.
    state.counters["ns_per_sample"] = benchmark::Counter (samples * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // samples / 48000 is seconds of audio, so the inverted rate is CPU seconds per audio second.
    // For example, 0.5 s spent on 10 s of audio reads 0.05.
    state.counters["rt_factor"] = benchmark::Counter (samples / kSampleRate, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

static void BM_AllBandsFlat (benchmark::State& state)
{
    VelaProcessor processor;
    runProcessor (state, processor);
}
BENCHMARK (BM_AllBandsFlat);

static void BM_FiveVocalBells (benchmark::State& state)
{
    VelaProcessor processor;
    vocalBells (processor);
    runProcessor (state, processor);
}
BENCHMARK (BM_FiveVocalBells);

static void BM_AllBellsAtOrder (benchmark::State& state)
{
    VelaProcessor processor;
    // Alternating signs keep the summed response within a sane range.
    for (int band = 0; band < kNumBands; ++band)
        setBell (processor, band, band % 2 == 0 ? 3.0f : -3.0f, 4.318f, (int) state.range (0));
    runProcessor (state, processor);
}
// Registers the two ends of the order range: Arg 1 writes slope 0.0 and Arg 10 writes slope 1.0.
BENCHMARK (BM_AllBellsAtOrder)->Arg (1)->Arg (10);

static void BM_FiveBellsWithRampingGains (benchmark::State& state)
{
    VelaProcessor processor;
    vocalBells (processor);
    const int bands[] { 14, 38, 62, 79, 86 };
    runProcessor (state, processor, [&] (int block)
    {
        // The gain flips between +6 and −6 dB on every block, so every timed block starts with
        // changed gain parameters on all five bands.
        const float gain = (block % 2 == 0) ? 6.0f : -6.0f;
        for (int band : bands)
            setPlain (processor, VelaProcessor::getBandParamID (band), gain);
    });
}
BENCHMARK (BM_FiveBellsWithRampingGains);
