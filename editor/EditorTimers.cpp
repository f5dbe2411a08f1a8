#include "editor/VelaEditor.h"
#include "editor/panels/ControlPanel.h"
#include "editor/graph/GraphView.h"
#include "core/StoredNames.h"

#include "editor/graph/GraphPainter.h"
#include "editor/panels/BandListView.h"
#include "editor/panels/BandStripView.h"

#include <cmath>
#include <cstdlib>
#include <tuple>

// JUCE keeps its X lock in a header that is not part of its public interface;
// the declaration below matches it exactly.
namespace juce::XWindowSystemUtilities
{
struct ScopedXLock
{
    ScopedXLock();
    ~ScopedXLock();
};
}

// The few GLX entry points the swap-interval job needs. Declared here rather
// than through <GL/glx.h>, whose GL declarations clash with JUCE's own.
extern "C"
{
using VelaGlxProc = void (*)();
VelaGlxProc glXGetProcAddress (const unsigned char* name);
void* glXGetCurrentDisplay();
unsigned long glXGetCurrentDrawable();
}

//==============================================================================
void VelaEditor::keepKeyboardFocus()
{
    auto* peer = getPeer();
    if (peer == nullptr || hasKeyboardFocus (false))
        return;

    // A child with the focus sees the keys first and passes on what it does
    // not use (a text field keeps its editing keys, the filter menu its
    // arrows), so it keeps the focus; a button would take Return for a click.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused != nullptr && isParentOf (focused) && dynamic_cast<juce::Button*> (focused) == nullptr)
        return;

    // Whether the window is active and shown is two round trips to the display
    // server: asked a few times a second, not on every tick, so a window left
    // in the background costs next to nothing.
    constexpr int kTicksPerWindowCheck = 8;
    if (timerTicks % kTicksPerWindowCheck != 0 || ! peer->isFocused() || ! isShowing())
        return;
    grabKeyboardFocus();
}

void VelaEditor::timerCallback()
{
    if (graphView->dragBand < 0)
        controls->syncKnobsToSelectedBand();

    if (eqProcessor.wrapperType == juce::AudioProcessor::wrapperType_AAX)
    {
        const auto globalScale = juce::Desktop::getInstance().getGlobalScaleFactor();
        if (std::abs (globalScale - scaleControl.currentGuiScale) > 0.01f)
            scaleControl.applyGuiScale (globalScale, false);
    }
    else if (timerTicks % 10 == 0 && getPeer() != nullptr && scaleControl.runsStandalone())
    {
        // Follows the window onto a smaller display and back without
        // rewriting the scale the user chose.
        const auto stored = (float) (double) stateRoot().getProperty ("guiScale", (double) scaleControl.currentGuiScale);
        const auto target = juce::jmin (stored, scaleControl.maxScaleForCurrentDisplay());
        if (std::abs (target - scaleControl.currentGuiScale) > 0.01f)
            scaleControl.applyGuiScale (target, false);
    }

    controls->updateVisualBandReadout();
    controls->updateKnobValueLabels();
    keepKeyboardFocus();

    // The tour's demo draws bands of its own: once it ends, every band is
    // read back from its parameters.
    if (tutorialControl.demoActive)
        mirroredBandGeneration.reset();
    else
        mirrorParametersIntoDisplayDesigner();

    ++timerTicks;
}

bool VelaEditor::isBandViewDragging() const
{
    return (bandList != nullptr && bandList->isValueDragging())
        || (bandStrip != nullptr && bandStrip->isValueDragging());
}

const VelaEditor::MirroredValues& VelaEditor::mirroredValues()
{
    // Looked up by name once: the tick reads them every time (the band model
    // keeps the band parameters' pointers the same way).
    if (mirrored.eqMode == nullptr)
    {
        auto& p = eqProcessor.parameters;
        mirrored.eqMode = p.getRawParameterValue ("eqMode");
        mirrored.vintageConsole = p.getRawParameterValue ("vintageConsole");
        mirrored.punchySustain = p.getRawParameterValue ("punchySustain");
        mirrored.shelfDip = p.getRawParameterValue ("shelfDip");
        mirrored.selectedBand = p.getRawParameterValue ("selectedBand");
    }
    return mirrored;
}

void VelaEditor::mirrorParametersIntoDisplayDesigner()
{
    auto& engine = eqProcessor.getDisplayDesigner();
    const auto& values = mirroredValues();
    auto raw = [] (const std::atomic<float>* v, float fallback) { return v != nullptr ? v->load() : fallback; };

    const double rate = eqProcessor.getSampleRate() > 0.0 ? eqProcessor.getSampleRate() : 44100.0;
    if (std::abs (rate - displayDesignerRate) > 0.5)
    {
        engine.prepare (rate);
        graphView->responseCache.invalidate();
        displayDesignerRate = rate;
    }

    // A change from outside (host automation, a preset) must reach the graph
    // even when nothing else redraws it.
    const auto globals = [&engine] { return std::make_tuple (engine.getEqMode(), engine.getConsoleVoice(), engine.getShelfDip()); };
    const auto globalsBefore = globals();
    engine.applyGlobalSettings (juce::jlimit (0, 5, (int) raw (values.eqMode, (float) engine.getEqMode())),
                                juce::jlimit (0, 2, (int) raw (values.vintageConsole, (float) engine.getConsoleVoice())),
                                raw (values.punchySustain, engine.getPunchySustain()), raw (values.shelfDip, engine.getShelfDip()));

    bool changed = globals() != globalsBefore;

    // Band parameters are read only when one changed since the designer last
    // followed them all, so a window at rest reads none. A drag holds its band
    // back from them, so the count is taken only when none runs.
    const auto generation = eqProcessor.getBandParameterGeneration();
    const int held = graphView->dragBand;
    if (held >= 0 || mirroredBandGeneration != generation)
    {
        if (held < 0)
            mirroredBandGeneration = generation;

        auto& bands = eqProcessor.getBandModel();
        auto mirrorBand = [&bands, &changed] (int band) { changed = bands.mirrorIntoDisplay (band) || changed; };

        // The dragged band is driven by the gesture code, never from the
        // parameters, so a late host echo cannot pull it back. The selected
        // band goes first.
        const int sel = juce::jlimit (0, kNumBands - 1, (int) raw (values.selectedBand, 0.0f));
        if (sel != held)
            mirrorBand (sel);
        for (int band = 0; band < kNumBands; ++band)
            if (band != sel && band != held)
                mirrorBand (band);
    }

    if (changed)
        graphView->graphRepaintRequested = true;
}

//==============================================================================
// While vertical blanks arrive the watchdog only looks in now and then; once
// they stop it pumps the frames itself at 30 Hz.
void VelaEditor::RepaintWatchdog::timerCallback()
{
    const bool blanksArrive = editor.vblankCount != lastSeenVblankCount;
    lastSeenVblankCount = editor.vblankCount;
    if (! blanksArrive && editor.isShowing())
        editor.driveDisplayFrame();
    // Restarting a timer wakes JUCE's timer thread: only a change of pace does.
    if (const int interval = blanksArrive ? kCheckMs : kPumpMs; getTimerInterval() != interval)
        startTimer (interval);
}

void VelaEditor::configureVsyncOnce()
{
    if (glContext == nullptr || vsyncConfigured || ! glContext->isActive())
        return;
    vsyncConfigured = true;

    if (juce::SystemStats::getEnvironmentVariable (StoredNames::glVsyncVariable, {}) == "1")
        return;

    // Swap interval 0: buffer swaps do not wait for the vertical blank, so a
    // slow compositor cannot stall the render thread at the display rate.
    glContext->executeOnGLThread ([] (juce::OpenGLContext& context)
    {
        if (context.getSwapInterval() == 0)
            return;
        using SwapIntervalExt = void (*) (void*, unsigned long, int);
        auto proc = glXGetProcAddress (reinterpret_cast<const unsigned char*> ("glXSwapIntervalEXT"));
        if (proc == nullptr)
            return;
        auto* display = glXGetCurrentDisplay();
        const auto drawable = glXGetCurrentDrawable();
        if (display == nullptr || drawable == 0)
            return;
        juce::XWindowSystemUtilities::ScopedXLock lock;
        reinterpret_cast<SwapIntervalExt> (proc) (display, drawable, 0);
    }, false);
    glContext->triggerRepaint();
}

bool VelaEditor::pullAnalyser()
{
    return eqProcessor.analyser.runDisplayFrame();
}

void VelaEditor::animateBandHighlight (double nowMs)
{
    if (graphView->bandHighlight.size() != (size_t) kNumBands)
        graphView->bandHighlight.assign ((size_t) kNumBands, 0.0f);

    double dt = lastHighlightTime > 0.0 ? nowMs - lastHighlightTime : 16.0;
    dt = juce::jlimit (1.0, 100.0, dt);
    lastHighlightTime = nowMs;

    int sel = graphView->dragBand;
    if (sel < 0)
    {
        auto* v = mirroredValues().selectedBand;
        sel = juce::jlimit (0, kNumBands - 1, v != nullptr ? (int) v->load() : 0);
    }

    // Levels that reached the bands they light stay there until another band
    // is hovered, selected or dragged.
    const auto targets = std::make_tuple (graphView->hoveredBand, sel, graphView->dragBand);
    if (! graphView->highlightAnimating && targets == highlightTargets)
        return;
    highlightTargets = targets;
    const auto a = (float) (1.0 - std::exp (-dt / 60.0));

    graphView->highlightAnimating = false;
    for (int i = 0; i < kNumBands; ++i)
    {
        auto& level = graphView->bandHighlight[(size_t) i];
        if (i == graphView->dragBand)
        {
            level = 1.0f;
            continue;
        }
        const float target = (i == graphView->hoveredBand || i == sel) ? 1.0f : 0.0f;
        level += (target - level) * a;
        if (std::abs (target - level) < 0.004f)
            level = target;
        else
            graphView->highlightAnimating = true;
    }
}

void VelaEditor::paceGraphRepaint (bool spectrumMoved, double nowMs)
{
    const bool busy = graphView->pressedBand >= 0 || graphView->moveFlash > 0.0f || graphView->highlightAnimating || graphView->curveEasing;
    const bool dragging = graphView->dragBand >= 0 || isBandViewDragging();

    if (graphView->graphBounds.getWidth() <= 0.0f)
    {
        repaintDeferred = dragging;
        return;
    }

    double interval = -1.0;
    if (dragging)
    {
        repaintDeferred = true;
        interval = 15.0;
    }
    else
    {
        if (repaintDeferred)
        {
            // A drag has just ended: show its final state at once.
            repaint (graphView->graphBounds.getSmallestIntegerContainer());
            repaintDeferred = false;
        }
        if (graphView->graphRepaintRequested || busy)
            interval = 15.0;
        else if (spectrumMoved)
            interval = 24.0;
    }

    if (interval >= 0.0 && nowMs - lastGraphRepaintTime >= interval)
    {
        // A drag redraws the columns it changed, and when only the spectrum
        // moved, only the rows it spans are redrawn.
        const bool spectrumOnly = ! graphView->graphRepaintRequested && ! busy && ! spectrumRepaintArea.isEmpty();
        const auto area = dragging ? graphView->painter->dragRepaintArea().getUnion (spectrumRepaintArea)
                        : spectrumOnly ? spectrumRepaintArea
                                       : graphView->graphBounds.getSmallestIntegerContainer();
        lastGraphRepaintTime = nowMs;
        graphView->graphRepaintRequested = false;
        spectrumRepaintArea = {};
        if (! area.isEmpty())
            repaint (area);
    }
}

// The tick rides on the display frames: a timer of its own would wake the
// program 30 more times a second on top of the display's own timer. It is due
// 28 ms after the last one, so frames at 60 or 100 Hz run it about 30 times a
// second, and so does the watchdog's pump when no vertical blanks come.
void VelaEditor::runTickWithDisplayFrame (double nowMs)
{
    constexpr double kTickDueMs = 28.0;
    stopTimer();
    if (nowMs - lastTickTime < kTickDueMs && nowMs >= lastTickTime)
        return;
    lastTickTime = nowMs;
    timerCallback();
}

void VelaEditor::driveDisplayFrame()
{
    ++displayFrames;
    configureVsyncOnce();
    runTickWithDisplayFrame (juce::Time::getMillisecondCounterHiRes());

    // A spectrum at rest (no input, or silence that has faded out) leaves the
    // frame with nothing to draw.
    if (pullAnalyser())
        spectrumRepaintArea = spectrumRepaintArea.getUnion (graphView->painter->followSpectrum());
    const double now = juce::Time::getMillisecondCounterHiRes();
    animateBandHighlight (now);
    paceGraphRepaint (! spectrumRepaintArea.isEmpty(), now);
}
