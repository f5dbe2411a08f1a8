// The band cascade in-process, stereo 48 kHz: the same cases as the LV2
// comparison (flat, factory preset "Vocal - Male Lead", 32 bells order 1,
// 121 bells order 1 and order 10), split into
//   BM_Kernel    the bare kernel on one full group of lanes, per path;
//   BM_Engine    VelaEngine::process over 128-sample sub-blocks, per path
//                (the reference path is the per-sample code);
//   BM_Processor the whole processBlock in 512-sample blocks, best path;
//                minus BM_Engine it is the processor's own overhead;
//   BM_ModeSwitch a block that switches the EQ mode, against BM_Processor.
// Each reports ns_per_frame (one stereo frame).

#include "core/VelaProcessor.h"
#include "presets/PresetManager.h"
#include "tests/EngineTestAccess.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double kSampleRate = 48000.0;
constexpr int kHostBlock = 512;

enum Case
{
    flat,
    vocalPreset,
    bells32Order1,
    bells121Order1,
    bells121Order10,
    numCases
};

const char* caseName (int c)
{
    static const char* names[] { "flat", "vocal_preset", "32_bells_order1", "121_bells_order1", "121_bells_order10" };
    return names[c];
}

void setPlain (VelaProcessor& processor, const juce::String& id, float value)
{
    auto* param = processor.parameters.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// The LV2 comparison's settings: +3 dB bells at the default Q.
void configure (VelaProcessor& processor, int c)
{
    if (c == vocalPreset)
    {
        PresetManager library (processor);
        library.rescan();
        const int index = library.indexOfName ("Vocal - Male Lead");
        if (index < 0 || ! library.loadPreset (library.presets[(size_t) index]))
            std::abort();
        return;
    }

    const auto bell = [&] (int band, float slope)
    {
        setPlain (processor, VelaProcessor::getBandParamID (band), 3.0f);
        setPlain (processor, VelaProcessor::getBandSlopeParamID (band), slope);
    };
    if (c == bells32Order1)
        for (int i = 0; i < 32; ++i)
            bell ((i * 120 + 15) / 31, 0.0f);
    if (c == bells121Order1 || c == bells121Order10)
        for (int band = 0; band < kNumBands; ++band)
            bell (band, c == bells121Order10 ? 1.0f : 0.0f);
}

juce::AudioBuffer<float> noise (int length)
{
    juce::AudioBuffer<float> buffer (2, length);
    juce::Random random (11);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            buffer.setSample (ch, i, random.nextFloat() * 0.6f - 0.3f);
    return buffer;
}

void reportPerFrame (benchmark::State& state, int framesPerIteration)
{
    state.counters["ns_per_frame"] = benchmark::Counter ((double) framesPerIteration * 1.0e-9,
                                                         benchmark::Counter::kIsIterationInvariantRate
                                                             | benchmark::Counter::kInvert);
}

struct PreparedProcessor
{
    VelaProcessor processor;

    explicit PreparedProcessor (int c)
    {
        configure (processor, c);
        processor.setRateAndBufferSizeDetails (kSampleRate, kHostBlock);
        processor.prepareToPlay (kSampleRate, kHostBlock);
        processor.waitForMatchedDesigns (20000);
    }
};

// Fresh noise every block, so the filters never settle into silence.
template <typename Fn>
void runBlocks (benchmark::State& state, int blockSize, Fn&& processBlock)
{
    const auto source = noise (blockSize * 16);
    juce::AudioBuffer<float> buffer (2, blockSize);
    int offset = 0;
    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, source, ch, offset, blockSize);
        offset = (offset + blockSize) % source.getNumSamples();
        processBlock (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    reportPerFrame (state, blockSize);
}

const BandKernel::Path kPaths[] { BandKernel::Path::reference, BandKernel::Path::sse2, BandKernel::Path::avx2,
                                  BandKernel::Path::avx512 };

bool skipUnsupported (benchmark::State& state, BandKernel::Path path)
{
    if (BandKernel::isSupported (path))
        return false;
    state.SkipWithError ("this CPU cannot run the path");
    return true;
}
} // namespace

static void BM_Kernel (benchmark::State& state)
{
    const auto path = kPaths[state.range (0)];
    const bool firstOrder = state.range (1) != 0;
    const auto* implementation = BandKernel::implementationFor (path);
    if (skipUnsupported (state, path) || implementation == nullptr)
        return;

    // One full group of +3 dB order-1 sections or order-10 sections at 1 kHz.
    VelaEngine engine (false);
    engine.prepare ({ kSampleRate, 512, 2 });
    engine.setBandSlope (60, firstOrder ? 0.0f : 1.0f);
    engine.setBandGain (60, 3.0f);
    // The bell's running realisation, as the engine hands it to the kernel.
    const auto& bell = VelaEngineTestAccess::hpeq (engine, 60);
    const auto& instance = bell.instances[bell.current];

    BandKernel::Group group;
    group.clear (BandKernel::Kind::hpeq);
    group.numLanes = implementation->lanesPerGroup;
    for (int lane = 0; lane < group.numLanes; ++lane)
    {
        const bool first = firstOrder;
        const auto& s = instance.sections[0];
        group.b0[lane] = first ? instance.first.b0 : s.b0;
        group.b1[lane] = first ? instance.first.b1 : s.b1;
        group.b2[lane] = first ? 0.0 : s.b2;
        group.a1[lane] = first ? instance.first.a1 : s.a1;
        group.a2[lane] = first ? 0.0 : s.a2;
        group.c0[lane] = instance.first.delay[0].c0;
        if (first)
            group.firstOrderLanes |= 1u << lane;
    }

    constexpr int n = VelaProcessor::kSubBlockSize;
    const auto source = noise (n);
    juce::AudioBuffer<float> output (2, n);
    const float* in[] { source.getReadPointer (0), source.getReadPointer (1) };
    float* out[] { output.getWritePointer (0), output.getWritePointer (1) };
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (implementation->run (group, in, out, 2, n));
        benchmark::DoNotOptimize (out[0]);
    }
    reportPerFrame (state, n);
    state.counters["ns_per_section_frame"] = benchmark::Counter ((double) n * group.numLanes * 1.0e-9,
                                                                 benchmark::Counter::kIsIterationInvariantRate
                                                                     | benchmark::Counter::kInvert);
}
BENCHMARK (BM_Kernel)->ArgsProduct ({ { 1, 2, 3 }, { 1, 0 } })->ArgNames ({ "path", "first_order" });

static void BM_Engine (benchmark::State& state)
{
    const int c = (int) state.range (0);
    const auto path = kPaths[state.range (1)];
    if (skipUnsupported (state, path))
        return;

    PreparedProcessor prepared (c);
    // Drives the processor's engine through one block so every band is designed.
    juce::AudioBuffer<float> warm (2, kHostBlock);
    warm.clear();
    juce::MidiBuffer midi;
    prepared.processor.processBlock (warm, midi);

    auto& engine = prepared.processor.getAudioEngine();
    engine.setKernelPath (path);
    state.SetLabel (caseName (c));
    runBlocks (state, VelaProcessor::kSubBlockSize, [&] (juce::AudioBuffer<float>& buffer)
    {
        juce::dsp::AudioBlock<float> block (buffer);
        engine.process (block);
    });
}
BENCHMARK (BM_Engine)->ArgsProduct ({ { flat, vocalPreset, bells32Order1, bells121Order1, bells121Order10 }, { 0, 1, 2, 3 } })
    ->ArgNames ({ "case", "path" });

static void BM_Processor (benchmark::State& state)
{
    const int c = (int) state.range (0);
    PreparedProcessor prepared (c);
    state.SetLabel (caseName (c));
    juce::MidiBuffer midi;
    runBlocks (state, kHostBlock, [&] (juce::AudioBuffer<float>& buffer) { prepared.processor.processBlock (buffer, midi); });
}
BENCHMARK (BM_Processor)->DenseRange (0, numCases - 1)->ArgName ("case");

// Every block flips the EQ mode between Normal and the given colour mode.
static void BM_ModeSwitch (benchmark::State& state)
{
    PreparedProcessor prepared (vocalPreset);
    const float mode = (float) state.range (0);
    juce::MidiBuffer midi;
    bool coloured = false;
    runBlocks (state, kHostBlock, [&] (juce::AudioBuffer<float>& buffer)
    {
        coloured = ! coloured;
        setPlain (prepared.processor, "eqMode", coloured ? mode : (float) Normal);
        prepared.processor.processBlock (buffer, midi);
    });
}
BENCHMARK (BM_ModeSwitch)->Arg (Console)->Arg (MasterTube)->ArgName ("mode");
