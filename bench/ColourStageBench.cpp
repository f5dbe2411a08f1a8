// Cost of the EQ modes' colour stage: the whole processBlock (stereo, 48 kHz, host
// blocks of 512) with five boosted bells, per mode. The colour stage's own share is
// the difference to Normal, which runs the same bells and only the latency ballast.

#include "core/VelaProcessor.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

void setPlain (VelaProcessor& processor, const juce::String& id, float value)
{
    if (auto* param = processor.parameters.getParameter (id))
        param->setValueNotifyingHost (param->convertTo0to1 (value));
}

double threadCpuNs()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec * 1.0e9 + (double) now.tv_nsec;
}

void runMode (benchmark::State& state, int mode, int voice)
{
    VelaProcessor processor;
    // Five bells below the matched-design range, so no worker results arrive mid-run.
    for (int band : { 20, 40, 55, 70, 85 })
    {
        setPlain (processor, VelaProcessor::getBandParamID (band), 6.0f);
        setPlain (processor, VelaProcessor::getBandQParamID (band), 2.0f);
    }
    setPlain (processor, "eqMode", (float) mode);
    setPlain (processor, "vintageConsole", (float) voice);

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    processor.setBusesLayout (layout);
    processor.setRateAndBufferSizeDetails (kRate, kBlock);
    processor.prepareToPlay (kRate, kBlock);

    juce::AudioBuffer<float> source (2, kBlock), buffer (2, kBlock);
    juce::Random random (3);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < kBlock; ++i)
            source.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);
    juce::MidiBuffer midi;

    // Let the mode switch and the parameter ramps settle before timing.
    for (int i = 0; i < 8; ++i)
    {
        buffer.makeCopyOf (source, true);
        processor.processBlock (buffer, midi);
    }

    // A fresh copy of the same noise every block (the copy costs the same in every
    // mode, so it drops out of the differences). CPU time of this thread: the
    // machine is shared, and wall time would count the other jobs.
    const double startNs = threadCpuNs();
    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    const double elapsedNs = threadCpuNs() - startNs;

    state.counters["ns_per_sample"] = elapsedNs / ((double) state.iterations() * kBlock);
}
} // namespace

static void BM_ColourNormal (benchmark::State& state) { runMode (state, Normal, British); }
static void BM_ColourConsoleBritish (benchmark::State& state) { runMode (state, Console, British); }
static void BM_ColourConsoleAmerican (benchmark::State& state) { runMode (state, Console, American); }
static void BM_ColourConsoleAir (benchmark::State& state) { runMode (state, Console, Air); }
static void BM_ColourMasterTube (benchmark::State& state) { runMode (state, MasterTube, British); }

BENCHMARK (BM_ColourNormal);
BENCHMARK (BM_ColourConsoleBritish);
BENCHMARK (BM_ColourConsoleAmerican);
BENCHMARK (BM_ColourConsoleAir);
BENCHMARK (BM_ColourMasterTube);
