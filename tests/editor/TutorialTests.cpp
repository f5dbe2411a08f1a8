// The guided tour: card placement and wrapping, the spotlight targets on the
// real editor, the demonstration bands in the display designer, keys, clicks,
// the end of the tour and its marker file.
#include "editor/VelaEditor.h"
#include "editor/graph/GraphView.h"
#include "editor/panels/ControlPanel.h"
#include "editor/panels/BandListView.h"
#include "editor/panels/BandStripView.h"
#include "editor/panels/TutorialOverlay.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ostream>

namespace juce
{
// Readable rectangles in failure messages.
static void PrintTo (const Rectangle<int>& r, std::ostream* os) { *os << r.toString(); }
}

namespace
{
using Rect = juce::Rectangle<int>;

//==============================================================================
// Card placement on a 1280 x 720 overlay unless stated. A three-line body
// gives a card 3 * 17 + 94 = 145 px high.
TEST (TutorialCard, PlacementBesideTheTarget)
{
    // Each case gives a target, a body line count and an overlay size. The card is 380 wide and
    // sits 14 px below the target, centred on it: near the left edge, 300 + 50 + 14 = 364. It
    // moves above when fewer than 12 px would stay below. Height 49 gives 500 + 49 + 14 + 145 =
    // 708, which leaves 12, but height 50 leaves 11 and gives 500 - 14 - 145 = 341. x is the
    // centre minus 190, clamped to 12 on the left (201 - 190 = 11 becomes 12) and to 1280 - 12 -
    // 380 = 888 on the right.
    struct Case { const char* name; Rect target; int lines, width, height; Rect expected; };
    const Case cases[] = {
        { "no target: top-left, below the top edge", {}, 3, 1280, 720, { 12, 14, 380, 145 } },
        { "one line", {}, 1, 1280, 720, { 12, 14, 380, 111 } },
        { "near the left edge", { 10, 300, 100, 50 }, 3, 1280, 720, { 12, 364, 380, 145 } },
        { "centre at 201 still snaps to 12", { 0, 100, 403, 10 }, 3, 1280, 720, { 12, 124, 380, 145 } },
        { "centre at 203 follows the target", { 0, 100, 407, 10 }, 3, 1280, 720, { 13, 124, 380, 145 } },
        { "odd width: the half is truncated", { 300, 100, 101, 20 }, 3, 1280, 720, { 160, 134, 380, 145 } },
        { "near the right edge", { 1200, 300, 60, 40 }, 3, 1280, 720, { 888, 354, 380, 145 } },
        { "overlay narrower than the card", { 250, 50, 20, 20 }, 3, 300, 720, { 13, 84, 380, 145 } },
        { "near the bottom: above the target", { 600, 650, 40, 30 }, 3, 1280, 720, { 430, 491, 380, 145 } },
        { "bottom margin one pixel short", { 600, 500, 40, 50 }, 3, 1280, 720, { 430, 341, 380, 145 } },
        { "bottom margin just enough", { 600, 500, 40, 49 }, 3, 1280, 720, { 430, 563, 380, 145 } },
        { "very tall target: never above y = 12", { 600, 20, 40, 680 }, 3, 1280, 720, { 430, 12, 380, 145 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (TutorialOverlay::placeCard (c.target, c.lines, c.width, c.height), c.expected);
    }
}

TEST (TutorialCard, GreedyWrapKeepsLongWordsOnTheirOwnLine)
{
    juce::ScopedJuceInitialiser_GUI init;
    const auto font = VelaLookAndFeel::fontFor (VelaLookAndFeel::getUiRegularTypeface(), 12.5f);
    const auto wide = juce::String::repeatedString ("W", 60); // far wider than 352 px
    ASSERT_GT (font.getStringWidthFloat (wide), 352.0f);

    // Empty text yields one empty line. A word wider than 352 px stays whole on its own line,
    // neither split nor joined to its neighbours.
    EXPECT_EQ (TutorialOverlay::wrapBodyText ({}, font, 352), juce::StringArray (""));
    EXPECT_EQ (TutorialOverlay::wrapBodyText ("a " + wide + " b", font, 352), juce::StringArray ("a", wide, "b"));
    EXPECT_EQ (TutorialOverlay::wrapBodyText (wide, font, 352), juce::StringArray (wide));
}

//==============================================================================
// Counts host-visible parameter traffic, which the tour must never cause.
struct HostTraffic : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
    int changes = 0, gestures = 0;
};

// A real editor without OpenGL and with its own configuration folder. The
// marker is written first so the first-run start stays out of the way; the
// tests start the tour themselves.
class Tutorial : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // KITEEQ_NO_GL keeps the editor off OpenGL. XDG_CONFIG_HOME points the configuration
        // folder at a fresh temporary folder, and both are set before writeMarker runs.
        setenv ("KITEEQ_NO_GL", "1", 1);
        setenv ("XDG_CONFIG_HOME", configDir.getFullPathName().toRawUTF8(), 1);
        configDir.createDirectory();
        ASSERT_TRUE (TutorialController::writeMarker());
    }

    void TearDown() override
    {
        editor.reset();
        configDir.deleteRecursively();
    }

    VelaEditor& open()
    {
        editor = std::make_unique<VelaEditor> (processor);
        editor->timerCallback(); // prepares and mirrors the display designer
        return *editor;
    }

    // Reuses an open editor or opens one, then starts the tour. It wraps onFinished so that each
    // end of the tour bumps finishes while the editor's own handler still runs. finishes is reset
    // here because one fixture can start several tours in a row.
    VelaEditor& startTour()
    {
        auto& e = editor != nullptr ? *editor : open();
        e.tutorialControl.start();
        finishes = 0;
        auto original = e.tutorial->onFinished;
        e.tutorial->onFinished = [this, original] { ++finishes; original(); };
        return e;
    }

    void pump (int ms = 20) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    void click (juce::Button& b)
    {
        b.triggerClick();
        pump();
    }

    // Clicks NEXT until the step is reached. Stopping when the overlay hides keeps a tour that
    // ended early from looping, and the assert then reports the step it stopped on.
    void advanceTo (int step)
    {
        auto& t = *editor->tutorial;
        while (t.currentStep < step && t.isVisible())
            click (t.nextButton);
        ASSERT_EQ (t.currentStep, step);
    }

    // Builds a single-click press whose event component and original component are both the
    // target, with the same position in each coordinate space.
    static juce::MouseEvent pressAt (juce::Component& target, juce::Point<int> position)
    {
        const auto now = juce::Time::getCurrentTime();
        const auto p = position.toFloat();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, {},
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &target, &target, now, p, now, 1, false);
    }

    float raw (const juce::String& id) { return processor.parameters.getRawParameterValue (id)->load(); }

    // Indexes of the bands the graph draws as shaped, in ascending order, used to see which
    // demonstration bands are present.
    std::vector<int> shapedBands() const
    {
        std::vector<int> shaped;
        for (int i = 0; i < kNumBands; ++i)
            if (editor->graphView->isBandShaped (i))
                shaped.push_back (i);
        return shaped;
    }

    // Each band's type, gain, Q and slope in the display designer must match the raw parameter
    // values. Q is compared with a tolerance because the engine reports it as a double.
    void expectDisplayDesignerEqualsParameters()
    {
        const auto& engine = processor.getDisplayDesigner();
        for (int i = 0; i < kNumBands; ++i)
        {
            SCOPED_TRACE (i);
            const auto b = (size_t) i;
            EXPECT_EQ (engine.getBandType (b), (int) raw (VelaProcessor::getBandTypeParamID (i)));
            EXPECT_FLOAT_EQ (engine.getBandGain (b), raw (VelaProcessor::getBandParamID (i)));
            EXPECT_NEAR (engine.getBandQ (b), raw (VelaProcessor::getBandQParamID (i)), 1e-6);
            EXPECT_FLOAT_EQ (engine.getBandSlope (b), raw (VelaProcessor::getBandSlopeParamID (i)));
        }
    }

    juce::ScopedJuceInitialiser_GUI juceInit;
    // A random hex suffix keeps separate runs from sharing a configuration folder.
    juce::File configDir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                               .getChildFile ("vela-tutorial-tests-" + juce::String::toHexString (juce::Random().nextInt64()));
    VelaProcessor processor;
    std::unique_ptr<VelaEditor> editor;
    int finishes = 0;
};

//==============================================================================
TEST_F (Tutorial, TheNineStepsAndTheirTargetsAt1280x720)
{
    auto& e = open();
    const auto& steps = e.tutorial->steps;
    ASSERT_EQ (steps.size(), 9u);

    struct Expected { const char* title; Rect target; };
    // Titles and spotlight rectangles of the nine steps at the default 1280 x 720 layout. Only the
    // step at index 5 has a second target.
    const Expected expected[] = {
        { "121 bands. Zero phase problems.", { 84, 71, 1112, 409 } },
        { "Work the graph", { 84, 71, 1112, 409 } },
        { "Instant cuts", { 84, 71, 1112, 409 } },
        { "A / B", { 176, 651, 70, 34 } },
        { "The band controls", { 380, 541, 520, 152 } },
        { "The band list", { 1004, 659, 131, 42 } },
        { "Isolate", { 1004, 583, 131, 42 } },
        { "Help & size", { 1166, 683, 51, 30 } },
        { "This menu", { 48, 0, 1184, 50 } },
    };
    for (size_t i = 0; i < steps.size(); ++i)
    {
        SCOPED_TRACE (i + 1);
        EXPECT_EQ (steps[i].title, expected[i].title);
        ASSERT_TRUE (steps[i].target);
        EXPECT_EQ (steps[i].target(), expected[i].target);
        EXPECT_EQ ((bool) steps[i].secondTarget, i == 5);
    }
    EXPECT_EQ (steps[5].secondTarget(), Rect()); // the band list is hidden

    // The graph spotlight follows graphBounds as the graph painting moves it.
    e.graphView->graphBounds = { 63.4f, 61.6f, 1154.6f, 427.0f };
    // From graphBounds (63.4, 61.6, 1154.6, 427), the target becomes (69, 68, 1143, 415): each
    // side moves in by 6 px and the result is rounded. With an 8 x 8 graph the size would turn
    // negative, and it stays at 0 instead.
    EXPECT_EQ (steps[0].target(), Rect (69, 68, 1143, 415));
    e.graphView->graphBounds = { 10.0f, 10.0f, 8.0f, 8.0f };
    EXPECT_EQ (steps[0].target(), Rect (16, 16, 0, 0));

    // One knob collapsed: the other alone makes the spotlight.
    e.controls->qKnob().slider.setBounds (0, 0, 0, 0);
    // With the Q knob at zero size, the spotlight keeps x 380 and narrows to 124 px. The empty
    // knob at the origin does not stretch it to (0, 0).
    EXPECT_EQ (steps[4].target(), Rect (380, 541, 124, 152));
}

TEST_F (Tutorial, CardSitsBesideItsTargetAndTheTextsSizeIt)
{
    auto& e = startTour();
    auto& t = *e.tutorial;
    const auto font = VelaLookAndFeel::fontFor (VelaLookAndFeel::getUiRegularTypeface(), 12.5f);

    // Greedy wrap at 352 px with the embedded face: every line but a lone
    // long word fits, and the next line's first word would not have fitted.
    const int expectedLines[] = { 4, 3, 3, 2, 2, 4, 2, 2, 2 };
    for (size_t i = 0; i < t.steps.size(); ++i)
    {
        SCOPED_TRACE (i + 1);
        const auto lines = TutorialOverlay::wrapBodyText (t.steps[i].text, font, 352);
        EXPECT_EQ (lines.size(), expectedLines[i]);
        // Joining the lines with single spaces gives back the step text, so wrapping loses no
        // words.
        EXPECT_EQ (lines.joinIntoString (" "), t.steps[i].text);
        for (int l = 0; l < lines.size(); ++l)
        {
            EXPECT_LE (font.getStringWidthFloat (lines[l]), 352.0f) << lines[l];
            if (l + 1 < lines.size())
            {
                const auto nextWord = lines[l + 1].upToFirstOccurrenceOf (" ", false, false);
                EXPECT_GT (font.getStringWidthFloat (lines[l] + " " + nextWord), 352.0f);
            }
        }
    }

    // Step 1: below the graph spotlight, centred on it.
    EXPECT_EQ (t.cardBounds, Rect (450, 494, 380, 17 * expectedLines[0] + 94));
    // Trace: the card is centred on the graph target (84 + 1112 / 2 = 640, minus 190 is 450) and
    // sits 14 px below its bottom (71 + 409 + 14 = 494). BACK starts 12 px inside the left edge,
    // and NEXT ends 12 px inside the right edge (450 + 380 - 12 - 58 = 760), both 44 px above the
    // card's bottom. SKIP sits at the top right.
    EXPECT_EQ (t.backButton.getBounds(), Rect (462, t.cardBounds.getBottom() - 44, 58, 20));
    EXPECT_EQ (t.nextButton.getBounds(), Rect (760, t.cardBounds.getBottom() - 44, 58, 20));
    EXPECT_EQ (t.skipButton.getBounds(), Rect (774, 507, 44, 18));

    // Step 4: the A/B switch sits near the bottom, so the card goes above it.
    advanceTo (3);
    // The switch's centre is 176 + 35 = 211, so x is 211 - 190 = 21, and the card ends 14 px above
    // the switch's top at 651.
    EXPECT_EQ (t.cardBounds, Rect (21, 651 - 14 - (17 * expectedLines[3] + 94), 380, 17 * expectedLines[3] + 94));
}

TEST_F (Tutorial, NavigationButtonsAndTheLastStep)
{
    auto& e = startTour();
    auto& t = *e.tutorial;
    ASSERT_TRUE (t.isVisible());
    EXPECT_EQ (t.nextButton.getButtonText(), "NEXT");

    click (t.backButton); // nothing before the first step
    EXPECT_EQ (t.currentStep, 0);
    EXPECT_TRUE (t.isVisible());

    // Two NEXT clicks and one BACK click leave the tour on index 1.
    click (t.nextButton);
    click (t.nextButton);
    click (t.backButton);
    EXPECT_EQ (t.currentStep, 1);

    // A press on the card but off its buttons is inert; anywhere else advances.
    t.mouseDown (pressAt (t, t.cardBounds.getCentre().withY (t.cardBounds.getY() + 45)));
    pump();
    EXPECT_EQ (t.currentStep, 1);
    t.mouseDown (pressAt (t, { t.cardBounds.getRight(), t.cardBounds.getBottom() })); // just outside
    pump();
    EXPECT_EQ (t.currentStep, 2);

    advanceTo (8);
    // On the last step NEXT reads DONE. A press outside the card then ends the tour instead of
    // advancing, and onFinished is called once.
    EXPECT_EQ (t.nextButton.getButtonText(), "DONE");
    EXPECT_EQ (finishes, 0);
    t.mouseDown (pressAt (t, { 5, 5 }));
    pump();
    EXPECT_FALSE (t.isVisible());
    EXPECT_EQ (finishes, 1);
}

TEST_F (Tutorial, KeysWithAndWithoutModifiers)
{
    using KP = juce::KeyPress;
    const auto shift = juce::ModifierKeys::shiftModifier, ctrl = juce::ModifierKeys::ctrlModifier,
               alt = juce::ModifierKeys::altModifier;
    // Each case starts a fresh tour on step 0. Unmodified Return and Space advance, and unmodified
    // Escape ends the tour. The same keys with a modifier, as well as Tab and letters, are not
    // consumed and change nothing.
    struct Case { const char* name; KP key; bool consumed; int stepAfter; bool visibleAfter; };
    const Case cases[] = {
        { "Return advances", KP (KP::returnKey), true, 1, true },
        { "Space advances", KP (KP::spaceKey), true, 1, true },
        { "Escape ends", KP (KP::escapeKey), true, 0, false },
        { "Shift+Return passes", KP (KP::returnKey, shift, 0), false, 0, true },
        { "Ctrl+Space passes", KP (KP::spaceKey, ctrl, 0), false, 0, true },
        { "Alt+Escape passes", KP (KP::escapeKey, alt, 0), false, 0, true },
        { "Tab passes", KP (KP::tabKey), false, 0, true },
        { "a letter passes", KP ('a'), false, 0, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& e = startTour();
        auto& t = *e.tutorial;
        EXPECT_EQ (t.keyPressed (c.key), c.consumed);
        pump();
        EXPECT_EQ (t.currentStep, c.stepAfter);
        EXPECT_EQ (t.isVisible(), c.visibleAfter);
        EXPECT_EQ (finishes, c.visibleAfter ? 0 : 1);
        // Releasing the editor makes the next case's startTour open a fresh one.
        editor.reset();
    }
}

TEST_F (Tutorial, QueuedClicksAfterTheTourEndedDoNothing)
{
    // Return then Escape during the demonstration: the queued NEXT arrives
    // after the end and must not rebuild the demonstration.
    {
        auto& e = startTour();
        auto& t = *e.tutorial;
        advanceTo (1);
        ASSERT_TRUE (e.tutorialControl.demoActive);
        EXPECT_TRUE (t.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
        t.backButton.triggerClick();
        // Escape ends the tour and removes the demonstration at once. The NEXT from Return and the
        // BACK click are still queued, and once pumped they leave the step at 1 with no band
        // shaped.
        EXPECT_TRUE (t.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        pump();
        EXPECT_FALSE (t.isVisible());
        EXPECT_EQ (t.currentStep, 1);
        EXPECT_FALSE (e.tutorialControl.demoActive);
        EXPECT_EQ (finishes, 1);
        EXPECT_TRUE (shapedBands().empty());
        expectDisplayDesignerEqualsParameters();
        editor.reset();
    }

    // Two presses on the last step end the tour once.
    auto& e = startTour();
    auto& t = *e.tutorial;
    advanceTo (8);
    t.mouseDown (pressAt (t, { 5, 5 }));
    // A press outside the card on the last step and a Space key both finish the tour, yet
    // onFinished runs only once.
    t.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey));
    pump();
    EXPECT_FALSE (t.isVisible());
    EXPECT_EQ (finishes, 1);
}

TEST_F (Tutorial, DemonstrationBandsLiveInTheDisplayDesignerOnly)
{
    HostTraffic traffic;
    auto& e = startTour();
    // The listener is attached after the tour has started, so only traffic caused by stepping
    // through it is counted.
    processor.addListener (&traffic);
    auto& engine = processor.getDisplayDesigner();
    // Centre frequency of a band, taken from the engine's fixed band table.
    const auto freq = [] (int band) { return VelaEngine::getBandTable()[(size_t) band].frequency; };

    EXPECT_TRUE (shapedBands().empty());
    // Step index 1 shapes band 43 alone. Index 2 adds bands 14 and 111, each with the type, gain,
    // Q and slope checked below.
    advanceTo (1);
    EXPECT_EQ (shapedBands(), (std::vector<int> { 43 }));

    advanceTo (2);
    ASSERT_EQ (shapedBands(), (std::vector<int> { 14, 43, 111 }));
    EXPECT_NEAR (freq (43), 246.94, 0.01);
    EXPECT_EQ (engine.getBandType (43), Bell);
    EXPECT_FLOAT_EQ (engine.getBandGain (43), 5.0f);
    EXPECT_DOUBLE_EQ (engine.getBandQ (43), 4.318);
    EXPECT_NEAR (freq (14), 46.25, 0.01);
    EXPECT_EQ (engine.getBandType (14), LowCut);
    EXPECT_DOUBLE_EQ (engine.getBandQ (14), 0.707);
    EXPECT_FLOAT_EQ (engine.getBandSlope (14), 4.0f / 9.0f);
    EXPECT_NEAR (freq (111), 12543.85, 0.01);
    EXPECT_EQ (engine.getBandType (111), HighShelf);
    EXPECT_FLOAT_EQ (engine.getBandGain (111), -4.0f);
    EXPECT_DOUBLE_EQ (engine.getBandQ (111), 0.707);

    // The editor tick does not pull the parameters back over the demonstration.
    e.timerCallback();
    EXPECT_EQ (shapedBands(), (std::vector<int> { 14, 43, 111 }));

    // Later steps keep it; going back rebuilds step 2 from a reset.
    advanceTo (6);
    EXPECT_EQ (shapedBands(), (std::vector<int> { 14, 43, 111 }));
    // Going back to index 1 resets the display designer before band 43 is shaped again, which is
    // why band 14 is a plain Bell once more. Going back to index 0 removes the demonstration.
    while (e.tutorial->currentStep > 1)
        click (e.tutorial->backButton);
    EXPECT_EQ (shapedBands(), (std::vector<int> { 43 }));
    EXPECT_EQ (engine.getBandType (14), Bell);
    click (e.tutorial->backButton);
    EXPECT_TRUE (shapedBands().empty());
    EXPECT_FALSE (e.tutorialControl.demoActive);

    // The demonstration changed no gain parameter, and the host saw no value change and no
    // gesture.
    for (int i = 0; i < kNumBands; ++i)
        EXPECT_FLOAT_EQ (raw (VelaProcessor::getBandParamID (i)), 0.0f) << i;
    EXPECT_EQ (traffic.changes, 0);
    EXPECT_EQ (traffic.gestures, 0);
    processor.removeListener (&traffic);
}

TEST_F (Tutorial, EndingRestoresTheDisplayDesignerAndWritesTheMarker)
{
    // Settings of its own on the very bands the demonstration borrows.
    testing_helpers::setBand (processor, 43, -3.0f, 2.0f, LowShelf, 0.5f);
    testing_helpers::setBand (processor, 14, 6.0f, 1.0f, Bell, 0.0f);
    testing_helpers::setBand (processor, 111, 0.0f, 0.7f, HighCut, 0.3f);

    // Each way of ending is tried from step index 2, with the demonstration in place and the
    // marker deleted first. Every ending must call onFinished once, clear demoActive, bring the
    // display designer back to the parameters and write the marker.
    struct Ending { const char* name; std::function<void (TutorialOverlay&)> end; };
    const Ending endings[] = {
        { "SKIP", [this] (TutorialOverlay& t) { click (t.skipButton); } },
        { "Escape", [] (TutorialOverlay& t) { t.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); } },
        { "DONE", [this] (TutorialOverlay& t) { advanceTo (8); click (t.nextButton); } },
    };
    const auto marker = TutorialController::markerFile();
    for (const auto& ending : endings)
    {
        SCOPED_TRACE (ending.name);
        ASSERT_TRUE (marker.deleteFile());
        open();
        expectDisplayDesignerEqualsParameters();
        auto& t = *startTour().tutorial;
        advanceTo (2);
        EXPECT_FALSE (marker.exists());

        ending.end (t);
        EXPECT_FALSE (t.isVisible());
        EXPECT_EQ (finishes, 1);
        EXPECT_FALSE (editor->tutorialControl.demoActive);
        expectDisplayDesignerEqualsParameters();

        juce::MemoryBlock bytes;
        ASSERT_TRUE (marker.loadFileAsData (bytes));
        // The marker holds the six bytes "seen" followed by CR LF.
        EXPECT_EQ (bytes, juce::MemoryBlock ("seen\r\n", 6));
        editor.reset();
    }
}

TEST_F (Tutorial, ClosingTheEditorDuringTheTourWritesNoMarker)
{
    const auto marker = TutorialController::markerFile();
    ASSERT_TRUE (marker.deleteFile());
    startTour();
    advanceTo (2);
    // Destroying the editor mid-tour goes through none of the endings, so the marker stays absent
    // and the demonstration remains in the display designer.
    editor.reset();
    EXPECT_FALSE (marker.exists());

    // The next editor mirrors the parameters over the leftover demonstration.
    open();
    expectDisplayDesignerEqualsParameters();
}

TEST_F (Tutorial, BandViewStepsInListStripAndOverlayModes)
{
    // In each case, listBefore opens the band list before the tour, and stripStyle and overlay set
    // the stored view style and overlay flag. At index 4 any band view is put away so the knobs
    // show. At index 5 the list opens unless overlay mode is on, its spotlight appears only in
    // list style, and overlay mode itself is never changed. SKIP brings back the list visibility
    // from before the tour.
    struct Case { const char* name; bool listBefore, stripStyle, overlay; bool listAtStep6; Rect secondTarget; };
    const Case cases[] = {
        { "list style", false, false, false, true, { 372, 517, 520, 201 } },
        { "strip style", false, true, false, true, {} },
        { "list shown before the tour", true, false, false, true, { 372, 517, 520, 201 } },
        { "overlay mode", false, true, true, false, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        processor.parameters.state.setProperty ("velaOverlay", c.overlay, nullptr);
        processor.parameters.state.setProperty ("bandViewStyle", c.stripStyle, nullptr);
        auto& e = open();
        if (c.listBefore)
            e.setBandListVisible (true);
        auto& t = *startTour().tutorial;

        advanceTo (4); // the band knobs: any band view is put away
        EXPECT_FALSE (e.bandListVisible);
        EXPECT_TRUE (e.controls->selectKnob().slider.isVisible());

        advanceTo (5);
        EXPECT_EQ (e.bandListVisible, c.listAtStep6);
        EXPECT_EQ (e.overlayMode, c.overlay);
        EXPECT_EQ ((bool) processor.parameters.state.getProperty ("velaOverlay"), c.overlay);
        EXPECT_EQ (t.steps[5].secondTarget(), c.secondTarget);
        // The first spotlight is the list button's bounds passed through expanded with 6.
        EXPECT_EQ (t.steps[5].target(), TutorialOverlay::expanded (e.listButton.getBounds(), 6));

        click (t.skipButton);
        EXPECT_EQ (e.bandListVisible, c.listBefore);
        EXPECT_EQ (e.overlayMode, c.overlay);
        editor.reset();
    }
}

TEST_F (Tutorial, SpotlightHolesStayClearAndTheRestIsDimmed)
{
    processor.parameters.state.setProperty ("bandViewStyle", false, nullptr);
    auto& e = startTour();
    auto& t = *e.tutorial;
    advanceTo (5);
    const auto listButtonHole = t.steps[5].target();
    const auto listHole = t.steps[5].secondTarget();
    ASSERT_FALSE (listHole.isEmpty());

    // The overlay is painted alone into a transparent image, so alpha reads back exactly what it
    // drew: 0 in both spotlight holes, about 0.72 * 255 over the dimmed graph, and at least 0xF7
    // on the card body.
    juce::Image image (juce::Image::ARGB, t.getWidth(), t.getHeight(), true);
    {
        juce::Graphics g (image);
        t.paint (g);
    }
    EXPECT_EQ (image.getPixelAt (listButtonHole.getCentreX(), listButtonHole.getCentreY()).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (listHole.getCentreX(), listHole.getCentreY()).getAlpha(), 0);
    EXPECT_NEAR (image.getPixelAt (20, 300).getAlpha(), 0.72 * 255, 2.0); // the graph, now dimmed
    EXPECT_GE (image.getPixelAt (t.cardBounds.getX() + 4, t.cardBounds.getCentreY()).getAlpha(), 0xF7); // the card body
}

TEST_F (Tutorial, LayingOutWithoutStepsIsHarmless)
{
    TutorialOverlay overlay;
    // setBounds runs the layout before any step exists, and neither it nor refresh gives the card
    // a size.
    overlay.setBounds (0, 0, 1280, 720); // resized before any step exists
    overlay.refresh();
    EXPECT_TRUE (overlay.cardBounds.isEmpty());

    VelaLookAndFeel lnf;
    // Even with a look-and-feel attached, painting with no step draws nothing, so the centre pixel
    // stays fully transparent.
    overlay.lookAndFeel = &lnf;
    juce::Image image (juce::Image::ARGB, 1280, 720, true);
    {
        juce::Graphics g (image);
        overlay.paint (g);
    }
    EXPECT_EQ (image.getPixelAt (640, 360).getARGB(), 0u);

    // A current step past the end behaves the same.
    overlay.steps.push_back ({ "t", "x", {}, {}, {} });
    overlay.currentStep = 3;
    // Resizing re-runs the layout with index 3 while only one step exists.
    overlay.setBounds (0, 0, 1000, 600);
    EXPECT_TRUE (overlay.cardBounds.isEmpty());
}
}
