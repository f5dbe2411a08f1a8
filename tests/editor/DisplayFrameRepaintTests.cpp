// What the display frames ask to have redrawn: nothing while nothing moves,
// and only the graph's region when the analyser brings new data. The repaint
// requests are read where JUCE hands them on, at the editor's cached-image
// hook, which children's requests reach as well.
#include "EditorFixture.h"
#include "editor/graph/GraphPainter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Records every area the editor is asked to redraw, in editor coordinates.
class RepaintLog : public juce::CachedComponentImage
{
public:
    RepaintLog (juce::Component& c, std::vector<juce::Rectangle<int>>& log) : owner (c), areas (log) {}

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { areas.push_back (owner.getLocalBounds()); return false; }
    bool invalidate (const juce::Rectangle<int>& area) override { areas.push_back (area); return false; }
    void releaseResources() override {}

private:
    juce::Component& owner;
    std::vector<juce::Rectangle<int>>& areas;
};

class DisplayFrameRepaints : public EditorFixture
{
protected:
    // An editor that is shown, has painted once and whose animations have run
    // out, with its repaint requests going to `requested`.
    VelaEditor& openSettled()
    {
        auto& e = openPrepared();
        e.setVisible (true);
        e.setCachedComponentImage (new RepaintLog (e, requested));
        paintEditor();
        runFrames (60);
        requested.clear();
        return e;
    }

    // Display frames at 60 Hz, with the editor's timers running in between;
    // whatever a frame asks to redraw is painted, as the window would.
    void runFrames (int count)
    {
        for (int i = 0; i < count; ++i)
        {
            pump (16);
            const auto before = requested.size();
            editor->driveDisplayFrame();
            if (requested.size() != before)
                paintEditor();
        }
    }

    // The graph's region: its inner rectangle and the frame around it.
    juce::Rectangle<int> graphRegion() const { return editor->graphView->graphBounds.expanded (15.0f, 9.0f).getSmallestIntegerContainer(); }

    // One display frame's worth of samples (48 kHz at 60 Hz) into the analyser.
    void feedAnalyser (float amplitude)
    {
        std::vector<float> block (800);
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = amplitude * (float) std::sin (0.07 * (double) (fed + (int) i));
        fed += (int) block.size();
        processor.analyser.pushOutput (block.data(), nullptr, (int) block.size());
    }

    std::vector<juce::Rectangle<int>> requested;
    int fed = 0;
};

testing::AssertionResult nothingRequested (const std::vector<juce::Rectangle<int>>& areas)
{
    if (areas.empty())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << areas.size() << " repaints, the first of " << areas.front().toString();
}
} // namespace

TEST_F (DisplayFrameRepaints, AnIdleEditorAsksForNoRepaintOverASecondOfFrames)
{
    // A few shaped bands, so the settled curve, fills and markers are there
    // to be (wrongly) redrawn.
    openSettled();
    setBand (30, 4.0f);
    setBand (80, -3.0f);
    runFrames (60);
    requested.clear();

    runFrames (60);
    EXPECT_TRUE (nothingRequested (requested));
}

TEST_F (DisplayFrameRepaints, NewAnalyserDataRepaintsOnlyTheGraphAndStopsOnceTheInputIsSilent)
{
    auto& e = openSettled();
    const auto graph = graphRegion();
    ASSERT_FALSE (graph.isEmpty());

    // A tone: every repaint lies within the graph's region.
    for (int frame = 0; frame < 10; ++frame)
    {
        feedAnalyser (0.5f);
        e.lastGraphRepaintTime = 0.0; // no pacing: every frame's request shows
        e.driveDisplayFrame();
    }
    ASSERT_FALSE (requested.empty());
    for (const auto& area : requested)
        EXPECT_TRUE (graph.contains (area)) << area.toString() << " outside " << graph.toString();

    // Silence still runs transforms, but once the spectrum has faded the
    // frames ask for nothing more.
    int framesToFade = 0;
    for (; framesToFade < 600; ++framesToFade)
    {
        const auto before = requested.size();
        feedAnalyser (0.0f);
        e.lastGraphRepaintTime = 0.0;
        e.driveDisplayFrame();
        if (requested.size() == before)
            break;
    }
    EXPECT_LT (framesToFade, 300);

    requested.clear();
    for (int frame = 0; frame < 60; ++frame)
    {
        feedAnalyser (0.0f);
        e.lastGraphRepaintTime = 0.0;
        e.driveDisplayFrame();
    }
    EXPECT_TRUE (nothingRequested (requested));
}

TEST_F (DisplayFrameRepaints, AHostChangeRedrawsTheGraphAndThenRestsAgain)
{
    openSettled();
    setPlain (VelaProcessor::getBandParamID (60), 5.0f); // automation: no editor call

    runFrames (30);
    ASSERT_FALSE (requested.empty());
    EXPECT_TRUE (std::any_of (requested.begin(), requested.end(), [&] (auto area) { return area.intersects (graphRegion()); }));
    EXPECT_EQ (processor.getDisplayDesigner().getBandGain (60), 5.0f);

    requested.clear();
    runFrames (60);
    EXPECT_TRUE (nothingRequested (requested));
}

// A drag step asks to redraw only the columns around the band it moves, and
// what that partial redraw leaves on the screen is the picture a full paint
// of the same state gives, step after step.
TEST_F (DisplayFrameRepaints, ADragStepRedrawsOnlyTheColumnsItChangesAndTheScreenStaysRight)
{
    auto& e = openSettled();
    for (int band = 0; band < kNumBands; ++band)
        setPlain (VelaProcessor::getBandParamID (band), 3.0f);
    e.mirrorParametersIntoDisplayDesigner();
    auto& engine = processor.getDisplayDesigner();
    const int dragged = 67;

    for (float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (testing::Message() << "scale " << scale);
        // Paints the editor, or only `area` of it, onto `screen` with the curve
        // at its target (no easing in between to tell the two apart).
        const auto paintOnto = [&] (juce::Image& screen, juce::Rectangle<int> area)
        {
            e.graphView->lastCurveTime -= 10000.0;
            juce::Graphics g (screen);
            g.addTransform (juce::AffineTransform::scale (scale));
            g.reduceClipRegion (area);
            e.paint (g);
        };
        const auto newScreen = [&] { return juce::Image (juce::Image::ARGB, juce::roundToInt (1280 * scale), juce::roundToInt (720 * scale), true); };

        e.graphView->dragBand = e.graphView->pressedBand = dragged;
        e.graphView->bandHighlight[(size_t) dragged] = 1.0f;
        auto screen = newScreen();
        for (int i = 0; i < 40; ++i) // the dragged marker shrinks to its drag size
            paintOnto (screen, e.getLocalBounds());

        // A pointer moving 4 px at a time moves the band by about a quarter
        // of a dB; the jumps check the picture, not the width.
        struct Step { float gain; bool changes; float widest; };
        const Step steps[] = { { 3.0f, true, 1.0f }, { 3.25f, true, 0.5f }, { 3.25f, false, 0.0f }, { 3.5f, true, 0.5f },
                               { 7.0f, true, 1.0f }, { -2.0f, true, 1.0f }, { -1.75f, true, 0.5f } };
        for (const auto& step : steps)
        {
            SCOPED_TRACE (testing::Message() << "gain " << step.gain);
            engine.setBandGain (dragged, step.gain);
            requested.clear();
            e.lastGraphRepaintTime = 0.0;
            e.paceGraphRepaint (false, 1000.0);
            if (! step.changes)
            {
                EXPECT_TRUE (nothingRequested (requested));
                continue;
            }
            ASSERT_EQ (requested.size(), 1u);
            const auto area = requested.front();
            EXPECT_TRUE (graphRegion().contains (area));
            EXPECT_LE ((float) area.getWidth(), step.widest * (float) graphRegion().getWidth());
            // A small step of a bell near 0 dB leaves the rows far below the
            // zero line alone.
            if (step.widest < 1.0f)
                EXPECT_LT (area.getBottom(), graphRegion().getCentreY() + graphRegion().getHeight() / 4);
            paintOnto (screen, area);

            auto reference = newScreen();
            paintOnto (reference, e.getLocalBounds());
            const auto graph = (graphRegion().toFloat() * scale).getSmallestIntegerContainer();
            int worst = 0;
            for (int y = graph.getY(); y < graph.getBottom(); y += 2)
                for (int x = graph.getX(); x < graph.getRight(); x += 2)
                {
                    const auto a = screen.getPixelAt (x, y), b = reference.getPixelAt (x, y);
                    worst = std::max ({ worst, std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                        std::abs (a.getBlue() - b.getBlue()) });
                }
            EXPECT_LE (worst, 2) << area.toString();
        }
        e.graphView->dragBand = e.graphView->pressedBand = -1;
        paintEditor (scale);
    }
}

// The editor's tick rides on the display frames: once they come, the editor
// runs no timer of its own, and the tick still runs about 30 times a second
// whether frames come at 100 or 60 Hz or from the watchdog's 30 Hz pump.
TEST_F (DisplayFrameRepaints, TheTickRidesOnTheDisplayFramesAtAboutThirtyHertz)
{
    auto& e = openSettled();
    EXPECT_FALSE (e.isTimerRunning());

    struct Rate { double hz; int ticks; };
    const Rate rates[] = { { 100.0, 34 }, { 60.0, 30 }, { 1000.0 / VelaEditor::RepaintWatchdog::kPumpMs, 30 } };
    for (const auto& rate : rates)
    {
        SCOPED_TRACE (testing::Message() << rate.hz << " Hz");
        const int before = e.timerTicks;
        const double start = e.lastTickTime + 1000.0;
        for (int frame = 0; frame < (int) rate.hz; ++frame)
            e.runTickWithDisplayFrame (start + 1000.0 * frame / rate.hz);
        EXPECT_EQ (e.timerTicks - before, rate.ticks);
        EXPECT_FALSE (e.isTimerRunning());
    }
}
