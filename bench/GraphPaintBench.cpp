// One graph frame painted headless into an image, the way a display frame
// repaints the graph rectangle: at interface scale 1 and 2, with 0, 8 and 121
// shaped bands, in four states: idle, spectrum moving, a gain-drag step, and
// cold (every cache stale). With "requested" set, the spectrum and drag frames
// paint only what a display frame asks to have redrawn (the spectrum's rows,
// the drag's columns), working out that area included.
#include "editor/VelaEditor.h"
#include "editor/graph/GraphView.h"
#include "core/StoredNames.h"
#include "editor/graph/GraphPainter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
enum class FrameState { idle, spectrum, drag, cold };

struct GraphBench
{
    GraphBench (int shapedBands)
    {
        setenv (StoredNames::noOpenGlVariable, "1", 1);
        setenv ("XDG_CONFIG_HOME", juce::File::getSpecialLocation (juce::File::tempDirectory)
                                       .getChildFile ("vela-graph-bench").getFullPathName().toRawUTF8(), 1);
        editor = std::make_unique<VelaEditor> (processor);
        editor->timerCallback(); // prepares and mirrors the display designer

        for (int i = 0; i < shapedBands; ++i)
        {
            const int band = shapedBands >= kNumBands ? i : 8 + i * 14;
            auto* p = processor.parameters.getParameter (VelaProcessor::getBandParamID (band));
            const float gain = (i % 2 == 0 ? 1.0f : -1.0f) * (2.0f + (float) (i % 5));
            p->setValueNotifyingHost (p->convertTo0to1 (gain));
        }
        editor->mirrorParametersIntoDisplayDesigner();
        dragBand = shapedBands > 0 ? (shapedBands >= kNumBands ? 60 : 8 + 14 * 3) : 60;
    }

    // New samples through the analyser; returns where the drawn spectrum moved.
    juce::Rectangle<int> feedSpectrum()
    {
        for (auto& s : noise)
            s = random.nextFloat() * 0.5f - 0.25f;
        processor.analyser.pushOutput (noise.data(), nullptr, (int) noise.size());
        return processor.analyser.runDisplayFrame() ? editor->graphView->painter->followSpectrum() : juce::Rectangle<int>();
    }

    juce::ScopedJuceInitialiser_GUI juceInit;
    VelaProcessor processor;
    std::unique_ptr<VelaEditor> editor;
    int dragBand = 60;
    juce::Random random { 7 };
    std::array<float, 512> noise {};
};

void paintGraphFrame (benchmark::State& state)
{
    const int shaped = (int) state.range (0);
    const float scale = (float) state.range (1);
    const auto frame = (FrameState) state.range (2);
    const bool onlyRequested = state.range (3) != 0;

    GraphBench bench (shaped);
    auto& e = *bench.editor;
    juce::Image image (juce::Image::ARGB, juce::roundToInt (1280 * scale), juce::roundToInt (720 * scale), true);

    const juce::Rectangle<int> graphArea (48, 53, 1184, 445);
    auto paintOnce = [&] (juce::Rectangle<int> area)
    {
        if (area.isEmpty())
            return;
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.reduceClipRegion (area);
        e.paint (g);
    };

    auto& engine = bench.processor.getDisplayDesigner();
    if (frame == FrameState::drag)
    {
        e.graphView->dragBand = e.graphView->pressedBand = bench.dragBand;
        e.graphView->bandHighlight[(size_t) bench.dragBand] = 1.0f; // what the display tick gives the dragged band
    }

    // Warm every cache and let the curve and the markers' sizes settle before
    // timing: what is timed is a step in the middle of a drag, not its start.
    if (frame == FrameState::spectrum)
        bench.feedSpectrum();
    for (int i = 0; i < 40; ++i)
        paintOnce (graphArea);
    e.graphView->lastCurveTime -= 10000.0;
    paintOnce (graphArea);

    int step = 0;
    const int markerBuildsBefore = e.graphView->painter->markerLayerBuilds;
    for (auto _ : state)
    {
        auto area = graphArea;
        switch (frame)
        {
            case FrameState::idle: break;
            case FrameState::spectrum:
            {
                const auto moved = bench.feedSpectrum();
                if (onlyRequested)
                    area = moved;
                break;
            }
            case FrameState::drag:
                engine.setBandGain (bench.dragBand, (++step % 2 == 0) ? 5.0f : 5.5f);
                if (onlyRequested)
                    area = e.graphView->painter->dragRepaintArea();
                break;
            case FrameState::cold:
                e.graphView->painter->release();
                e.graphView->responseCache.invalidate();
                e.markBackgroundsStale();
                break;
        }
        paintOnce (area);
        benchmark::DoNotOptimize (image.getPixelAt (600, 300));
    }
    // Marker layers rebuilt per frame: a steady drag should rebuild next to none.
    state.counters["markerLayers"] = benchmark::Counter ((double) (e.graphView->painter->markerLayerBuilds - markerBuildsBefore),
                                                         benchmark::Counter::kAvgIterations);
    e.graphView->dragBand = e.graphView->pressedBand = -1;
}
}

BENCHMARK (paintGraphFrame)
    ->ArgNames ({ "shaped", "scale", "state", "requested" })
    ->ArgsProduct ({ { 0, 8, 121 }, { 1, 2 }, { (int) FrameState::idle, (int) FrameState::spectrum, (int) FrameState::drag, (int) FrameState::cold }, { 0 } })
    ->ArgsProduct ({ { 0, 121 }, { 1, 2 }, { (int) FrameState::spectrum, (int) FrameState::drag }, { 1 } })
    ->Unit (benchmark::kMillisecond)
    ->MinTime (0.3);
