// The A/B slots in the processor and the editor, the A/B switch and the
// view-style switch.
#include "EditorFixture.h"
#include "editor/panels/AbSwitch.h"
#include "editor/panels/ViewStyleSwitch.h"
#include "presets/PresetManager.h"

namespace
{
// Helpers that read and write a band's gain in dB through its parameter, and read that band's gain
// from the display designer, the engine behind the graph.
class AbSlots : public EditorFixture
{
protected:
    float gainOf (int band) { return plain (VelaProcessor::getBandParamID (band)); }
    void setGain (int band, float db) { setPlain (VelaProcessor::getBandParamID (band), db); }
    float displayGainOf (int band) { return processor.getDisplayDesigner().getBandGain (band); }
};

// Trace: band 40 is at 6 dB when the first switch stores slot A. B is empty, so the live state
// stays and B starts at 6 dB. B's edits are stored on the way back, and A's snapshot, taken before
// band 70 was touched, returns band 70 to 0 dB.
TEST_F (AbSlots, FirstSwitchStoresSlotAAndEachSlotKeepsItsEdits)
{
    auto& e = open();
    setGain (40, 6.0f);

    e.abSwitch->onSwitch (1);
    ASSERT_EQ (processor.currentAbSlot, 1);
    EXPECT_TRUE (processor.abSlots[0].isValid());
    EXPECT_FALSE (processor.abSlots[1].isValid());
    EXPECT_FLOAT_EQ (gainOf (40), 6.0f); // an empty slot starts as a copy
    EXPECT_EQ (e.abSwitch->activeSlot, 1);

    setGain (40, -3.0f);
    setGain (70, 2.0f);

    e.abSwitch->onSwitch (0);
    EXPECT_FLOAT_EQ (gainOf (40), 6.0f);
    EXPECT_FLOAT_EQ (gainOf (70), 0.0f);
    // The graph's engine follows at once, not at the next editor tick.
    EXPECT_FLOAT_EQ (displayGainOf (40), 6.0f);
    EXPECT_FLOAT_EQ (displayGainOf (70), 0.0f);

    e.abSwitch->onSwitch (1);
    EXPECT_FLOAT_EQ (gainOf (40), -3.0f);
    EXPECT_FLOAT_EQ (displayGainOf (70), 2.0f);
}

TEST_F (AbSlots, SlotsAreDeepCopies)
{
    auto& e = open();
    setGain (40, 6.0f);
    e.abSwitch->onSwitch (1);
    e.abSwitch->onSwitch (0); // slot B now holds a copy of the live state

    // After returning to A, a live edit does not reach slot B's stored tree. The child whose "id"
    // is band 40's parameter ID still holds 6 dB.
    setGain (40, 1.0f);
    const auto stored = processor.abSlots[1].getChildWithProperty ("id", VelaProcessor::getBandParamID (40));
    EXPECT_FLOAT_EQ ((float) stored["value"], 6.0f);

    // Making B live again must not tie the live tree to the stored slot.
    e.abSwitch->onSwitch (1);
    // The -7 dB edit made while B is live survives a round trip through A, so switching away
    // stores B's live values anew.
    setGain (40, -7.0f);
    e.abSwitch->onSwitch (0);
    e.abSwitch->onSwitch (1);
    EXPECT_FLOAT_EQ (gainOf (40), -7.0f);
}

TEST_F (AbSlots, RightClickCopiesTheLiveSettingsIntoTheOtherSlot)
{
    auto& e = open();
    setGain (40, 6.0f);
    // onCopy stores the live 6 dB as slot B without switching. B later shows 6 dB, while A keeps
    // the 2 dB set after the copy.
    e.abSwitch->onCopy();
    EXPECT_EQ (processor.currentAbSlot, 0);
    setGain (40, 2.0f);

    e.abSwitch->onSwitch (1);
    EXPECT_FLOAT_EQ (gainOf (40), 6.0f);
    e.abSwitch->onSwitch (0);
    EXPECT_FLOAT_EQ (gainOf (40), 2.0f);
}

TEST_F (AbSlots, RoutingOfTheSlotReachesBothEngines)
{
    // No editor is opened here. The second and third arguments come back as getBandChannel and
    // isBandBypassed. Slot A's routing of band 10 replaces everything B changed, band 20 included,
    // in both engines.
    processor.setBandRouting (10, 1, true);
    ASSERT_TRUE (processor.switchAbSlot (1));
    processor.setBandRouting (10, 0, false);
    processor.setBandRouting (20, 2, false);

    ASSERT_TRUE (processor.switchAbSlot (0));
    const auto expectSlotRouting = [] (const auto& engine)
    {
        EXPECT_EQ (engine.getBandChannel (10), 1);
        EXPECT_TRUE (engine.isBandBypassed (10));
        EXPECT_EQ (engine.getBandChannel (20), 0);
    };
    expectSlotRouting (processor.getAudioEngine());
    expectSlotRouting (processor.getDisplayDesigner());
    // One routed band means band 20's routing from B is gone.
    EXPECT_EQ (processor.getAudioEngine().getNumRoutedBands(), 1);
}

TEST_F (AbSlots, InterfacePropertiesStayAsTheyAreAcrossASwitch)
{
    auto& state = processor.parameters.state;
    state.setProperty ("helpMode", true, nullptr);
    state.setProperty ("guiScale", 1.25, nullptr);
    state.setProperty ("bandViewStyle", false, nullptr);
    state.setProperty ("kitePresetName", "First", nullptr);
    ASSERT_TRUE (processor.switchAbSlot (1));

    // These interface properties keep the values set just before switching back, the removal of
    // bandViewStyle included. Only kitePresetName comes from the slot.
    state.setProperty ("helpMode", false, nullptr);
    state.setProperty ("guiScale", 1.0, nullptr);
    state.setProperty ("velaOverlay", true, nullptr);
    state.removeProperty ("bandViewStyle", nullptr);
    state.setProperty ("kitePresetName", "Second", nullptr);
    ASSERT_TRUE (processor.switchAbSlot (0));

    auto& live = processor.parameters.state;
    EXPECT_FALSE ((bool) live["helpMode"]);
    EXPECT_DOUBLE_EQ ((double) live["guiScale"], 1.0);
    EXPECT_TRUE ((bool) live["velaOverlay"]);
    EXPECT_FALSE (live.hasProperty ("bandViewStyle"));
    // The preset name belongs to the slot.
    EXPECT_EQ (live["kitePresetName"].toString(), "First");
}

TEST_F (AbSlots, OnlySlotsZeroAndOneSwitch)
{
    // -1 and 2 are out of range and 0 is already current, so each call fails and slot A is never
    // stored.
    for (int slot : { -1, 2, 0 })
    {
        EXPECT_FALSE (processor.switchAbSlot (slot));
        EXPECT_EQ (processor.currentAbSlot, 0);
        EXPECT_FALSE (processor.abSlots[0].isValid());
    }
}

TEST_F (AbSlots, PresetNameAndSnapshotFollowTheSlot)
{
    auto& e = open();
    processor.parameters.state.setProperty ("kitePresetName", "Slot A", nullptr);
    e.abSwitch->onSwitch (1);
    processor.parameters.state.setProperty ("kitePresetName", "Slot B", nullptr);
    // Restoring A also hands its preset name to the editor's preset manager.
    e.abSwitch->onSwitch (0);
    EXPECT_EQ (e.presetManager->currentName, "Slot A");
}

TEST_F (AbSlots, AReopenedEditorShowsTheLiveSlot)
{
    open();
    // The first editor is destroyed with B live. The new one marks B active while its thumb still
    // starts at 0.
    editor->abSwitch->onSwitch (1);
    editor.reset();

    auto& e = open();
    EXPECT_EQ (e.abSwitch->activeSlot, 1);
    EXPECT_TRUE (e.abSwitch->isTimerRunning()); // the thumb slides from A to B
    EXPECT_FLOAT_EQ (e.abSwitch->thumbPosition, 0.0f);
}

//==============================================================================
TEST (AbSwitchControl, ThumbEasesByThePartOfTheDistanceEachTickAndSnaps)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    AbSwitch ab;
    ab.setActiveSlot (1);
    ASSERT_TRUE (ab.isTimerRunning());

    // Each tick covers 28 % of what is left; the rest is 0.72^n.
    int ticks = 0;
    // The timer stops once the thumb snaps to 1, so that last tick is not checked against the 28 %
    // step. The 100-tick cap only bounds the loop.
    while (ab.isTimerRunning() && ticks < 100)
    {
        const float before = ab.thumbPosition;
        ab.timerCallback();
        ++ticks;
        if (ab.isTimerRunning())
        {
            EXPECT_NEAR (ab.thumbPosition, before + (1.0f - before) * 0.28f, 1e-6f) << "tick " << ticks;
        }
    }
    EXPECT_EQ (ticks, 15); // 0.72^14 > 0.01 > 0.72^15
    EXPECT_EQ (ab.thumbPosition, 1.0f);

    ab.setActiveSlot (1); // unchanged: no animation
    EXPECT_FALSE (ab.isTimerRunning());
}

TEST (AbSwitchControl, RightButtonCopiesAnyOtherButtonSwitches)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    AbSwitch ab;
    // At 54 x 18, (10, 9) is in the left half and (44, 9) is in the right half.
    ab.setBounds (0, 0, 54, 18);
    std::vector<int> switches;
    int copies = 0;
    ab.onSwitch = [&] (int slot) { switches.push_back (slot); };
    ab.onCopy = [&] { ++copies; };

    const juce::Point<float> leftHalf (10, 9), rightHalf (44, 9);
    // A right press, even on B's half, copies and never switches.
    ab.mouseDown (mouseEventOn (ab, rightHalf, rightHalf, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (copies, 1);
    EXPECT_TRUE (switches.empty());

    // A left click anywhere asks for the other slot, even on the live letter.
    ab.mouseDown (mouseEventOn (ab, leftHalf, leftHalf));
    // The recorder does not change activeSlot, so it is set by hand. With B active, the middle
    // press asks for slot 0.
    ab.activeSlot = 1;
    ab.mouseDown (mouseEventOn (ab, rightHalf, rightHalf, juce::ModifierKeys::middleButtonModifier));
    EXPECT_EQ (switches, (std::vector<int> { 1, 0 }));
    EXPECT_EQ (copies, 1);
}

TEST (ViewStyleSwitchControl, ClickFlipsTheViewAndTheTooltipNamesTheOtherOne)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    ViewStyleSwitch s;
    std::vector<bool> told;
    s.onToggle = [&] (bool strip) { told.push_back (strip); };

    EXPECT_EQ (s.getName(), "viewStyle");
    EXPECT_TRUE (s.showsStrip);
    EXPECT_EQ (s.getTooltip(), "Switch to the band list");

    // The click reaches the switch through the message loop, so the loop runs briefly before
    // showsStrip and the tooltip are read.
    s.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (s.showsStrip);
    EXPECT_EQ (s.getTooltip(), "Switch to the console strip");

    s.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (told, (std::vector<bool> { false, true }));
    EXPECT_EQ (s.getTooltip(), "Switch to the band list");
    EXPECT_FALSE (s.getToggleState()); // showsStrip is the only state
}

TEST_F (AbSlots, StoredViewStyleSetsTheSwitch)
{
    // Set before the editor opens, a stored bandViewStyle of false starts the switch on the band
    // list.
    processor.parameters.state.setProperty ("bandViewStyle", false, nullptr);
    auto& e = open();
    EXPECT_FALSE (e.viewStyleSwitch->showsStrip);
    EXPECT_EQ (e.viewStyleSwitch->getTooltip(), "Switch to the console strip");
}
} // namespace
