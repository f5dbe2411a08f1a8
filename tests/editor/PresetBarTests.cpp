// The preset bar, the save-preset overlay, hover help and the two cards, in an
// editor without a window: layout, stepping, the grouped menu, the modified
// dot, opening and closing the overlay, and what a press does while something
// is drawn over the controls.
#include "TemporaryHome.h"
#include "TestHelpers.h"
#include "editor/VelaEditor.h"
#include "editor/panels/AbSwitch.h"
#include "editor/panels/ControlPanel.h"
#include "editor/panels/OverlayLayer.h"
#include "editor/panels/PresetBar.h"
#include "presets/PresetManager.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

using namespace testing_helpers;

namespace
{
class PresetEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv ("KITEEQ_NO_GL", "1", 1);
        ASSERT_TRUE (TutorialController::writeMarker());
    }

    void TearDown() override { editor.reset(); }

    VelaEditor& open()
    {
        editor.reset(); // one editor per processor at a time, as in a host
        editor = std::make_unique<VelaEditor> (processor);
        editor->setVisible (true); // as the host shows it; hit-testing skips hidden components
        return *editor;
    }

    PresetManager& library() { return *editor->presetManager; }
    PresetBar& bar() { return *editor->presetBar; }
    juce::File userFolder() const { return home.home.getChildFile ("Documents/KITE EQ/Presets"); }

    void writeUserPreset (const juce::String& name)
    {
        ASSERT_TRUE (userFolder().createDirectory().wasOk());
        ASSERT_TRUE (userFolder().getChildFile (name + ".kitepreset").replaceWithText ("<KitePreset name=\"" + name + "\"/>"));
    }

    void load (const juce::String& name)
    {
        const int index = library().indexOfName (name);
        ASSERT_GE (index, 0) << name;
        ASSERT_TRUE (library().loadPreset (library().presets[(size_t) index]));
    }

    float normalised (const juce::String& id) { return processor.parameters.getParameter (id)->getValue(); }
    float plain (const juce::String& id) { return processor.parameters.getRawParameterValue (id)->load(); }

    static juce::MouseEvent mouseAt (juce::Component& target, juce::Point<float> position)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, {},
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &target, &target, now, position, now, 1, false);
    }

    // A click at a point of the editor, delivered the way the window does it:
    // to the front-most child under the point.
    void clickAt (juce::Point<float> editorPoint)
    {
        auto* target = editor->getComponentAt (editorPoint);
        ASSERT_NE (target, nullptr);
        const auto local = target->getLocalPoint (editor.get(), editorPoint);
        juce::Component::SafePointer<juce::Component> alive (target);
        target->mouseDown (mouseAt (*target, local));
        if (alive != nullptr)
            target->mouseUp (mouseAt (*target, local));
        pump();
    }

    void clickCentreOf (juce::Component& c) { clickAt (editor->getLocalPoint (&c, c.getLocalBounds().getCentre().toFloat())); }

    // The field reports Return and Escape through the message queue.
    void press (int keyCode)
    {
        editor->overlays->presetNameEditor.keyPressed (juce::KeyPress (keyCode));
        pump();
    }

    static void pump() { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); }

    juce::ScopedJuceInitialiser_GUI juceInit;
    TemporaryHome home;
    VelaProcessor processor;
    std::unique_ptr<VelaEditor> editor;
};

//==============================================================================
TEST_F (PresetEditor, BarCellsAreCutFromTheLeftThenTheRight)
{
    using R = juce::Rectangle<float>;
    struct Case
    {
        int width;
        R prev, next, name, save;
    };
    const Case cases[] = {
        { 244, { 0, 0, 23, 20 }, { 23, 0, 23, 20 }, { 46, 0, 171, 20 }, { 217, 0, 27, 20 } },
        { 60, { 0, 0, 23, 20 }, { 23, 0, 23, 20 }, { 46, 0, 0, 20 }, { 46, 0, 14, 20 } },
        { 30, { 0, 0, 23, 20 }, { 23, 0, 7, 20 }, { 30, 0, 0, 20 }, { 30, 0, 0, 20 } },
    };

    open();
    for (const auto& c : cases)
    {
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
            bar().mouseDown (mouseAt (bar(), cell.getCentre()));

            EXPECT_EQ (library().currentName, c.expected) << c.from << (c.forward ? " >" : " <");
            EXPECT_EQ (processor.parameters.state.getProperty ("kitePresetName").toString(), c.expected);
        }
    }
}

TEST_F (PresetEditor, SteppingLoadsThePresetsSettings)
{
    open();
    setPlain (processor, "band70", 6.0f);
    library().currentName = "Init";
    bar().step (1);

    ASSERT_EQ (library().currentName, "Vocal - Male Lead");
    EXPECT_FLOAT_EQ (plain ("band70"), 0.0f) << "bands outside the preset return to default";
    EXPECT_FLOAT_EQ (plain ("band45"), -2.5f);
    EXPECT_FLOAT_EQ ((float) processor.getDisplayDesigner().getBandGain (45), -2.5f) << "the graph follows at once";
}

//==============================================================================
juce::String describe (const juce::PopupMenu& menu)
{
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
    EXPECT_TRUE (describe (withUser.menu).endsWith ("19 Utility - Pultec Low End\n# User\n20 Mine\n---\n21 Save Preset..."))
        << describe (withUser.menu);
}

TEST_F (PresetEditor, MenuResultsLoadByGroupedIdOpenTheOverlayOrDoNothing)
{
    open();
    load ("Init");
    setPlain (processor, "band60", 4.0f);
    const auto shown = PresetBar::buildMenu (library());

    for (const int ignored : { 0, -1, 21, 1000 })
    {
        bar().applyMenuResult (ignored, shown);
        EXPECT_EQ (library().currentName, "Init") << ignored;
        EXPECT_FLOAT_EQ (plain ("band60"), 4.0f) << ignored;
        EXPECT_FALSE (editor->overlays->saveOverlayVisible) << ignored;
    }

    bar().applyMenuResult (4, shown);
    EXPECT_EQ (library().currentName, "Vocal - Radio Lead") << "ID 4 is the fourth item added, not the fourth preset";

    bar().applyMenuResult (shown.saveItemId(), shown);
    EXPECT_TRUE (editor->overlays->saveOverlayVisible);
}

TEST_F (PresetEditor, MenuResultLoadsThePresetItWasBuiltWithAfterARescan)
{
    writeUserPreset ("Mine");
    open();
    const auto shown = PresetBar::buildMenu (library());
    ASSERT_EQ (shown.items[19].name, "Mine");

    writeUserPreset ("Aardvark"); // sorts before "Mine" once rescanned
    library().rescan();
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
        load ("Vocal - Male Lead");
        ASSERT_FALSE (library().isModified()) << "right after loading";
        c.change (processor);
        EXPECT_EQ (library().isModified(), c.modified) << c.what;
    }
}

TEST_F (PresetEditor, ModifiedDotComparesTheGlobalsAUserPresetCarries)
{
    open();
    ASSERT_TRUE (library().saveUserPreset ("With globals"));
    EXPECT_FALSE (library().isModified());
    setPlain (processor, "mix", 0.4f);
    EXPECT_TRUE (library().isModified());

    library().currentName = {};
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

    juce::Rectangle<int> differing;
    for (int y = 0; y < clean.getHeight(); ++y)
        for (int x = 0; x < clean.getWidth(); ++x)
            if (clean.getPixelAt (x, y) != changed.getPixelAt (x, y))
                differing = differing.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : differing.getUnion ({ x, y, 1, 1 });

    ASSERT_FALSE (differing.isEmpty()) << "no dot drawn";
    EXPECT_LE (differing.getWidth(), 5);
    EXPECT_LE (differing.getHeight(), 5);
    EXPECT_GT ((float) differing.getX(), bar().nameRect.getCentreX() + 5.0f);
    EXPECT_TRUE (bar().nameRect.toNearestInt().contains (differing));
    EXPECT_NEAR (differing.toFloat().getCentreY(), bar().nameRect.getCentreY(), 1.5f);
}

TEST_F (PresetEditor, ReopeningTheEditorOnAFactoryPresetShowsNoDot)
{
    open();
    load ("Master - Air Lift");
    editor.reset();

    open();
    EXPECT_EQ (library().currentName, "Master - Air Lift");
    EXPECT_FALSE (library().isModified());
}

//==============================================================================
TEST_F (PresetEditor, SaveOverlayOpensCentredWithItsControlsInFrontOfTheShield)
{
    auto& e = open();
    load ("Init");
    e.overlays->showSavePresetDialog();

    EXPECT_TRUE (e.overlays->saveOverlayVisible);
    EXPECT_EQ (e.overlays->saveOverlayBounds, juce::Rectangle<float> (470.0f, 720.0f * 0.38f - 71.0f, 340.0f, 142.0f));
    EXPECT_EQ (e.overlays->presetNameEditor.getBounds(), juce::Rectangle<int> (488, 251, 304, 26));
    EXPECT_EQ (e.overlays->saveButton.getBounds(), juce::Rectangle<int> (706, 303, 86, 24));
    EXPECT_EQ (e.overlays->cancelButton.getBounds(), juce::Rectangle<int> (610, 303, 86, 24));
    EXPECT_EQ (e.overlays->presetNameEditor.getText(), "Init");

    // The layer covers the window in front of every other child, and the
    // overlay's own controls are in front of it.
    ASSERT_TRUE (e.overlays->isVisible());
    EXPECT_EQ (e.overlays->getBounds(), e.getLocalBounds());
    EXPECT_EQ (e.getChildren().getLast(), e.overlays.get());
    e.setVisible (true); // hit-testing skips hidden components
    for (auto* control : std::initializer_list<juce::Component*> { &e.overlays->presetNameEditor, &e.overlays->saveButton,
                                                                   &e.overlays->cancelButton })
    {
        EXPECT_EQ (control->getParentComponent(), e.overlays.get());
        EXPECT_TRUE (control->isVisible());
        EXPECT_EQ (e.getComponentAt (control->getBounds().getCentre()), control);
    }
}

TEST_F (PresetEditor, SaveOverlayDrawsItsFieldAboveTheVeil)
{
    auto& e = open();
    const juce::Point<int> outside (20, 700);
    const auto before = e.createComponentSnapshot (e.getLocalBounds()).getPixelAt (outside.x, outside.y);

    e.overlays->showSavePresetDialog();
    const auto image = e.createComponentSnapshot (e.getLocalBounds());
    const auto fieldAlone = e.overlays->presetNameEditor.createComponentSnapshot (e.overlays->presetNameEditor.getLocalBounds());

    const auto field = e.overlays->presetNameEditor.getBounds();
    for (const auto& local : { juce::Point<int> (field.getWidth() - 8, field.getHeight() / 2), juce::Point<int> (2, 2) })
    {
        const auto drawn = image.getPixelAt (field.getX() + local.x, field.getY() + local.y);
        const auto own = fieldAlone.getPixelAt (local.x, local.y);
        for (auto channel : { &juce::Colour::getRed, &juce::Colour::getGreen, &juce::Colour::getBlue })
            EXPECT_NEAR ((drawn.*channel)(), (own.*channel)(), 2) << "the field is not dimmed at " << local.toString();
    }
    EXPECT_LT (image.getPixelAt (outside.x, outside.y).getBrightness(), before.getBrightness() * 0.5f) << "the veil";
}

TEST_F (PresetEditor, SaveOverlayClosesAsEachWayOfLeavingIt)
{
    enum class Action { returnKey, escapeKey, saveButton, cancelButton, clickOutside, clickInsideCard };
    struct Case
    {
        const char* typed;
        Action action;
        bool staysOpen, saves;
    };
    const Case cases[] = {
        { "   ", Action::returnKey, true, false },
        { "My Preset", Action::returnKey, false, true },
        { "   ", Action::saveButton, true, false },
        { "My Preset", Action::saveButton, false, true },
        { "My Preset", Action::escapeKey, false, false },
        { "My Preset", Action::cancelButton, false, false },
        { "My Preset", Action::clickOutside, false, false },
        { "My Preset", Action::clickInsideCard, true, false },
    };

    auto& e = open();
    for (const auto& c : cases)
    {
        const auto context = juce::String (c.typed) + " / action " + juce::String ((int) c.action);
        userFolder().deleteRecursively();
        library().rescan();
        library().currentName = {};

        e.overlays->showSavePresetDialog();
        e.overlays->presetNameEditor.setText (c.typed, false);
        switch (c.action)
        {
            case Action::returnKey: press (juce::KeyPress::returnKey); break;
            case Action::escapeKey: press (juce::KeyPress::escapeKey); break;
            case Action::saveButton: clickCentreOf (e.overlays->saveButton); break;
            case Action::cancelButton: clickCentreOf (e.overlays->cancelButton); break;
            case Action::clickOutside: clickAt ({ 100.0f, 400.0f }); break;
            case Action::clickInsideCard: clickAt (e.overlays->saveOverlayBounds.getTopLeft() + juce::Point<float> (6.0f, 6.0f)); break;
        }

        EXPECT_EQ (e.overlays->saveOverlayVisible, c.staysOpen) << context;
        EXPECT_EQ (e.overlays->presetNameEditor.isVisible(), c.staysOpen) << context;
        EXPECT_EQ (e.overlays->isVisible(), c.staysOpen) << context;
        EXPECT_EQ (userFolder().getChildFile ("My Preset.kitepreset").existsAsFile(), c.saves) << context;
        EXPECT_EQ (library().currentName, c.saves ? "My Preset" : "") << context;
        e.overlays->dismissSavePresetOverlay (false);
    }
}

// A save the file system refuses keeps the card open with the typed name and
// says why on the card, between the field and the buttons.
TEST_F (PresetEditor, AFailedSaveKeepsTheOverlayOpenSaysWhyAndLeavesTheLibraryAsItWas)
{
    struct Case
    {
        const char* what;
        juce::String name;
        bool documentsFolderIsAFile;
        juce::String reason;
    };
    const Case cases[] = {
        { "over-long name", juce::String::repeatedString (juce::String::fromUTF8 ("\xe2\x80\x94"), 120), false,
          "(" + juce::String (std::strerror (ENAMETOOLONG)) + ")" },
        { "unwritable folder", "Fine name", true, "(" + juce::String (std::strerror (EEXIST)) + ")" },
    };

    auto& e = open();
    load ("Utility - Mud Cut");
    auto paintedMessageArea = [&e]
    {
        juce::Image image (juce::Image::ARGB, e.getWidth(), e.getHeight(), true);
        {
            juce::Graphics g (image);
            e.overlays->paint (g);
        }
        const auto field = e.overlays->presetNameEditor.getBounds();
        return image.getClippedImage ({ field.getX(), field.getBottom() + 1, field.getWidth(), e.overlays->saveButton.getY() - field.getBottom() - 2 })
            .createCopy();
    };
    auto sameImages = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };

    for (const auto& c : cases)
    {
        if (c.documentsFolderIsAFile)
        {
            const auto parent = home.home.getChildFile ("Documents/KITE EQ");
            parent.deleteRecursively();
            ASSERT_TRUE (parent.replaceWithText ("not a folder"));
        }

        e.overlays->showSavePresetDialog();
        e.overlays->presetNameEditor.setText (c.name, false);
        const auto beforeSave = paintedMessageArea();
        press (juce::KeyPress::returnKey);

        EXPECT_TRUE (e.overlays->saveOverlayVisible) << c.what;
        EXPECT_EQ (e.overlays->presetNameEditor.getText(), c.name) << c.what;
        EXPECT_TRUE (e.overlays->saveError.startsWith ("Could not save: ")) << c.what << ": " << e.overlays->saveError;
        EXPECT_TRUE (e.overlays->saveError.endsWith (c.reason)) << c.what << ": " << e.overlays->saveError;
        EXPECT_FALSE (sameImages (beforeSave, paintedMessageArea())) << c.what << ": the card shows the reason";
        EXPECT_EQ (library().presets.size(), 19u) << c.what;
        EXPECT_EQ (library().currentName, "Utility - Mud Cut") << c.what;

        e.overlays->dismissSavePresetOverlay (false);
        e.overlays->showSavePresetDialog();
        EXPECT_TRUE (e.overlays->saveError.isEmpty()) << c.what << ": a new card starts without the old reason";
        e.overlays->dismissSavePresetOverlay (false);
    }
}

//==============================================================================
// While a card or the save overlay shows, a press closes it and reaches none
// of the controls under it. The first row proves the presses would reach them.
TEST_F (PresetEditor, APressUnderACardOrTheOverlayChangesNoParameter)
{
    enum class Cover { nothing, about, quickStart, saveOverlay };
    enum class Target { reset, activeSwitch, nextPreset };

    auto& e = open();
    load ("Init");
    auto pointOf = [&e] (Target t)
    {
        switch (t)
        {
            case Target::reset: return e.resetButton.getBounds().getCentre().toFloat();
            case Target::activeSwitch: return e.activeSwitch.getBounds().getCentre().toFloat();
            case Target::nextPreset: break;
        }
        return e.presetBar->getPosition().toFloat() + e.presetBar->nextRect.getCentre();
    };

    for (const auto cover : { Cover::nothing, Cover::about, Cover::quickStart, Cover::saveOverlay })
    {
        for (const auto target : { Target::reset, Target::activeSwitch, Target::nextPreset })
        {
            const auto context = "cover " + juce::String ((int) cover) + ", target " + juce::String ((int) target);
            load ("Init");
            setPlain (processor, "band40", 5.0f);
            setPlain (processor, "active", 1.0f);

            if (cover == Cover::about)
                e.overlays->showAboutCard();
            else if (cover == Cover::quickStart)
                e.overlays->showQuickStartCard();
            else if (cover == Cover::saveOverlay)
                e.overlays->showSavePresetDialog();

            clickAt (pointOf (target));

            const bool reached = cover == Cover::nothing;
            EXPECT_EQ (plain ("band40") != 5.0f, reached && target != Target::activeSwitch) << context;
            EXPECT_EQ (plain ("active") != 1.0f, reached && target == Target::activeSwitch) << context;
            EXPECT_EQ (library().currentName != "Init", reached && target == Target::nextPreset) << context;
            EXPECT_FALSE (e.overlays->aboutVisible || e.overlays->quickStartVisible || e.overlays->saveOverlayVisible) << context << ": the press closes it";
            EXPECT_FALSE (e.overlays->isVisible()) << context;
        }
    }
}

TEST_F (PresetEditor, TheShieldFollowsTheEditorsSize)
{
    auto& e = open();
    e.overlays->showAboutCard();
    e.setSize (1000, 600);
    EXPECT_EQ (e.overlays->getBounds(), juce::Rectangle<int> (0, 0, 1000, 600));
}

TEST_F (PresetEditor, APressClosesTheFrontCardFirst)
{
    auto& e = open();
    e.overlays->showQuickStartCard();
    e.overlays->showAboutCard();

    EXPECT_TRUE (e.overlays->handleOverlayPress ({ 5.0f, 5.0f }));
    EXPECT_FALSE (e.overlays->aboutVisible);
    EXPECT_TRUE (e.overlays->quickStartVisible);
    EXPECT_TRUE (e.overlays->isVisible());

    EXPECT_TRUE (e.overlays->handleOverlayPress ({ 5.0f, 5.0f }));
    EXPECT_FALSE (e.overlays->quickStartVisible);
    EXPECT_FALSE (e.overlays->handleOverlayPress ({ 5.0f, 5.0f })) << "nothing left to close: the press is the editor's";
}

//==============================================================================
TEST_F (PresetEditor, HoverHelpCreatesTheTooltipWindowAndPersistsTheLatch)
{
    auto& e = open();
    EXPECT_EQ (e.tooltipWindow, nullptr);

    e.helpButton.triggerClick();
    pump();
    ASSERT_NE (e.tooltipWindow, nullptr);
    EXPECT_EQ (e.tooltipWindow->getParentComponent(), &e);
    EXPECT_TRUE ((bool) processor.parameters.state.getProperty ("helpMode"));

    editor.reset();
    auto& reopened = open();
    EXPECT_NE (reopened.tooltipWindow, nullptr) << "restored at construction";
    EXPECT_TRUE (reopened.helpButton.getToggleState());

    reopened.helpButton.triggerClick();
    pump();
    EXPECT_EQ (reopened.tooltipWindow, nullptr);
    EXPECT_FALSE ((bool) processor.parameters.state.getProperty ("helpMode"));
}

// The dashes must arrive as real characters, not as the bytes of their UTF-8
// spelling read one by one.
TEST_F (PresetEditor, TooltipsNameTheirControlBeforeAnEmDash)
{
    auto& e = open();
    const auto dash = juce::String::charToString ((juce::juce_wchar) 0x2014);
    const std::pair<juce::SettableTooltipClient*, const char*> controls[] = {
        { &e.isoButton, "ISOLATE" }, { &e.resetButton, "RESET" }, { &e.helpButton, "HOVER HELP" },
        { e.abSwitch.get(), "A/B" }, { &e.scaleButton, "UI SCALE" }, { &e.overlayButton, "OVERLAY" },
        { &e.controls->selectKnob().slider, "SELECT" }, { &e.controls->gainKnob().slider, "GAIN" }, { &e.controls->slopeKnob().slider, "SLOPE" },
        { &e.controls->qKnob().slider, "Q" }, { &e.controls->mixKnob.slider, "MIX" }, { &e.activeSwitch, "ACTIVE" }, { &e.listButton, "LIST" },
    };
    for (const auto& [control, label] : controls)
        EXPECT_TRUE (control->getTooltip().startsWith (juce::String (label) + " " + dash + " ")) << control->getTooltip();

    EXPECT_TRUE (e.scaleButton.getTooltip().endsWith ("(75" + juce::String::charToString ((juce::juce_wchar) 0x2013) + "200%)"));
}

// ACTIVE switches the whole equalizer whichever band is selected, and leaves
// that band's settings alone; its tooltip says so instead of promising a
// switch for the selected band.
TEST_F (PresetEditor, TheActiveSwitchAndItsTooltipConcernTheWholeEq)
{
    auto& e = open();
    const auto tip = e.activeSwitch.getTooltip();
    EXPECT_FALSE (tip.containsIgnoreCase ("selected band")) << tip;
    EXPECT_TRUE (tip.containsIgnoreCase ("whole EQ")) << tip;

    for (const int band : { 10, 90 })
    {
        setPlain (processor, "selectedBand", (float) band);
        setPlain (processor, "active", 1.0f);
        setPlain (processor, VelaProcessor::getBandParamID (band), 4.0f);
        e.activeSwitch.triggerClick();
        pump();
        EXPECT_EQ (plain ("active"), 0.0f) << "band " << band << " selected";
        EXPECT_EQ (plain (VelaProcessor::getBandParamID (band)), 4.0f) << "band " << band << " selected";
    }
}
} // namespace
