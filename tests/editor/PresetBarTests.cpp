// The preset bar in an editor without a window: layout, stepping, the grouped
// menu and the modified dot.
#include "PresetEditorFixture.h"

using namespace testing_helpers;

namespace
{
//==============================================================================
TEST_F (PresetEditor, BarCellsAreCutFromTheLeftThenTheRight)
{
    using R = juce::Rectangle<float>;
    // Prev and next are cut from the left at 23 px each, then save from the right at 27 px, and
    // the name takes what remains. At 244 px the name gets 244 − 23 − 23 − 27 = 171.
    struct Case
    {
        int width;
        R prev, next, name, save;
    };
    // At 60 px only 14 px remain after the arrows, so save gets those 14 and the name gets 0. At
    // 30 px next gets the last 7 px, and both name and save get 0 at x 30.
    const Case cases[] = {
        { 244, { 0, 0, 23, 20 }, { 23, 0, 23, 20 }, { 46, 0, 171, 20 }, { 217, 0, 27, 20 } },
        { 60, { 0, 0, 23, 20 }, { 23, 0, 23, 20 }, { 46, 0, 0, 20 }, { 46, 0, 14, 20 } },
        { 30, { 0, 0, 23, 20 }, { 23, 0, 7, 20 }, { 30, 0, 0, 20 }, { 30, 0, 0, 20 } },
    };

    open();
    for (const auto& c : cases)
    {
        // Resizing is what recomputes the four cells; no other call is made before they are read.
        bar().setSize (c.width, 20);
        EXPECT_EQ (bar().prevRect, c.prev) << c.width;
        EXPECT_EQ (bar().nextRect, c.next) << c.width;
        EXPECT_EQ (bar().nameRect, c.name) << c.width;
        EXPECT_EQ (bar().saveRect, c.save) << c.width;
    }
}

TEST_F (PresetEditor, ArrowsStepThroughFactoryThenUserPresetsAndWrap)
{
    struct Case
    {
        bool withUserPresets;
        const char* from;
        bool forward;
        const char* expected;
    };
    // Stepping wraps between the first and last presets. An empty or unknown current name steps
    // forward to the first preset and backward to the last. User presets follow the factory ones,
    // "Alpha" before "beta" even though "beta" is written first.
    const Case cases[] = {
        { false, "", true, "Init" },
        { false, "", false, "Utility - Pultec Low End" },
        { false, "Init", false, "Utility - Pultec Low End" },
        { false, "Utility - Pultec Low End", true, "Init" },
        { false, "Vocal - Male Lead", true, "Vocal - Female Lead" },
        { false, "Not a preset", true, "Init" },
        { false, "Not a preset", false, "Utility - Pultec Low End" },
        { true, "Utility - Pultec Low End", true, "Alpha" },
        { true, "Alpha", true, "beta" },
        { true, "beta", true, "Init" },
        { true, "Init", false, "beta" },
        { true, "", false, "beta" },
        { true, "Not a preset", false, "beta" },
    };

    for (const bool withUsers : { false, true })
    {
        if (withUsers)
        {
            // The user presets are written before the editor opens; no rescan is called in this
            // test.
            writeUserPreset ("beta");
            writeUserPreset ("Alpha");
        }
        open();

        for (const auto& c : cases)
        {
            if (c.withUserPresets != withUsers)
                continue;
            library().currentName = c.from;
            const auto cell = c.forward ? bar().nextRect : bar().prevRect;
            // A mouse-down at the centre of the arrow cell is what steps; no mouse-up is sent.
            bar().mouseDown (mouseAt (bar(), cell.getCentre()));

            EXPECT_EQ (library().currentName, c.expected) << c.from << (c.forward ? " >" : " <");
            // The chosen name is also written to the "kitePresetName" property of the parameter
            // state.
            EXPECT_EQ (processor.parameters.state.getProperty ("kitePresetName").toString(), c.expected);
        }
    }
}

TEST_F (PresetEditor, SteppingLoadsThePresetsSettings)
{
    open();
    setPlain (processor, "band70", 6.0f);
    library().currentName = "Init";
    // One step forward from Init lands on the second factory preset.
    bar().step (1);

    ASSERT_EQ (library().currentName, "Vocal - Male Lead");
    EXPECT_FLOAT_EQ (plain ("band70"), 0.0f) << "bands outside the preset return to default";
    EXPECT_FLOAT_EQ (plain ("band45"), -2.5f);
    // The display designer's band gain is checked right after the step, with no message pumping in
    // between.
    EXPECT_FLOAT_EQ ((float) processor.getDisplayDesigner().getBandGain (45), -2.5f) << "the graph follows at once";
}

//==============================================================================
juce::String describe (const juce::PopupMenu& menu)
{
    // The menu becomes text: "# " marks a section header, "---" a separator, and each item reads
    // as "id text", with " *" when ticked.
    juce::StringArray lines;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSectionHeader)
            lines.add ("# " + item.text);
        else if (item.isSeparator)
            lines.add ("---");
        else
            lines.add (juce::String (item.itemID) + " " + item.text + (item.isTicked ? " *" : ""));
    }
    return lines.joinIntoString ("\n");
}

TEST_F (PresetEditor, MenuGroupsPresetsByCategoryAndNumbersThemInThatOrder)
{
    open();
    load ("Vocal - Radio Lead");
    const auto factoryOnly = PresetBar::buildMenu (library());

    // IDs run on across the groups in the order the items are added. Only the current preset,
    // Radio Lead, is ticked. Save Preset... takes the next ID after the last preset.
    EXPECT_EQ (describe (factoryOnly.menu), "# Essentials\n1 Init\n"
                                            "# Vocals\n2 Vocal - Male Lead\n3 Vocal - Female Lead\n4 Vocal - Radio Lead *\n"
                                            "# Drums\n5 Kick - Punch & Click\n6 Snare - Crack & Body\n7 Drum Bus - Glue & Energy\n"
                                            "# Bass\n8 Bass - Electric Definition\n9 Bass - 808 & Sub\n"
                                            "# Guitars & Keys\n10 Acoustic - Strum Shine\n11 Piano / Pads - Sit Back\n12 Electric - Amp Focus\n"
                                            "# Master\n13 Master - Gentle Glue\n14 Master - Tilt Bright\n15 Master - Air Lift\n"
                                            "# Utility\n16 Utility - Mud Cut\n17 Utility - Telephone FX\n18 Utility - Harshness Tamer\n"
                                            "19 Utility - Pultec Low End\n"
                                            "---\n20 Save Preset...");

    writeUserPreset ("Mine");
    library().rescan();
    const auto withUser = PresetBar::buildMenu (library());
    // The User group comes after the factory groups and before the separator. Save moves from ID
    // 20 to 21.
    EXPECT_TRUE (describe (withUser.menu).endsWith ("19 Utility - Pultec Low End\n# User\n20 Mine\n---\n21 Save Preset..."))
        << describe (withUser.menu);
}

TEST_F (PresetEditor, MenuResultsLoadByGroupedIdOpenTheOverlayOrDoNothing)
{
    open();
    load ("Init");
    setPlain (processor, "band60", 4.0f);
    const auto shown = PresetBar::buildMenu (library());

    // 0 and −1 match no item, and 21 is one past Save's ID of 20. None of them may load a preset,
    // touch band60, or open the overlay.
    for (const int ignored : { 0, -1, 21, 1000 })
    {
        bar().applyMenuResult (ignored, shown);
        EXPECT_EQ (library().currentName, "Init") << ignored;
        EXPECT_FLOAT_EQ (plain ("band60"), 4.0f) << ignored;
        EXPECT_FALSE (editor->overlays->saveOverlayVisible) << ignored;
    }

    bar().applyMenuResult (4, shown);
    EXPECT_EQ (library().currentName, "Vocal - Radio Lead") << "ID 4 is the fourth item added, not the fourth preset";

    // saveItemId is read from the built menu rather than hard-coded, because its value depends on
    // how many user presets exist.
    bar().applyMenuResult (shown.saveItemId(), shown);
    EXPECT_TRUE (editor->overlays->saveOverlayVisible);
}

TEST_F (PresetEditor, MenuResultLoadsThePresetItWasBuiltWithAfterARescan)
{
    writeUserPreset ("Mine");
    open();
    const auto shown = PresetBar::buildMenu (library());
    // Index 19 holds the item with ID 20, the only user preset at build time.
    ASSERT_EQ (shown.items[19].name, "Mine");

    writeUserPreset ("Aardvark"); // sorts before "Mine" once rescanned
    library().rescan();
    // After the rescan the library lists "Aardvark" at that position. Loading "Mine" shows that
    // the result is resolved through the items the menu was built with.
    bar().applyMenuResult (20, shown);
    EXPECT_EQ (library().currentName, "Mine");
}

//==============================================================================
// The editor forces Master Tube and factory presets carry no globals: neither
// may count as a change.
TEST_F (PresetEditor, ModifiedDotFollowsOnlyWhatThePresetSet)
{
    struct Case
    {
        const char* what;
        std::function<void (VelaProcessor&)> change;
        bool modified;
    };
    // "Vocal - Male Lead" sets band45 to −2.5 dB, so −2.4 is a real change and returning to −2.5
    // clears it. A normalised Q nudge of 0.0003 stays under the comparison threshold, while a step
    // to 2.2 does not.
    const Case cases[] = {
        { "nothing changed", [] (VelaProcessor&) {}, false },
        { "gain up 0.1 dB", [] (VelaProcessor& p) { setPlain (p, "band45", -2.4f); }, true },
        { "gain up 0.1 dB and back",
          [] (VelaProcessor& p)
          {
              setPlain (p, "band45", -2.4f);
              setPlain (p, "band45", -2.5f);
          },
          false },
        { "Q moved less than the threshold",
          [] (VelaProcessor& p)
          {
              auto* q = p.parameters.getParameter ("bandQ45");
              q->setValueNotifyingHost (q->getValue() + 0.0003f);
          },
          false },
        { "Q moved a step", [] (VelaProcessor& p) { setPlain (p, "bandQ45", 2.2f); }, true },
        { "type of an untouched band", [] (VelaProcessor& p) { setPlain (p, "bandType3", 2.0f); }, true },
        { "mix, which the preset does not carry", [] (VelaProcessor& p) { setPlain (p, "mix", 0.4f); }, false },
        { "a band bypassed", [] (VelaProcessor& p) { p.setBandRouting (45, 0, true); }, true },
        { "a band sent to the side only", [] (VelaProcessor& p) { p.setBandRouting (45, 2, false); }, true },
        { "a band bypassed and brought back",
          [] (VelaProcessor& p)
          {
              p.setBandRouting (45, 0, true);
              p.setBandRouting (45, 0, false);
          },
          false },
    };

    open();
    for (const auto& c : cases)
    {
        // Reloading before each case keeps the cases independent. The assertion checks that a
        // fresh load starts clean.
        load ("Vocal - Male Lead");
        ASSERT_FALSE (library().isModified()) << "right after loading";
        c.change (processor);
        EXPECT_EQ (library().isModified(), c.modified) << c.what;
    }
}

TEST_F (PresetEditor, ModifiedDotComparesTheGlobalsAUserPresetCarries)
{
    open();
    // A user preset saved here carries the global settings, so changing mix afterwards counts as a
    // change, unlike with a factory preset.
    ASSERT_TRUE (library().saveUserPreset ("With globals"));
    EXPECT_FALSE (library().isModified());
    setPlain (processor, "mix", 0.4f);
    EXPECT_TRUE (library().isModified());

    library().currentName = {};
    // With no current name there is nothing to compare against, so isModified reports false.
    EXPECT_FALSE (library().isModified()) << "no current preset, no dot";
}

// The dot is the only thing a change adds to the bar's picture, and it sits
// in the name cell just right of the centred name.
TEST_F (PresetEditor, ModifiedDotAppearsRightOfTheName)
{
    open();
    load ("Init");
    const auto clean = bar().createComponentSnapshot (bar().getLocalBounds());
    setPlain (processor, "band50", 1.0f);
    const auto changed = bar().createComponentSnapshot (bar().getLocalBounds());

    // This grows the bounding box of every pixel that differs between the two snapshots.
    juce::Rectangle<int> differing;
    for (int y = 0; y < clean.getHeight(); ++y)
        for (int x = 0; x < clean.getWidth(); ++x)
            if (clean.getPixelAt (x, y) != changed.getPixelAt (x, y))
                differing = differing.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : differing.getUnion ({ x, y, 1, 1 });

    ASSERT_FALSE (differing.isEmpty()) << "no dot drawn";
    // Only the dot may differ, so the changed area is at most 5 × 5 px.
    EXPECT_LE (differing.getWidth(), 5);
    EXPECT_LE (differing.getHeight(), 5);
    // The dot starts more than 5 px right of the name cell's centre and is vertically centred on
    // it within 1.5 px.
    EXPECT_GT ((float) differing.getX(), bar().nameRect.getCentreX() + 5.0f);
    EXPECT_TRUE (bar().nameRect.toNearestInt().contains (differing));
    EXPECT_NEAR (differing.toFloat().getCentreY(), bar().nameRect.getCentreY(), 1.5f);
}

TEST_F (PresetEditor, ReopeningTheEditorOnAFactoryPresetShowsNoDot)
{
    open();
    load ("Master - Air Lift");
    // Only the editor is destroyed. The processor keeps the current preset name that the new
    // editor reads back.
    editor.reset();

    open();
    EXPECT_EQ (library().currentName, "Master - Air Lift");
    EXPECT_FALSE (library().isModified());
}
} // namespace
