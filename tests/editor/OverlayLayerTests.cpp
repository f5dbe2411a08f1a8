// The save-preset overlay, the two cards and hover help in an editor without
// a window: opening and closing the overlay, a failed save, what a press does
// while something is drawn over the controls, and the tooltips.
#include "PresetEditorFixture.h"

#include <cerrno>
#include <cstring>

using namespace testing_helpers;

namespace
{
//==============================================================================
TEST_F (PresetEditor, SaveOverlayOpensCentredWithItsControlsInFrontOfTheShield)
{
    auto& e = open();
    load ("Init");
    // The field opens holding the current preset's name, which is why "Init" is loaded first and
    // expected back in the field below.
    e.overlays->showSavePresetDialog();

    EXPECT_TRUE (e.overlays->saveOverlayVisible);
    // The card's horizontal centre is 470 + 340 / 2 = 640, half of a 1280-wide editor. Its
    // vertical centre sits at 38% of the 720 height rather than the middle: 273.6 − 71 gives a top
    // of 202.6.
    EXPECT_EQ (e.overlays->saveOverlayBounds, juce::Rectangle<float> (470.0f, 720.0f * 0.38f - 71.0f, 340.0f, 142.0f));
    ASSERT_NE (e.overlays->nameField(), nullptr);
    // The field is inset 18 px from the card's left edge (470 + 18 = 488) and spans 340 − 36 = 304
    // px, leaving the same 18 px on the right.
    EXPECT_EQ (e.overlays->nameField()->getBounds(), juce::Rectangle<int> (488, 251, 304, 26));
    // Save ends at 706 + 86 = 792, flush with the field's right edge (488 + 304). Cancel ends at
    // 696, 10 px to its left.
    EXPECT_EQ (e.overlays->saveButton.getBounds(), juce::Rectangle<int> (706, 303, 86, 24));
    EXPECT_EQ (e.overlays->cancelButton.getBounds(), juce::Rectangle<int> (610, 303, 86, 24));
    EXPECT_EQ (e.overlays->nameField()->getText(), "Init");

    // The layer covers the window in front of every other child, and the
    // overlay's own controls are in front of it.
    ASSERT_TRUE (e.overlays->isVisible());
    EXPECT_EQ (e.overlays->getBounds(), e.getLocalBounds());
    // The layer is the editor's last child, so it is drawn and hit-tested above every other
    // control.
    EXPECT_EQ (e.getChildren().getLast(), e.overlays.get());
    e.setVisible (true); // hit-testing skips hidden components
    for (auto* control : std::initializer_list<juce::Component*> { e.overlays->nameField(), &e.overlays->saveButton,
                                                                   &e.overlays->cancelButton })
    {
        EXPECT_EQ (control->getParentComponent(), e.overlays.get());
        EXPECT_TRUE (control->isVisible());
        // A hit test at the control's centre must return the control itself. If it returned the
        // layer, typing and clicking on the card would land on the shield.
        EXPECT_EQ (e.getComponentAt (control->getBounds().getCentre()), control);
    }
}

TEST_F (PresetEditor, SaveOverlayDrawsItsFieldAboveTheVeil)
{
    auto& e = open();
    // (20, 700) lies below the card, which spans y 202.6 to 344.6, and left of it. Only the veil
    // can change this pixel.
    const juce::Point<int> outside (20, 700);
    const auto before = e.createComponentSnapshot (e.getLocalBounds()).getPixelAt (outside.x, outside.y);

    e.overlays->showSavePresetDialog();
    const auto image = e.createComponentSnapshot (e.getLocalBounds());
    ASSERT_NE (e.overlays->nameField(), nullptr);
    // This is the field rendered on its own, with nothing behind it. It is the reference for how
    // it must look in the full snapshot.
    const auto fieldAlone = e.overlays->nameField()->createComponentSnapshot (e.overlays->nameField()->getLocalBounds());

    const auto field = e.overlays->nameField()->getBounds();
    // Two probes: one near the right edge at mid-height, and one just inside the top-left corner.
    for (const auto& local : { juce::Point<int> (field.getWidth() - 8, field.getHeight() / 2), juce::Point<int> (2, 2) })
    {
        const auto drawn = image.getPixelAt (field.getX() + local.x, field.getY() + local.y);
        const auto own = fieldAlone.getPixelAt (local.x, local.y);
        // Each colour channel is compared through a pointer to a Colour member function, allowing
        // 2 levels of rounding.
        for (auto channel : { &juce::Colour::getRed, &juce::Colour::getGreen, &juce::Colour::getBlue })
            EXPECT_NEAR ((drawn.*channel)(), (own.*channel)(), 2) << "the field is not dimmed at " << local.toString();
    }
    // The veil must at least halve the brightness of what it covers.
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
    // A name of only spaces is refused both by Return and by Save, and the card stays open. A
    // click inside the card but off its controls also keeps it open.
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
        // The action is printed as its enum number, so a failing case reads as, for example, "My
        // Preset / action 3".
        const auto context = juce::String (c.typed) + " / action " + juce::String ((int) c.action);
        userFolder().deleteRecursively();
        library().rescan();
        // Each case starts with an empty user folder and no current preset. Without this, a file
        // saved by an earlier case would satisfy the existsAsFile check.
        library().currentName = {};

        e.overlays->showSavePresetDialog();
        // The second argument, false, sets the text without sending a text-changed message.
        e.overlays->nameField()->setText (c.typed, false);
        switch (c.action)
        {
            case Action::returnKey: press (juce::KeyPress::returnKey); break;
            case Action::escapeKey: press (juce::KeyPress::escapeKey); break;
            case Action::saveButton: clickCentreOf (e.overlays->saveButton); break;
            case Action::cancelButton: clickCentreOf (e.overlays->cancelButton); break;
            // (100, 400) is well left of the card, which starts at x 470, so this is a click on
            // the veil.
            case Action::clickOutside: clickAt ({ 100.0f, 400.0f }); break;
            // A point 6 px inside the card's top-left corner: inside the card, but on none of its
            // controls.
            case Action::clickInsideCard: clickAt (e.overlays->saveOverlayBounds.getTopLeft() + juce::Point<float> (6.0f, 6.0f)); break;
        }

        EXPECT_EQ (e.overlays->saveOverlayVisible, c.staysOpen) << context;
        // A closed overlay leaves no text editor behind: one would keep the
        // desktop polling the pointer while the window rests.
        EXPECT_EQ (e.overlays->nameField() != nullptr, c.staysOpen) << context;
        EXPECT_EQ (e.overlays->nameField() != nullptr && e.overlays->nameField()->isVisible(), c.staysOpen) << context;
        EXPECT_EQ (e.overlays->isVisible(), c.staysOpen) << context;
        EXPECT_EQ (userFolder().getChildFile ("My Preset.kitepreset").existsAsFile(), c.saves) << context;
        EXPECT_EQ (library().currentName, c.saves ? "My Preset" : "") << context;
        // This closes whatever the case left open, so the next case's showSavePresetDialog starts
        // from a closed overlay.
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
    // The first name is a three-byte UTF-8 sequence repeated 120 times, which is 360 bytes. The
    // file system rejects it as too long. The second case blocks the folder instead. Each expected
    // reason is the C library's strerror text in brackets.
    const Case cases[] = {
        { "over-long name", juce::String::repeatedString (juce::String::fromUTF8 ("\xe2\x80\x94"), 120), false,
          "(" + juce::String (std::strerror (ENAMETOOLONG)) + ")" },
        { "unwritable folder", "Fine name", true, "(" + juce::String (std::strerror (EEXIST)) + ")" },
    };

    auto& e = open();
    load ("Utility - Mud Cut");
    // This paints only the overlay layer into a transparent image and crops the band between the
    // field and the buttons. With the first test's bounds, that is rows 278 to 301: the field's
    // bottom is 277 and Save's top is 303, so the height is 303 − 277 − 2 = 24.
    auto paintedMessageArea = [&e]
    {
        juce::Image image (juce::Image::ARGB, e.getWidth(), e.getHeight(), true);
        {
            juce::Graphics g (image);
            e.overlays->paint (g);
        }
        const auto field = e.overlays->nameField()->getBounds();
        return image.getClippedImage ({ field.getX(), field.getBottom() + 1, field.getWidth(), e.overlays->saveButton.getY() - field.getBottom() - 2 })
            .createCopy();
    };
    // Both images come from the same crop of the same layer, so their sizes match and only the
    // pixels are compared.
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
            // A plain file now sits where the preset folder's parent directory should be, so
            // creating the folder under it fails.
            ASSERT_TRUE (parent.replaceWithText ("not a folder"));
        }

        e.overlays->showSavePresetDialog();
        e.overlays->nameField()->setText (c.name, false);
        // The crop is taken before Return is pressed, so any difference afterwards is the message
        // the failed save drew.
        const auto beforeSave = paintedMessageArea();
        press (juce::KeyPress::returnKey);

        EXPECT_TRUE (e.overlays->saveOverlayVisible) << c.what;
        ASSERT_NE (e.overlays->nameField(), nullptr) << c.what;
        EXPECT_EQ (e.overlays->nameField()->getText(), c.name) << c.what;
        EXPECT_TRUE (e.overlays->saveError.startsWith ("Could not save: ")) << c.what << ": " << e.overlays->saveError;
        EXPECT_TRUE (e.overlays->saveError.endsWith (c.reason)) << c.what << ": " << e.overlays->saveError;
        EXPECT_FALSE (sameImages (beforeSave, paintedMessageArea())) << c.what << ": the card shows the reason";
        // 19 is the factory preset count listed in the menu test. An unchanged count means the
        // failed save added nothing.
        EXPECT_EQ (library().presets.size(), 19u) << c.what;
        EXPECT_EQ (library().currentName, "Utility - Mud Cut") << c.what;

        e.overlays->dismissSavePresetOverlay (false);
        e.overlays->showSavePresetDialog();
        // Reopening after a failure must clear saveError, so a stale reason never shows on a fresh
        // card.
        EXPECT_TRUE (e.overlays->saveError.isEmpty()) << c.what << ": a new card starts without the old reason";
        e.overlays->dismissSavePresetOverlay (false);
    }
}

//==============================================================================
// While a card or the save overlay shows, a press closes it and reaches none
// of the controls under it. The first row proves the presses would reach them.
TEST_F (PresetEditor, APressUnderACardOrTheOverlayChangesNoParameter)
{
    // Cover::nothing is the control row: with nothing drawn over the controls, each press must
    // have its normal effect.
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
        // nextRect is in the preset bar's own coordinates, so the bar's position is added to turn
        // it into an editor point.
        return e.presetBar->getPosition().toFloat() + e.presetBar->nextRect.getCentre();
    };

    for (const auto cover : { Cover::nothing, Cover::about, Cover::quickStart, Cover::saveOverlay })
    {
        for (const auto target : { Target::reset, Target::activeSwitch, Target::nextPreset })
        {
            const auto context = "cover " + juce::String ((int) cover) + ", target " + juce::String ((int) target);
            load ("Init");
            setPlain (processor, "band40", 5.0f);
            // Each pass starts from Init with band40 at 5 and active on. Every effect a press can
            // have then shows as a value moving away from these.
            setPlain (processor, "active", 1.0f);

            if (cover == Cover::about)
                e.overlays->showAboutCard();
            else if (cover == Cover::quickStart)
                e.overlays->showQuickStartCard();
            else if (cover == Cover::saveOverlay)
                e.overlays->showSavePresetDialog();

            clickAt (pointOf (target));

            const bool reached = cover == Cover::nothing;
            // Reset clears band40. Stepping to the next preset also moves it, because bands
            // outside a loaded preset return to their default. The active switch leaves band40
            // alone.
            EXPECT_EQ (plain ("band40") != 5.0f, reached && target != Target::activeSwitch) << context;
            EXPECT_EQ (plain ("active") != 1.0f, reached && target == Target::activeSwitch) << context;
            EXPECT_EQ (library().currentName != "Init", reached && target == Target::nextPreset) << context;
            // Every cover kind must close on the press, and the layer must hide again. The nothing
            // row checks this too, trivially.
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
    // The layer tracks the editor's bounds after a resize while a card is showing.
    EXPECT_EQ (e.overlays->getBounds(), juce::Rectangle<int> (0, 0, 1000, 600));
}

TEST_F (PresetEditor, APressClosesTheFrontCardFirst)
{
    auto& e = open();
    e.overlays->showQuickStartCard();
    // The About card is shown last, so it is the front card.
    e.overlays->showAboutCard();

    // (5, 5) is a corner far from any card. Each press closes exactly one card, front first, and
    // handleOverlayPress returns true while it consumed the press.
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
    // No tooltip window exists until hover help is switched on.
    EXPECT_EQ (e.tooltipWindow, nullptr);

    e.helpButton.triggerClick();
    // triggerClick delivers the click asynchronously, so the message queue is pumped before
    // checking the result.
    pump();
    ASSERT_NE (e.tooltipWindow, nullptr);
    EXPECT_EQ (e.tooltipWindow->getParentComponent(), &e);
    // The latch is stored as the "helpMode" property of the parameter state. That is how the
    // editor rebuilt below can restore it.
    EXPECT_TRUE ((bool) processor.parameters.state.getProperty ("helpMode"));

    // This destroys the editor while the processor and its state live on.
    editor.reset();
    auto& reopened = open();
    EXPECT_NE (reopened.tooltipWindow, nullptr) << "restored at construction";
    EXPECT_TRUE (reopened.helpButton.getToggleState());

    reopened.helpButton.triggerClick();
    pump();
    // Turning help off deletes the tooltip window and clears the property.
    EXPECT_EQ (reopened.tooltipWindow, nullptr);
    EXPECT_FALSE ((bool) processor.parameters.state.getProperty ("helpMode"));
}

// The dashes must arrive as real characters, not as the bytes of their UTF-8
// spelling read one by one.
TEST_F (PresetEditor, TooltipsNameTheirControlBeforeAnEmDash)
{
    auto& e = open();
    // The em dash is built from its code point, so the comparison checks real characters.
    const auto dash = juce::String::charToString ((juce::juce_wchar) 0x2014);
    const std::pair<juce::SettableTooltipClient*, const char*> controls[] = {
        { &e.isoButton, "ISOLATE" }, { &e.resetButton, "RESET" }, { &e.helpButton, "HOVER HELP" },
        { e.abSwitch.get(), "A/B" }, { &e.scaleButton, "UI SCALE" }, { &e.overlayButton, "OVERLAY" },
        { &e.controls->selectKnob().slider, "SELECT" }, { &e.controls->gainKnob().slider, "GAIN" }, { &e.controls->slopeKnob().slider, "SLOPE" },
        { &e.controls->qKnob().slider, "Q" }, { &e.controls->mixKnob.slider, "MIX" }, { &e.activeSwitch, "ACTIVE" }, { &e.listButton, "LIST" },
    };
    for (const auto& [control, label] : controls)
        EXPECT_TRUE (control->getTooltip().startsWith (juce::String (label) + " " + dash + " ")) << control->getTooltip();

    // The scale range uses an en dash between 75 and 200%.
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

    // Two different selected bands show that the switch does not depend on the selection.
    for (const int band : { 10, 90 })
    {
        setPlain (processor, "selectedBand", (float) band);
        setPlain (processor, "active", 1.0f);
        setPlain (processor, VelaProcessor::getBandParamID (band), 4.0f);
        // Starting from active at 1, one click must turn the whole equalizer off.
        e.activeSwitch.triggerClick();
        pump();
        EXPECT_EQ (plain ("active"), 0.0f) << "band " << band << " selected";
        // The selected band's gain of 4 survives the switch.
        EXPECT_EQ (plain (VelaProcessor::getBandParamID (band)), 4.0f) << "band " << band << " selected";
    }
}
} // namespace
