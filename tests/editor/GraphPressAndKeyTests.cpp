// Presses and keys around the graph with synthetic events at 1280 x 720:
// what a press picks or leaves alone, the header zone, hover, Tab and S, and
// what reaches the graph while a card, the overlay or the tour covers it.
#include "GraphGestureFixture.h"
#include "editor/panels/TutorialOverlay.h"
#include "editor/panels/VelaBandPanel.h"

#include <functional>
#include <string>

namespace
{
TEST_F (GraphGestures, RightClickSelectsTheBandItself)
{
    auto& e = openPainted();
    press ({ bandX (67) + 2.0f, 200.0f }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (selected(), 67);
    EXPECT_EQ (e.graphView->dragBand, -1);
    EXPECT_FALSE (processor.getEditHistory().isEditing());
}

TEST_F (GraphGestures, PressesThatDoNotReachTheGraph)
{
    auto& e = openPainted();
    // The ISO button toggles audition.
    e.mouseDown (mouse ({ 5.0f, 5.0f }, juce::ModifierKeys::leftButtonModifier, &e.isoButton));
    EXPECT_TRUE (e.graphView->isolateActive);
    EXPECT_TRUE (processor.isolateRequested.load());
    EXPECT_TRUE (e.isoButton.getToggleState());

    // The open save overlay swallows presses on the graph: the window hands
    // them to the front-most component, the shield in front of the graph.
    e.setVisible (true); // hit-testing skips hidden components
    e.overlays->showSavePresetDialog();
    const juce::Point<float> onBand { bandX (30), zeroY() };
    ASSERT_FALSE (e.overlays->saveOverlayBounds.contains (onBand));
    auto* front = e.getComponentAt (onBand);
    ASSERT_NE (front, nullptr);
    EXPECT_NE (front, e.graphView.get());
    const auto local = front->getLocalPoint (&e, onBand);
    front->mouseDown (mouseEventOn (*front, local, local));
    EXPECT_EQ (e.graphView->dragBand, -1);
    EXPECT_FALSE (e.overlays->saveOverlayVisible);

    // Too far from every band.
    e.graphView->graphBounds = { 0.0f, 0.0f, 5000.0f, 400.0f };
    press ({ bandX (120) + 20.0f, 200.0f });
    EXPECT_EQ (e.graphView->dragBand, -1);
}

TEST_F (GraphGestures, HeaderZoneEdges)
{
    auto& e = open();
    const struct { float x, y; bool zone, title; } cases[] = {
        { 47.9f, 10.0f, false, false }, { 48.0f, 10.0f, true, true }, { 107.9f, 10.0f, true, true },
        { 108.0f, 10.0f, true, false }, { 1231.9f, 52.9f, true, false }, { 1232.0f, 10.0f, false, false },
        { 600.0f, 53.0f, false, false }, { 60.0f, 0.0f, true, true },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (e.isInHeaderZone ({ c.x, c.y }, false), c.zone) << c.x << "," << c.y;
        EXPECT_EQ (e.isInHeaderZone ({ c.x, c.y }, true), c.title) << c.x << "," << c.y;
    }
}

TEST_F (GraphGestures, TabTogglesTheListAndSHeldTogglesAuditionOnce)
{
    auto& e = open();
    const juce::KeyPress tab (juce::KeyPress::tabKey);
    EXPECT_TRUE (e.keyPressed (tab));
    EXPECT_TRUE (e.bandListVisible);
    EXPECT_TRUE (e.listButton.getToggleState());
    EXPECT_FALSE (e.keyPressed (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (e.bandListVisible);
    EXPECT_TRUE (e.keyPressed (tab));
    EXPECT_FALSE (e.bandListVisible);

    // In overlay mode Tab opens the list the way LIST does: overlay mode ends.
    e.setOverlayMode (true);
    EXPECT_TRUE (e.keyPressed (tab));
    EXPECT_TRUE (e.bandListVisible);
    EXPECT_FALSE (e.overlayMode);
    EXPECT_FALSE (e.bandPanel->isVisible());

    EXPECT_TRUE (e.keyPressed (juce::KeyPress ('s', {}, 's')));
    EXPECT_FALSE (e.keyPressed (juce::KeyPress ('s', juce::ModifierKeys::ctrlModifier, 's')));

    const juce::ModifierKeys none;
    const struct { bool down; juce::ModifierKeys mods; bool consumed, isolate; } steps[] = {
        { true, none, true, true },    // pressed: on
        { true, none, false, true },   // still held: nothing
        { true, none, false, true },
        { false, none, false, true },  // released
        { true, none, true, false },   // pressed again: off
        { false, none, false, false },
        { true, juce::ModifierKeys::ctrlModifier, false, false },
        { false, none, false, false },
        { true, juce::ModifierKeys::altModifier, false, false },
    };
    for (const auto& s : steps)
    {
        EXPECT_EQ (e.handleIsolateKeyState (s.down, s.mods), s.consumed);
        EXPECT_EQ (e.graphView->isolateActive, s.isolate);
        EXPECT_EQ (processor.isolateRequested.load(), s.isolate);
    }
}

// While a card, the save overlay or the tour shows, the window's keys reach
// nothing behind it: no band list, no audition, no undo. Each key goes to the
// component that has the focus and up its parents, as the window sends it.
// The first row proves the same keys act when nothing covers the window.
TEST_F (GraphGestures, KeysBehindACardTheSaveOverlayOrTheTourDoNothing)
{
    struct Case
    {
        const char* cover;
        std::function<juce::Component& (VelaEditor&)> show; // returns the component with the focus
        std::function<bool (VelaEditor&)> shows;
    };
    const Case cases[] = {
        { "nothing", [] (VelaEditor& e) -> juce::Component& { return e; }, [] (VelaEditor&) { return false; } },
        { "about card", [] (VelaEditor& e) -> juce::Component& { e.overlays->showAboutCard(); return e; },
          [] (VelaEditor& e) { return e.overlays->aboutVisible; } },
        { "quick-start card", [] (VelaEditor& e) -> juce::Component& { e.overlays->showQuickStartCard(); return e; },
          [] (VelaEditor& e) { return e.overlays->quickStartVisible; } },
        { "save overlay", [] (VelaEditor& e) -> juce::Component& { e.overlays->showSavePresetDialog(); return *e.overlays->nameField(); },
          [] (VelaEditor& e) { return e.overlays->saveOverlayVisible; } },
        { "tour", [] (VelaEditor& e) -> juce::Component& { e.tutorialControl.start(); return *e.tutorial; },
          [] (VelaEditor& e) { return e.tutorial->isVisible(); } },
    };
    auto type = [] (juce::Component& focused, const juce::KeyPress& key)
    {
        for (auto* c = &focused; c != nullptr; c = c->getParentComponent())
            if (c->keyPressed (key))
                return;
    };

    for (const auto& c : cases)
    {
        auto& e = open();
        {
            const ScopedEdit edit (e.editHistory(), "boost");
            e.setPlainNotifyingHost (VelaProcessor::getBandParamID (40), 5.0f);
        }
        auto& focused = c.show (e);
        const auto fieldText = [&e] { auto* field = e.overlays->nameField(); return field != nullptr ? field->getText() : juce::String(); };
        const auto typedName = fieldText();

        type (focused, juce::KeyPress (juce::KeyPress::tabKey));
        type (focused, juce::KeyPress ('s', {}, 's'));
        e.handleIsolateKeyState (true, {});
        e.handleIsolateKeyState (false, {});
        type (focused, juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));

        const bool reached = std::string (c.cover) == "nothing";
        EXPECT_EQ (e.bandListVisible, reached) << c.cover << ": Tab";
        EXPECT_EQ (e.graphView->isolateActive, reached) << c.cover << ": S";
        EXPECT_EQ (gainOf (40), reached ? 0.0f : 5.0f) << c.cover << ": Ctrl+Z";
        EXPECT_EQ (c.shows (e), ! reached) << c.cover << ": still shown";
        EXPECT_EQ (fieldText(), typedName) << c.cover;
    }
}

TEST_F (GraphGestures, HoverFollowsThePointerAndLeavesWithIt)
{
    auto& e = openPainted();
    auto& graph = *e.graphView;
    graph.mouseMove (onGraph ({ bandX (33) + 1.0f, 200.0f }, {}));
    EXPECT_EQ (graph.hoveredBand, 33);
    // Up in the header the pointer is over the window, off the graph.
    e.mouseMove (mouse ({ bandX (33), 20.0f }, {}));
    EXPECT_EQ (graph.hoveredBand, -1);
    graph.mouseMove (onGraph ({ bandX (34), 200.0f }, {}));
    EXPECT_EQ (graph.hoveredBand, 34);
    graph.mouseExit (onGraph ({ 0.0f, 0.0f }, {}));
    EXPECT_EQ (graph.hoveredBand, -1);

    // Over the floating knob panel the pointer is the panel's, not the graph's.
    e.setVisible (true); // hit-testing skips hidden components
    e.setOverlayMode (true);
    repaintGraph();
    const auto panel = e.bandPanel->getBounds().toFloat();
    ASSERT_GE (graph.bandAtPoint (panel.getCentre()), 0) << "a band lies under the panel";
    EXPECT_NE (e.getComponentAt (panel.getCentre()), &graph);
}

// The window hands a press to the front-most component under it: the knob
// panel and the overlay layer lie over the whole window, so they must let
// presses through everywhere but on what they show.
TEST_F (GraphGestures, PressesReachTheComponentUnderThePointer)
{
    auto& e = openPainted();
    e.setVisible (true); // hit-testing skips hidden components
    const auto knob = e.controls->gainKnob().slider.getBounds().getCentre().toFloat();
    const struct { const char* where; juce::Point<float> p; juce::Component* expected; } cases[] = {
        { "a band on the graph", { bandX (40), zeroY() }, e.graphView.get() },
        { "the graph between bands", { 0.5f * (bandX (40) + bandX (41)), zeroY() + 40.0f }, e.graphView.get() },
        { "the header's title", { 70.0f, 20.0f }, &e },
        { "the GAIN knob", knob, &e.controls->gainKnob().slider },
        { "the ISO button", e.isoButton.getBounds().getCentre().toFloat(), &e.isoButton },
    };
    for (const auto& c : cases)
        EXPECT_EQ (e.getComponentAt (c.p), c.expected) << c.where;

    // Delivered that way, a press on a band starts its drag.
    auto* target = e.getComponentAt (juce::Point<float> { bandX (40), zeroY() });
    ASSERT_NE (target, nullptr);
    const auto local = target->getLocalPoint (&e, juce::Point<float> { bandX (40), zeroY() });
    target->mouseDown (mouseEventOn (*target, local, local));
    EXPECT_EQ (e.graphView->dragBand, 40);
    target->mouseUp (mouseEventOn (*target, local, local, {}));
}

// The floating knob panel lies over the graph in overlay mode. A press in its
// margins or between its knobs, delivered as the window delivers it (to the
// front-most component under the point), must not grab the band underneath.
TEST_F (GraphGestures, APressOnTheFloatingPanelGrabsNoBandUnderIt)
{
    auto& e = openPainted();
    e.setVisible (true); // hit-testing skips hidden components
    e.setOverlayMode (true);
    repaintGraph();

    const auto panel = e.bandPanel->getBounds().toFloat();
    const float betweenKnobs = 0.5f * (float) (e.controls->selectKnob().title.getRight() + e.controls->gainKnob().title.getX());
    const struct { const char* where; juce::Point<float> p; } presses[] = {
        { "left margin", { panel.getX() + 2.0f, panel.getCentreY() } },
        { "below the value labels", { panel.getCentreX() - 60.0f, panel.getBottom() - 3.0f } },
        { "between two knob columns", { betweenKnobs, panel.getCentreY() } },
    };
    const int selectedBefore = selected();
    for (const auto& press : presses)
    {
        ASSERT_TRUE (panel.contains (press.p)) << press.where;
        const int band = e.graphView->bandAtPoint (press.p);
        ASSERT_GE (band, 0) << press.where << ": a band lies under the point";
        ASSERT_NE (band, selectedBefore) << press.where;

        auto* target = e.getComponentAt (press.p);
        ASSERT_NE (target, nullptr) << press.where;
        const auto local = target->getLocalPoint (&e, press.p);
        target->mouseDown (mouseEventOn (*target, local, local));
        EXPECT_LT (e.graphView->dragBand, 0) << press.where;
        target->mouseDrag (mouseEventOn (*target, local.translated (0.0f, -60.0f), local));
        target->mouseUp (mouseEventOn (*target, local.translated (0.0f, -60.0f), local, {}));

        EXPECT_EQ (selected(), selectedBefore) << press.where;
        EXPECT_EQ (gainOf (band), 0.0f) << press.where;
    }
}
} // namespace
