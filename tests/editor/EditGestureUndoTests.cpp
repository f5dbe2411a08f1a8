// Every edit made in the editor as the host and the undo keys see it: one
// change gesture per changed parameter, spanning the whole action, and one
// undo step that restores every parameter and the routing texts exactly.
// Host automation and restored states stay out of the history.
#include "EditorFixture.h"
#include "editor/RadialFilterMenu.h"
#include "editor/panels/AbSwitch.h"
#include "editor/panels/BandListView.h"
#include "editor/panels/BandStripView.h"
#include "editor/panels/PresetBar.h"
#include "presets/PresetManager.h"

#include <functional>
#include <map>

namespace
{
// What the host sees of each parameter.
struct HostLog : juce::AudioProcessorListener
{
    // Per-parameter counts of what the host was told. `open` is true between a begin and its end,
    // so it tells whether a change arrived inside a gesture.
    struct Traffic
    {
        // changesOutsideGesture counts changes that came while `open` was false, before any begin
        // or after an end. expectOneGesturePerChangedParameter requires it to stay zero.
        int begins = 0, ends = 0, changes = 0, changesOutsideGesture = 0;
        bool open = false;
    };

    // std::map::operator[] adds a zeroed Traffic for an index seen for the first time. So a
    // parameter that changes with no gesture still shows up in byIndex, with begins at 0, and
    // fails the one-begin check.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        auto& t = byIndex[index];
        ++t.changes;
        if (! t.open)
            ++t.changesOutsideGesture;
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    // A second begin before an end leaves `open` true and raises begins to 2, which the
    // per-parameter check rejects.
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        ++byIndex[index].begins;
        byIndex[index].open = true;
    }
    // Clearing `open` here makes any later change without a fresh begin count as outside a
    // gesture.
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        ++byIndex[index].ends;
        byIndex[index].open = false;
    }

    // Sums begins over every logged parameter. Zero means no gesture was opened on any parameter
    // since byIndex was last cleared.
    int numGestures() const
    {
        int n = 0;
        for (const auto& [index, t] : byIndex)
            n += t.begins;
        return n;
    }

    // Keyed by the parameter's index in getParameters(). Tests clear it before each phase, so the
    // counts cover only the edit, undo or redo being checked.
    std::map<int, Traffic> byIndex;
};

// Everything a step covers: all parameter values (normalised, compared
// exactly) and the routing and bypass texts.
struct SoundState
{
    // Normalised values in the order of getParameters(), compared with == so an undo must restore
    // the exact float, not a close one.
    std::vector<float> values;
    // Routing and bypass live as properties of the state tree, not as parameters, so they are
    // captured as vars beside the values.
    juce::var channel, bypass;
};

class EditHistoryFixture : public EditorFixture
{
public:
    // The listener is added only after the base SetUp has built the processor. It is removed
    // before the base TearDown runs, in the reverse order of setup.
    void SetUp() override
    {
        EditorFixture::SetUp();
        processor.addListener (&log);
    }

    void TearDown() override
    {
        processor.removeListener (&log);
        EditorFixture::TearDown();
    }

    using EditorFixture::setBand;
    using EditorFixture::setPlain;
    // These accessors, and the using-declarations in this public section, let the free lambdas of
    // editCases reach the editor, the processor and the fixture's helpers through an F&.
    EditHistory& history() { return processor.getEditHistory(); }
    VelaEditor& e() { return *editor; }
    VelaProcessor& proc() { return processor; }

    // Takes a full snapshot: one entry per parameter, plus the two routing texts.
    SoundState capture()
    {
        SoundState s;
        for (auto* p : processor.getParameters())
            s.values.push_back (p->getValue());
        s.channel = processor.parameters.state.getProperty ("bandChannel");
        s.bypass = processor.parameters.state.getProperty ("bandBypass");
        return s;
    }

    // The selection is not part of a step: it is left out of the comparison.
    void expectSameSound (const SoundState& expected, const juce::String& context)
    {
        // The selected band's parameter may move during an action, for example when SELECT is
        // turned, without belonging to the step, so its slot is skipped.
        const auto now = capture();
        const int selectedIndex = indexOf ("selectedBand");
        for (size_t i = 0; i < now.values.size(); ++i)
        {
            if ((int) i != selectedIndex)
            {
                EXPECT_EQ (now.values[i], expected.values[i]) << context << ": " << processor.getParameters()[(int) i]->getName (40);
            }
        }
        EXPECT_EQ (now.channel, expected.channel) << context;
        EXPECT_EQ (now.bypass, expected.bypass) << context;
    }

    // Same rule as expectSameSound, as a bool. The test uses it to reject an action that left the
    // sound untouched, which would make the undo checks vacuous.
    bool soundDiffers (const SoundState& a, const SoundState& b)
    {
        const int selectedIndex = indexOf ("selectedBand");
        for (size_t i = 0; i < a.values.size(); ++i)
            if ((int) i != selectedIndex && a.values[i] != b.values[i])
                return true;
        return a.channel != b.channel || a.bypass != b.bypass;
    }

    // One begin and one end per parameter that changed, every change inside
    // them, and no gesture on a parameter that did not change.
    void expectOneGesturePerChangedParameter (const juce::String& context)
    {
        // An empty log would let the loop below pass with nothing checked, so host silence is a
        // failure of its own.
        EXPECT_FALSE (log.byIndex.empty()) << context;
        // Example: a knob drag sends four mouseDrag events and may change gain several times. It
        // must still log begins 1, ends 1 and changes ≥ 1 for that gain parameter.
        for (const auto& [index, t] : log.byIndex)
        {
            const auto name = processor.getParameters()[index]->getName (40);
            EXPECT_EQ (t.begins, 1) << context << ": " << name;
            EXPECT_EQ (t.ends, 1) << context << ": " << name;
            EXPECT_GE (t.changes, 1) << context << ": " << name;
            EXPECT_EQ (t.changesOutsideGesture, 0) << context << ": " << name;
        }
    }

    // The parameter index, which is also the position in SoundState::values, since capture fills
    // that vector in getParameters() order.
    int indexOf (const juce::String& id) { return processor.parameters.getParameter (id)->getParameterIndex(); }

    // Paints once so the graph has its geometry and drawn curve.
    VelaEditor& openPainted()
    {
        // Paints straight into a 1280 x 720 image, the editor's size in the other tests, so graph
        // coordinates such as freqToX are valid before any drag.
        auto& e = openPrepared();
        juce::Image image (juce::Image::ARGB, 1280, 720, true);
        juce::Graphics g (image);
        e.paint (g);
        return e;
    }

    // Up by `up` pixels and right by `right` (the strip's knobs turn sideways).
    void dragKnob (juce::Slider& knob, float up, float right = 0.0f)
    {
        // The pointer moves a quarter of the way at each of four drag events, with y negated
        // because screen y grows downward. For up = 40 the pointer sits at centre.y − 10, −20,
        // −30, −40. The mouse-up repeats the last point with no modifiers.
        const auto centre = knob.getLocalBounds().getCentre().toFloat();
        auto at = [&] (int step) { return centre.translated (right * (float) step / 4.0f, -up * (float) step / 4.0f); };
        knob.mouseDown (mouseEventOn (knob, centre, centre));
        for (int step = 1; step <= 4; ++step)
            knob.mouseDrag (mouseEventOn (knob, at (step), centre));
        knob.mouseUp (mouseEventOn (knob, at (4), centre, {}));
    }

    // JUCE's slider drops a wheel event carrying the time of the one before,
    // so each step gets a time of its own.
    void wheel (juce::Slider& knob, float deltaY)
    {
        // wheelMs starts at the wall clock and grows by 50 ms per call. Successive wheel events
        // therefore carry distinct, increasing times, 50 ms apart.
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        const juce::Time when (wheelMs += 50);
        const auto centre = knob.getLocalBounds().getCentre().toFloat();
        knob.mouseWheelMove ({ juce::Desktop::getInstance().getMainMouseSource(), centre, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                               &knob, &knob, when, centre, when, 1, false },
                             details);
    }

    // Waits past the slider's wheel-burst window plus a margin, so the burst is closed and
    // recorded as one step.
    void restAfterWheel() { pump (OperatedSlider::kWheelBurstMs + 200); }

    void graphDrag (int band, float dy)
    {
        // Starts on the band's frequency at the 0 dB line and moves up by dy in four equal steps,
        // releasing at the final point.
        const juce::Point<float> start { editor->graphView->freqToX (bandFrequency (band)), editor->graphView->gainToY (0.0f) };
        editor->graphView->mouseDown (graphMouseEvent (*editor->graphView, start, start));
        for (int step = 1; step <= 4; ++step)
            editor->graphView->mouseDrag (graphMouseEvent (*editor->graphView, start.translated (0.0f, -dy * (float) step / 4.0f), start));
        editor->graphView->mouseUp (graphMouseEvent (*editor->graphView, start.translated (0.0f, -dy), start, {}));
    }

    void showBandView (bool strip)
    {
        editor->setBandListVisible (true);
        editor->setBandViewStyle (strip);
        // The cast gives both arms of the conditional one type. Fixed bounds and refreshNow make
        // the rows or columns exist before row(0) or column(0) is taken.
        RefreshingBandView& view = strip ? (RefreshingBandView&) *editor->bandStrip : *editor->bandList;
        view.setBounds (0, 0, 504, 185);
        view.refreshNow();
    }

    BandListView::Row& firstListRow()
    {
        showBandView (false);
        return editor->bandList->row (0);
    }

    BandStripView::Column& firstStripColumn()
    {
        showBandView (true);
        return editor->bandStrip->column (0);
    }

    HostLog log;
    juce::int64 wheelMs = juce::Time::currentTimeMillis();
};

using F = EditHistoryFixture;

// `prepare` runs before the history is cleared and the log is reset, so only `act` is measured.
struct EditCase
{
    const char* name;
    std::function<void (F&)> prepare;
    std::function<void (F&)> act;
    const char* undoDescription; // null where it depends on the library's order
};

// Prepare step for cases that need no setup.
void nothing (F&) {}

// The knob cases with no prepare expect "band 60 (E5)" in their descriptions. They therefore rely
// on the freshly opened editor having band 60 selected.
const EditCase editCases[] = {
    { "KnobDrag", nothing, [] (F& f) { f.dragKnob (f.e().controls->gainKnob().slider, 40.0f); }, "gain of band 60 (E5)" },
    { "WheelBurst", nothing,
      [] (F& f)
      {
          // Three wheel steps inside one burst: together they must give exactly one gesture per
          // parameter and one undo step.
          for (int i = 0; i < 3; ++i)
              f.wheel (f.e().controls->qKnob().slider, 0.1f);
          f.restAfterWheel();
      },
      "Q of band 60 (E5)" },
    { "MixKnobDrag", nothing, [] (F& f) { f.dragKnob (f.e().controls->mixKnob.slider, -60.0f); }, "mix" },
    { "SelectKnobCarryingABand", [] (F& f) { f.setBand (60, 5.0f); },
      [] (F& f)
      {
          // A turn by the user's wheel: the knob knows it is operated.
          f.wheel (f.e().controls->selectKnob().slider, 0.1f);
          // Without this rest the burst would still be open when the test captures `after` and
          // counts steps.
          f.restAfterWheel();
      },
      "move of band 60 (E5)" },
    { "GraphDrag", nothing, [] (F& f) { f.graphDrag (40, 50.0f); }, "gain of band 40 (G#3)" },
    { "ListDrag", [] (F& f) { f.setBand (40, 3.0f, Notch, 2.0f); },
      [] (F& f)
      {
          // Grabs the centre of column 3 of the first row and drags it 40 px upward in two moves.
          auto& row = f.firstListRow();
          const auto down = BandListView::columnsFor (row.getLocalBounds())[3].getCentre().toFloat();
          row.mouseDown (mouseEventOn (row, down, down));
          row.mouseDrag (mouseEventOn (row, down.translated (0.0f, -20.0f), down));
          row.mouseDrag (mouseEventOn (row, down.translated (0.0f, -40.0f), down));
          row.mouseUp (mouseEventOn (row, down.translated (0.0f, -40.0f), down, {}));
      },
      "gain of band 40 (G#3)" },
    { "StripKnobDrag", [] (F& f) { f.setBand (40, 3.0f); }, [] (F& f) { f.dragKnob (f.firstStripColumn().qKnob, 0.0f, 30.0f); },
      "Q of band 40 (G#3)" },
    { "TypeMenu", [] (F& f) { f.setBand (40, 3.0f); }, [] (F& f) { f.e().bandList->typeMenuResultHandler (40) (Notch + 1); },
      "type of band 40 (G#3)" },
    { "RadialMenu", nothing,
      [] (F& f)
      {
          // Opening the menu first creates filterMenu, whose onSelect is then called directly as
          // if the user picked HighCut.
          f.e().showFilterTypeMenu (60);
          f.e().filterMenu->onSelect (HighCut);
      },
      "type of band 60 (E5)" },
    { "DoubleClick", [] (F& f) { f.setBand (67, 5.0f, HighShelf, 2.0f); },
      [] (F& f)
      {
          auto& e = f.e();
          // The point sits on band 67's marker, at its frequency and its 5 dB gain, and carries a
          // click count of 2.
          const juce::Point<float> p { e.graphView->freqToX (bandFrequency (67)), e.graphView->gainToY (5.0f) };
          e.graphView->mouseDoubleClick (graphMouseEvent (*e.graphView, p, p, juce::ModifierKeys::leftButtonModifier, 2));
      },
      "reset of band 67 (B5)" },
    { "Reset",
      [] (F& f)
      {
          // Two shaped bands, one with a non-default type and slope, so a reset changes several
          // parameters across bands in one step.
          f.setBand (10, 4.0f);
          f.setBand (90, -3.0f, LowShelf, 1.0f, 0.5f);
      },
      [] (F& f) { f.e().resetButton.onClick(); }, "reset of all bands" },
    { "PresetStep", nothing, [] (F& f) { f.e().presetBar->step (-1); }, nullptr },
    { "AbSwitch",
      [] (F& f)
      {
          // Slot B holds a sound of its own, routing included; A is live again.
          f.e().switchAbSlot (1);
          // Edits made while slot B is current become B's sound, routing included. After switching
          // back, band 80 changes only A, so switching to B changes bands 30 and 80 and the
          // routing texts at once.
          f.setBand (30, 6.0f);
          f.proc().setBandRouting (30, 1, true);
          f.e().switchAbSlot (0);
          f.setBand (80, -4.0f);
      },
      [] (F& f) { f.e().abSwitch->onSwitch (1); }, "switch to slot B" },
    { "BandMoveWithRouting",
      [] (F& f)
      {
          // Routing on the moved band checks that the routing texts travel with the move and come
          // back exactly on undo.
          f.setBand (40, 3.0f, Bell, 2.0f, 0.3f);
          f.proc().setBandRouting (40, 2, true);
      },
      [] (F& f) { f.e().bandList->moveBand (40, 50); }, "move of band 40 (G#3)" },
    { "ActiveSwitch", nothing, [] (F& f) { f.e().activeSwitch.setToggleState (false, juce::sendNotificationSync); },
      "active switch" },
};

// Runs the same test once for each EditCase.
class EditActions : public EditHistoryFixture,
                    public ::testing::WithParamInterface<EditCase>
{
};
} // namespace

//==============================================================================
TEST_P (EditActions, AreOneGesturePerChangedParameterAndOneUndoableStep)
{
    const auto& c = GetParam();
    openPainted();
    c.prepare (*this);
    history().clear();

    const auto before = capture();
    log.byIndex.clear();
    c.act (*this);
    const auto after = capture();

    ASSERT_TRUE (soundDiffers (before, after)) << "the action changed nothing";
    expectOneGesturePerChangedParameter ("the edit");
    // The whole action, however many events it took, must be a single step.
    ASSERT_EQ (history().getNumUndoSteps(), 1u);
    if (c.undoDescription != nullptr)
    {
        EXPECT_EQ (history().getUndoDescription(), c.undoDescription);
    }

    log.byIndex.clear();
    // Undo must announce its own changes to the host as gestures, one per parameter it restores.
    ASSERT_TRUE (editor->undoEdit());
    expectSameSound (before, "undone");
    expectOneGesturePerChangedParameter ("the undo");
    // After undoing AbSwitch, slot A must be current again; the other cases never leave slot 0.
    EXPECT_EQ (processor.currentAbSlot, 0);

    log.byIndex.clear();
    ASSERT_TRUE (editor->redoEdit());
    expectSameSound (after, "redone");
    expectOneGesturePerChangedParameter ("the redo");
    // Redo moves the step back onto the undo side, leaving the count at one and nothing left to
    // redo.
    EXPECT_EQ (history().getNumUndoSteps(), 1u);
    EXPECT_FALSE (history().canRedo());
}

// Names each instance after its case, so a failure reads as EditHistory/EditActions.KnobDrag and
// the like.
INSTANTIATE_TEST_SUITE_P (EditHistory, EditActions, ::testing::ValuesIn (editCases),
                          [] (const ::testing::TestParamInfo<EditCase>& caseInfo) { return std::string (caseInfo.param.name); });

//==============================================================================
TEST_F (EditHistoryFixture, HostChangesAndRestoredStatesAreNeverRecordedAndClearTheHistory)
{
    // Edits made through setPlain stand in for host automation.
    auto& e = openPainted();

    // Automation through the parameter: written, never recorded, no gesture.
    setPlain (VelaProcessor::getBandParamID (20), 5.0f);
    setPlain ("mix", 0.5f);
    EXPECT_FALSE (history().canUndo());
    EXPECT_EQ (log.numGestures(), 0);

    // Two separate drags make two steps. Undoing one leaves one step on each side, which the
    // restore below must wipe.
    dragKnob (e.controls->gainKnob().slider, 30.0f);
    dragKnob (e.controls->gainKnob().slider, 30.0f);
    ASSERT_TRUE (e.undoEdit());
    ASSERT_TRUE (history().canUndo() && history().canRedo());

    // A restored state starts a history of its own and opens no gesture.
    juce::MemoryBlock saved;
    // Restoring the state just saved changes no value but still clears both sides of the history.
    processor.getStateInformation (saved);
    log.byIndex.clear();
    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_FALSE (history().canUndo());
    EXPECT_FALSE (history().canRedo());
    EXPECT_EQ (log.numGestures(), 0);
    EXPECT_FALSE (e.undoEdit());

    // A state restored in the middle of a drag: the drag's gestures still
    // end, and the drag leaves no step behind.
    const juce::Point<float> start { e.graphView->freqToX (bandFrequency (40)), e.graphView->gainToY (0.0f) };
    // The drag opens gestures, the restore lands in the middle, and the mouse-up afterwards must
    // still close every gesture it began.
    e.graphView->mouseDown (graphMouseEvent (*e.graphView, start, start));
    e.graphView->mouseDrag (graphMouseEvent (*e.graphView, start.translated (0.0f, -30.0f), start));
    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    e.graphView->mouseUp (graphMouseEvent (*e.graphView, start.translated (0.0f, -30.0f), start, {}));
    for (const auto& [index, t] : log.byIndex)
        EXPECT_EQ (t.begins, t.ends) << index;
    EXPECT_FALSE (history().canUndo());

    // A malformed block is no restore: the history stays.
    dragKnob (e.controls->gainKnob().slider, 60.0f);
    // Eight bytes of a saved state must not be treated as a restore, so the fresh drag's step
    // survives.
    processor.setStateInformation (saved.getData(), 8);
    EXPECT_TRUE (history().canUndo());
}

TEST_F (EditHistoryFixture, KeysMenuEntriesAndAReopenedEditorShareTheProcessorsHistory)
{
    auto& first = openPainted();
    auto entries = [this]
    {
        // Maps each header-menu item ID to its text and enabled flag. IDs 6 and 7 are read as Undo
        // and Redo.
        std::map<int, std::pair<juce::String, bool>> items;
        const auto menu = editor->createHeaderMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            items[it.getItem().itemID] = { it.getItem().text, it.getItem().isEnabled };
        return items;
    };
    EXPECT_EQ (entries()[6], std::make_pair (juce::String ("Undo"), false));
    EXPECT_EQ (entries()[7], std::make_pair (juce::String ("Redo"), false));

    dragKnob (first.controls->gainKnob().slider, 40.0f);
    const float boosted = plain (VelaProcessor::getBandParamID (60));
    ASSERT_GT (boosted, 1.0f);
    EXPECT_EQ (entries()[6], std::make_pair (juce::String ("Undo gain of band 60 (E5)"), true));

    // The history outlives the window.
    editor.reset();
    auto& e = openPainted();
    const auto ctrl = juce::ModifierKeys::ctrlModifier, shift = juce::ModifierKeys::shiftModifier;
    // The presses alternate undo and redo: Ctrl+Z, Ctrl+Shift+Z, Ctrl with a capital Z, and
    // Ctrl+Y. The gain flips between 0 dB and the boosted value each time.
    const struct { juce::KeyPress key; float expectedGain; } presses[] = {
        { juce::KeyPress ('z', ctrl, 0), 0.0f },
        { juce::KeyPress ('z', ctrl | shift, 0), boosted },
        { juce::KeyPress ('Z', ctrl, 0), 0.0f },
        { juce::KeyPress ('y', ctrl, 0), boosted },
    };
    for (const auto& p : presses)
    {
        EXPECT_TRUE (e.keyPressed (p.key)) << p.key.getTextDescription();
        EXPECT_EQ (plain (VelaProcessor::getBandParamID (60)), p.expectedGain) << p.key.getTextDescription();
    }
    EXPECT_EQ (entries()[7], std::make_pair (juce::String ("Redo"), false));

    // Without Ctrl the letters are no undo.
    EXPECT_FALSE (e.keyPressed (juce::KeyPress ('z', {}, 'z')));
    EXPECT_EQ (plain (VelaProcessor::getBandParamID (60)), boosted);

    // The menu entries do what they say.
    e.handleHeaderMenuResult (6);
    EXPECT_EQ (plain (VelaProcessor::getBandParamID (60)), 0.0f);
    EXPECT_EQ (entries()[7], std::make_pair (juce::String ("Redo gain of band 60 (E5)"), true));
    e.handleHeaderMenuResult (7);
    EXPECT_EQ (plain (VelaProcessor::getBandParamID (60)), boosted);
}

TEST_F (EditHistoryFixture, WheelBurstsSeparatedByARestAreStepsOfTheirOwn)
{
    auto& e = openPainted();
    auto& knob = e.controls->gainKnob().slider;
    // Two wheel steps and a rest form the first burst. The third step starts a second burst, which
    // the reset closes at once.
    wheel (knob, 0.1f);
    wheel (knob, 0.1f);
    restAfterWheel();
    const float afterFirst = plain (VelaProcessor::getBandParamID (60));
    wheel (knob, 0.1f);
    // Another edit ends a burst at once: its step is not merged into it.
    e.resetButton.onClick();

    // Three steps: burst one, burst two and the reset. Each of them opened and closed one gesture
    // on band 60's gain.
    EXPECT_EQ (history().getNumUndoSteps(), 3u);
    const int gain60 = indexOf (VelaProcessor::getBandParamID (60));
    EXPECT_EQ (log.byIndex[gain60].begins, 3); // two bursts and the reset
    EXPECT_EQ (log.byIndex[gain60].ends, 3);

    // Undoing the reset and then the second burst leaves the gain as the first burst left it.
    e.undoEdit();
    e.undoEdit();
    EXPECT_EQ (plain (VelaProcessor::getBandParamID (60)), afterFirst);
}

TEST_F (EditHistoryFixture, HoldsAtLeastTwoHundredStepsStoringOnlyWhatChanged)
{
    auto& e = openPainted();
    history().clear();
    // Alternating up and down drags, so each drag changes the gain and makes a step of its own.
    const int edits = 260;
    for (int i = 0; i < edits; ++i)
        dragKnob (e.controls->gainKnob().slider, i % 2 == 0 ? 20.0f : -10.0f);

    EXPECT_EQ (history().getNumUndoSteps(), (size_t) edits);
    // Each step stores just the one changed value, not a snapshot of every parameter.
    EXPECT_EQ (history().getNumStoredChanges(), (size_t) edits); // one value per knob turn, not 491

    int undone = 0;
    while (e.undoEdit())
        ++undone;
    EXPECT_EQ (undone, edits);
    EXPECT_EQ (plain (VelaProcessor::getBandParamID (60)), 0.0f);

    // A new edit after undoing drops what could have been redone.
    dragKnob (e.controls->gainKnob().slider, 20.0f);
    EXPECT_FALSE (history().canRedo());

    // The oldest steps give way beyond the limit.
    for (size_t i = 0; i < EditHistory::kMaxSteps + 5; ++i)
        dragKnob (e.controls->gainKnob().slider, i % 2 == 0 ? 20.0f : -10.0f);
    EXPECT_EQ (history().getNumUndoSteps(), EditHistory::kMaxSteps);
}

TEST_F (EditHistoryFixture, UndoWaitsForAnEditInProgress)
{
    auto& e = openPainted();
    dragKnob (e.controls->gainKnob().slider, 30.0f);
    const float boosted = plain (VelaProcessor::getBandParamID (60));

    const juce::Point<float> start { e.graphView->freqToX (bandFrequency (40)), e.graphView->gainToY (0.0f) };
    e.graphView->mouseDown (graphMouseEvent (*e.graphView, start, start));
    e.graphView->mouseDrag (graphMouseEvent (*e.graphView, start.translated (0.0f, -30.0f), start));
    // While a graph drag is still open, both history().undo() and Ctrl+Z refuse. Band 60 keeps its
    // boost and band 40 keeps its drag.
    EXPECT_FALSE (history().undo());
    e.keyPressed (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_EQ (plain (VelaProcessor::getBandParamID (60)), boosted);
    EXPECT_GT (plain (VelaProcessor::getBandParamID (40)), 0.0f);
    e.graphView->mouseUp (graphMouseEvent (*e.graphView, start.translated (0.0f, -30.0f), start, {}));
    // After the mouse-up the drag becomes the second step, beside the earlier knob drag.
    EXPECT_EQ (history().getNumUndoSteps(), 2u);
}
