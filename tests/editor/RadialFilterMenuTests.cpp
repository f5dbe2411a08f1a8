// The radial filter-type menu and the filter icons, headless: sector lookup
// through real mouse handlers, hover, Escape, focus loss, deferred deletion,
// placement, the type and Q written on a choice, and icon and menu pixels.

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/VelaProcessor.h"
#include "editor/FilterIcons.h"
#include "editor/RadialFilterMenu.h"
#include "engine/EngineTypes.h"
#include "style/VelaLookAndFeel.h"

#include <cmath>
#include <vector>

namespace
{
class RadialMenuTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juceInit;
    VelaLookAndFeel lnf;

    // Both the event component and the originator are the target, the event time equals the
    // mouse-down time, and the mouse-down position equals the event position. A handler called
    // directly with this event sees a plain single click at that point, with no desktop dispatch
    // involved.
    static juce::MouseEvent mouseAt (juce::Component& target, juce::Point<float> position)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, {},
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &target, &target, now, position, now, 1, false);
    }

    // A point at a radius and a clockwise angle from straight up, around the
    // centre of a kSize menu.
    static juce::Point<float> onDisc (float radius, float degreesFromUp)
    {
        // Screen y grows downward, so the cosine is subtracted. With centre c, onDisc (50, 0)
        // gives (c, c - 50) straight above, and onDisc (50, 90) gives (c + 50, c) to the right.
        const float c = RadialFilterMenu::kSize * 0.5f;
        const float a = juce::degreesToRadians (degreesFromUp);
        return { c + radius * std::sin (a), c - radius * std::cos (a) };
    }

    static void runMessageLoopBriefly()
    {
        // Runs the message loop for 30 ms. Deletions that a close queued asynchronously run here,
        // before the checks that follow.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    }

    static juce::Image paintMenu (RadialFilterMenu& menu)
    {
        // The image starts cleared to transparent, so any alpha in it comes from paint alone.
        // Calling paint directly needs no parent or peer.
        juce::Image image (juce::Image::ARGB, menu.getWidth(), menu.getHeight(), true);
        juce::Graphics g (image);
        menu.paint (g);
        return image;
    }

    // How strongly a pixel leans to the accent's pink (red over green).
    static int pinkness (const juce::Image& image, juce::Point<float> p)
    {
        // Float coordinates are truncated to whole pixels. The result is positive where red
        // exceeds green.
        const auto c = image.getPixelAt ((int) p.x, (int) p.y);
        return (int) c.getRed() - (int) c.getGreen();
    }
};

// An editor stand-in owning its menu the way VelaEditor does.
struct MenuHost : juce::Component
{
    // 1280 by 720 is the same editor size that the placement cases pass to radialMenuTopLeft.
    MenuHost() { setSize (1280, 720); }
    std::unique_ptr<RadialFilterMenu> menu;
};
} // namespace

//==============================================================================
TEST_F (RadialMenuTest, PressChoosesTheSectorUnderThePointerAndAlwaysCloses)
{
    // Each case gives a radius and a clockwise angle from up, plus the expected sector index, or
    // -1 for no choice. 32.0 and 78.0 select while 31.9 and 78.1 do not, so the ring is inclusive
    // at both radii. Sectors are 45 degrees wide and counted from up, so 44 gives 0, 46 gives 1
    // and 359 (7.98 sectors) gives 7.
    struct Case { float radius, degreesFromUp; int expected; };
    const Case cases[] {
        { 31.9f, 0.0f, -1 },  { 32.0f, 0.0f, 0 },  { 78.0f, 0.0f, 0 },  { 78.1f, 0.0f, -1 }, // straight up: Bell
        { 31.9f, 90.0f, -1 }, { 32.0f, 90.0f, 2 }, { 78.0f, 90.0f, 2 }, { 78.1f, 90.0f, -1 }, // right: HighShelf
        { 50.0f, 180.0f, 4 }, { 50.0f, 270.0f, 6 },                                           // down, left
        { 50.0f, 44.0f, 0 },  { 50.0f, 46.0f, 1 },  { 50.0f, 359.0f, 7 },                     // either side of borders
        { 0.0f, 0.0f, -1 },   { 120.0f, 135.0f, -1 },                                         // centre, outer disc
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("radius " + juce::String (c.radius) + " at " + juce::String (c.degreesFromUp) + " deg");
        // A fresh menu per case, since every press closes the menu it lands on.
        RadialFilterMenu menu (Bell, "1000 Hz", &lnf);
        std::vector<int> chosen;
        int dismissals = 0;
        menu.onSelect = [&] (int t) { chosen.push_back (t); };
        menu.onDismiss = [&] { ++dismissals; };

        // The handler is called directly, so the result depends only on the menu's own hit test at
        // the given local point.
        menu.mouseDown (mouseAt (menu, onDisc (c.radius, c.degreesFromUp)));

        if (c.expected < 0)
            EXPECT_TRUE (chosen.empty());
        else
            EXPECT_EQ (chosen, std::vector<int> { c.expected });
        // A press off the ring, at the centre or beyond 78, still closes the menu exactly once,
        // with no selection.
        EXPECT_EQ (dismissals, 1);
        EXPECT_FALSE (menu.isVisible());
    }
}

// The offsets are x and y from the centre, with y pointing down. (40, -40) is up-right at 45
// degrees, so index 1. (40, 40) is 135 degrees, index 3. (-40, 40) is 225 degrees, index 5. (-40,
// -40) is 315 degrees, index 7.
TEST_F (RadialMenuTest, SectorBordersFollowTheClockFromStraightUp)
{
    // Exactly on a border the sector starting there wins; 45° up-right is Low Shelf.
    EXPECT_EQ (RadialFilterMenu::sectorForOffset (40.0f, -40.0f), LowShelf);
    EXPECT_EQ (RadialFilterMenu::sectorForOffset (40.0f, 40.0f), HighCut);
    EXPECT_EQ (RadialFilterMenu::sectorForOffset (-40.0f, 40.0f), Notch);
    EXPECT_EQ (RadialFilterMenu::sectorForOffset (-40.0f, -40.0f), AllPass);
    // A hair left of straight up measures just under 360 degrees, so it lands in the last sector
    // instead of wrapping round to the first.
    EXPECT_EQ (RadialFilterMenu::sectorForOffset (-1.0e-4f, -50.0f), AllPass);
}

TEST_F (RadialMenuTest, HoverFollowsThePointerAndClearsOnExit)
{
    RadialFilterMenu menu (Bell, "1000 Hz", &lnf);
    // A new menu has no hovered sector until the pointer moves.
    EXPECT_EQ (menu.getHoveredSector(), -1);

    // 155 degrees is 3.4 sectors, so sector 3 at radius 55 inside the ring.
    menu.mouseMove (mouseAt (menu, onDisc (55.0f, 3 * 45.0f + 20.0f)));
    EXPECT_EQ (menu.getHoveredSector(), HighCut);

    // Radius 10 is inside the inner hole, under 32, so hover clears even though the angle is that
    // of sector 0.
    menu.mouseMove (mouseAt (menu, onDisc (10.0f, 0.0f)));
    EXPECT_EQ (menu.getHoveredSector(), -1);

    menu.mouseMove (mouseAt (menu, onDisc (55.0f, 5 * 45.0f + 20.0f)));
    EXPECT_EQ (menu.getHoveredSector(), Notch);

    // Exit clears hover whatever position the event carries.
    menu.mouseExit (mouseAt (menu, { 0.0f, 0.0f }));
    EXPECT_EQ (menu.getHoveredSector(), -1);
}

TEST_F (RadialMenuTest, EscapeClosesOnlyWithoutModifiers)
{
    struct Case { juce::KeyPress key; bool closes; };
    // Only Escape without modifiers closes. Shift, Ctrl or Alt with Escape, Return and a letter
    // key each leave the menu open.
    const Case cases[] {
        { juce::KeyPress (juce::KeyPress::escapeKey), true },
        { juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0), false },
        { juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 0), false },
        { juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::altModifier, 0), false },
        { juce::KeyPress (juce::KeyPress::returnKey), false },
        { juce::KeyPress ('a'), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key.getTextDescription());
        RadialFilterMenu menu (LowCut, "1000 Hz", &lnf);
        // The menu is made visible first, so the later check that a close hides it can observe a
        // change.
        menu.setVisible (true);
        int selections = 0, dismissals = 0;
        menu.onSelect = [&] (int) { ++selections; };
        menu.onDismiss = [&] { ++dismissals; };

        // keyPressed reports a key as handled exactly when it closes the menu, so other keys can
        // pass on to other handlers.
        EXPECT_EQ (menu.keyPressed (c.key), c.closes);
        EXPECT_EQ (dismissals, c.closes ? 1 : 0);
        EXPECT_EQ (menu.isVisible(), ! c.closes);
        // Escape dismisses without ever selecting a type.
        EXPECT_EQ (selections, 0);
    }
}

TEST_F (RadialMenuTest, FocusLossClosesAndEachMenuClosesOnce)
{
    RadialFilterMenu menu (Bell, "1000 Hz", &lnf);
    menu.setVisible (true);
    int dismissals = 0;
    menu.onDismiss = [&] { ++dismissals; };
    // A direct focus change counts as a close with no selection, just as Escape does.
    menu.focusLost (juce::Component::focusChangedDirectly);
    EXPECT_EQ (dismissals, 1);
    EXPECT_FALSE (menu.isVisible());

    // Hiding a focused menu after a press reports focus loss as well; that
    // is the same close, not a second one.
    RadialFilterMenu pressed (Bell, "1000 Hz", &lnf);
    pressed.setVisible (true);
    int selections = 0, pressedDismissals = 0;
    pressed.onSelect = [&] (int) { ++selections; };
    pressed.onDismiss = [&] { ++pressedDismissals; };
    // 10 degrees at radius 50 is inside sector 0, so the press selects once and then dismisses.
    // The focus loss and the Escape that follow must both find the menu already closed and report
    // nothing.
    pressed.mouseDown (mouseAt (pressed, onDisc (50.0f, 10.0f)));
    pressed.focusLost (juce::Component::focusChangedByMouseClick);
    pressed.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (selections, 1);
    EXPECT_EQ (pressedDismissals, 1);
}

//==============================================================================
TEST_F (RadialMenuTest, ClosedMenuIsDeletedLaterAndNotWhileReplacedOrOrphaned)
{
    MenuHost host;
    // The menu is created as a child of host, stored in host.menu, placed with its top-left at the
    // given point and given the type, title and look-and-feel. The raw pointer returned is the one
    // the slot holds.
    auto* first = openRadialFilterMenu (host, host.menu, { 10, 20 }, Bell, "100 Hz", &lnf, nullptr);
    ASSERT_EQ (host.menu.get(), first);
    EXPECT_EQ (first->getParentComponent(), &host);
    EXPECT_EQ (first->getPosition(), juce::Point<int> (10, 20));
    // 260 is the menu's full size; the placement tests use 130, half of it, as the offset from the
    // band to the top-left.
    EXPECT_EQ (first->getWidth(), 260);
    EXPECT_TRUE (first->isVisible());
    EXPECT_TRUE (first->getWantsKeyboardFocus());
    EXPECT_TRUE (first->isAlwaysOnTop());

    // Closing only hides: the menu is still inside its own callback.
    first->mouseDown (mouseAt (*first, { 1.0f, 1.0f }));
    EXPECT_EQ (host.menu.get(), first);
    EXPECT_FALSE (first->isVisible());
    runMessageLoopBriefly();
    // Once the queued job runs, the slot is empty and the menu is no longer a child of host.
    EXPECT_EQ (host.menu, nullptr);
    EXPECT_EQ (host.getNumChildComponents(), 0);

    // A close still queued for a menu that a new one replaced leaves the new one alone.
    auto* second = openRadialFilterMenu (host, host.menu, {}, Bell, "100 Hz", &lnf, nullptr);
    second->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    auto* third = openRadialFilterMenu (host, host.menu, {}, Notch, "200 Hz", &lnf, nullptr);
    EXPECT_EQ (host.getNumChildComponents(), 1);
    runMessageLoopBriefly();
    EXPECT_EQ (host.menu.get(), third);
    EXPECT_EQ (host.getNumChildComponents(), 1);
    EXPECT_EQ (third->currentType, Notch);

    // The editor closing before the queued job runs: the job must not touch it.
    {
        // The host and its slot are destroyed while a deletion job from focus loss is still
        // queued. Reaching SUCCEED without a crash is what this part checks.
        auto orphanHost = std::make_unique<MenuHost>();
        auto* menu = openRadialFilterMenu (*orphanHost, orphanHost->menu, {}, Bell, "1 Hz", &lnf, nullptr);
        menu->focusLost (juce::Component::focusChangedDirectly);
        orphanHost.reset();
    }
    runMessageLoopBriefly();
    SUCCEED();
}

TEST_F (RadialMenuTest, MenuIsCentredOnTheBandAndKeptInsideTheEditor)
{
    // Each case gives the band's x and y, whether the graph area is empty, and the expected
    // top-left for a 1280 by 720 editor.
    struct Case { int x; float y; bool graphEmpty; juce::Point<int> expected; };
    const Case cases[] {
        { 500, 400.0f, false, { 370, 270 } },
        { 129, 400.0f, false, { 0, 270 } },       // near the left edge
        { 130, 400.0f, false, { 0, 270 } },
        { 1270, 400.0f, false, { 1020, 270 } },   // near the right edge
        { 500, 129.5f, false, { 370, 0 } },       // near the top
        { 500, 710.0f, false, { 370, 460 } },     // near the bottom
        { 500, 400.7f, false, { 370, 270 } },     // fractional y truncates
        { 1270, 400.0f, true, { 1020, 0 } },      // no graph area: top edge
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + ", " + juce::String (c.y));
        // The menu is centred on the point and clamped into the editor. (500, 400) gives (370,
        // 270). x 129 gives -1, clamped to 0. x 1270 gives 1140, clamped to 1280 - 260 = 1020. y
        // 710 gives 580, clamped to 720 - 260 = 460. y 400.7 truncates to 270. With an empty graph
        // area, y is 0 whatever the point.
        EXPECT_EQ (radialMenuTopLeft (c.x, c.y, c.graphEmpty, 1280, 720), c.expected);
    }
}

//==============================================================================
TEST_F (RadialMenuTest, ChoosingATypeResetsQForThatType)
{
    VelaProcessor processor;
    const int band = 60;
    // The raw values are atomics that reflect the current parameter state, read through load.
    auto* q = processor.parameters.getRawParameterValue (VelaProcessor::getBandQParamID (band));
    auto* type = processor.parameters.getRawParameterValue (VelaProcessor::getBandTypeParamID (band));
    auto* qParam = processor.parameters.getParameter (VelaProcessor::getBandQParamID (band));
    ASSERT_NE (q, nullptr);
    ASSERT_NE (type, nullptr);

    // The Q written for each type index: 4.318 for indices 0 (Bell) and 5 (Notch), and 0.707 for
    // every other type.
    const float expectedQ[] { 4.318f, 0.707f, 0.707f, 0.707f, 0.707f, 4.318f, 0.707f, 0.707f };
    for (int t = 0; t < 8; ++t)
    {
        SCOPED_TRACE (t);
        // Q is moved to 12 before each choice, so a reset is visible. setValueNotifyingHost takes
        // a normalised value, hence the convertTo0to1.
        qParam->setValueNotifyingHost (qParam->convertTo0to1 (12.0f));
        applyFilterTypeChoice (processor, band, t);
        EXPECT_EQ ((int) type->load(), t);
        EXPECT_NEAR (q->load(), expectedQ[t], 1.0e-3f);
        EXPECT_EQ (readBandFilterType (processor.parameters, band), t);
    }

    // Other bands stay as they were.
    EXPECT_EQ (readBandFilterType (processor.parameters, band + 1), Bell);
    EXPECT_NEAR (processor.parameters.getRawParameterValue (VelaProcessor::getBandQParamID (band + 1))->load(),
                 4.318f, 1.0e-3f);

    // A band without parameters is ignored rather than written elsewhere.
    applyFilterTypeChoice (processor, 500, Notch);
    EXPECT_EQ (readBandFilterType (processor.parameters, 500), 0);
}

TEST_F (RadialMenuTest, OpenedForABandAPressRetypesThatBandAndEscapeLeavesItAlone)
{
    VelaProcessor processor;
    MenuHost editor;
    const int band = 40;
    const juce::Rectangle<float> graph (0.0f, 100.0f, 1280.0f, 500.0f);
    applyFilterTypeChoice (processor, band, HighShelf);
    // Gain -12 puts the band at y = 600, the bottom of the graph. Centred there, the top-left
    // would be (570, 470), and the bottom clamp moves it to 460.
    processor.getDisplayDesigner().setBandGain (band, -12.0f); // bottom of the graph: y = 600

    // The menu opens with the band's current type read from the parameters, the given title, and a
    // position taken from x 700 and the band's gain within graph.
    auto* menu = showFilterTypeMenuForBand (editor, editor.menu, processor, &lnf, band, 700, graph, "262 Hz");
    ASSERT_NE (menu, nullptr);
    EXPECT_EQ (menu->currentType, HighShelf);
    EXPECT_EQ (menu->title, "262 Hz");
    EXPECT_EQ (menu->getPosition(), juce::Point<int> (570, 460));

    // Escape closes without writing anything, so the band keeps HighShelf.
    menu->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    runMessageLoopBriefly();
    EXPECT_EQ (readBandFilterType (processor.parameters, band), HighShelf);
    EXPECT_EQ (editor.menu, nullptr);

    menu = showFilterTypeMenuForBand (editor, editor.menu, processor, &lnf, band, 700, graph, "262 Hz");
    ASSERT_NE (menu, nullptr);
    // 247.5 degrees is the middle of sector 5. The press writes Notch and resets Q to 4.318
    // through the same path that applyFilterTypeChoice covers.
    menu->mouseDown (mouseAt (*menu, onDisc (55.0f, 5 * 45.0f + 22.5f))); // Notch
    EXPECT_EQ (readBandFilterType (processor.parameters, band), Notch);
    EXPECT_NEAR (processor.parameters.getRawParameterValue (VelaProcessor::getBandQParamID (band))->load(),
                 4.318f, 1.0e-3f);
    EXPECT_EQ (readBandFilterType (processor.parameters, band + 1), Bell);
    runMessageLoopBriefly();
    EXPECT_EQ (editor.menu, nullptr);

    // Out-of-range bands open nothing.
    EXPECT_EQ (showFilterTypeMenuForBand (editor, editor.menu, processor, &lnf, 121, 700, graph, "x"), nullptr);
}

//==============================================================================
TEST_F (RadialMenuTest, EachIconHasItsOwnShape)
{
    // Icons are drawn centred at (32, 32) with size 16. h is 9.6, the height scale that the probe
    // points use.
    constexpr float cx = 32.0f, cy = 32.0f, s = 16.0f, h = 0.6f * s;
    auto paintIcon = [&] (int type)
    {
        juce::Image image (juce::Image::ARGB, 64, 64, true);
        juce::Graphics g (image);
        paintFilterIcon (g, cx, cy, type, s, juce::Colours::white, 2.0f);
        return image;
    };
    // Takes the strongest alpha in the 3 by 3 block around the point and needs at least 128. This
    // tolerates anti-aliasing and the rounding of where the stroke lands.
    auto litNear = [] (const juce::Image& image, float x, float y)
    {
        int best = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                best = juce::jmax (best, (int) image.getPixelAt ((int) x + dx, (int) y + dy).getAlpha());
        return best >= 128;
    };
    // A dark point needs exactly zero alpha at its own pixel; no neighbourhood is allowed.
    auto dark = [] (const juce::Image& image, float x, float y) { return image.getPixelAt ((int) x, (int) y).getAlpha() == 0; };

    // A point each shape must pass through and one it must keep clear of.
    struct Case { int type; float litX, litY, darkX, darkY; };
    // For Bell, for example, the peak at (32, 22.4) must be lit, while the centre below it must
    // stay empty.
    const Case cases[] {
        { Bell,      cx,            cy - h,        cx,            cy },
        { LowShelf,  cx - 0.6f * s, cy - 0.7f * h, cx - 0.6f * s, cy },
        { HighShelf, cx + 0.6f * s, cy - 0.7f * h, cx + 0.6f * s, cy },
        { HighCut,   cx + s,        cy + 0.5f * h, cx - 0.5f * s, cy + 0.5f * h },
        { LowCut,    cx - s,        cy + 0.5f * h, cx + 0.5f * s, cy + 0.5f * h },
        { Notch,     cx,            cy + 0.8f * h, cx,            cy - 0.4f * h },
        { BandPass,  cx,            cy - h,        cx,            cy + 0.3f * h },
        { AllPass,   cx + 0.5f * h, cy,            cx,            cy },
    };

    std::vector<juce::Image> icons;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        icons.push_back (paintIcon (c.type));
        EXPECT_TRUE (litNear (icons.back(), c.litX, c.litY));
        EXPECT_TRUE (dark (icons.back(), c.darkX, c.darkY));
    }

    // Two icons differ when more than 10 pixels have alpha that is more than 64 apart. The loops
    // below check all 28 pairs of the 8 icons.
    auto differ = [] (const juce::Image& a, const juce::Image& b)
    {
        int differences = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                differences += std::abs ((int) a.getPixelAt (x, y).getAlpha() - (int) b.getPixelAt (x, y).getAlpha()) > 64;
        return differences > 10;
    };
    for (size_t i = 0; i < icons.size(); ++i)
        for (size_t j = i + 1; j < icons.size(); ++j)
            EXPECT_TRUE (differ (icons[i], icons[j])) << "types " << i << " and " << j;

    // Indices just outside 0 to 7 give an empty path, and painting them leaves the centre unlit.
    for (int unknown : { -1, 8 })
    {
        EXPECT_TRUE (makeFilterIconPath (cx, cy, unknown, s).isEmpty());
        const auto image = paintIcon (unknown);
        EXPECT_FALSE (litNear (image, cx, cy));
    }
}

TEST_F (RadialMenuTest, PaintingShowsDiscHoverAndCurrentType)
{
    RadialFilterMenu menu (Notch, "1000 Hz", &lnf);
    const auto plain = paintMenu (menu);

    // The backing disc is dark and nearly opaque; the corners stay clear.
    EXPECT_EQ (plain.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_GT (plain.getPixelAt (130 + 110, 130).getAlpha(), 0xD0);

    // The hovered sector's segment lights up; the others do not change.
    const auto insideLowShelf = onDisc (40.0f, 1 * 45.0f + 8.0f);
    const auto insideBandPass = onDisc (40.0f, 6 * 45.0f + 8.0f);
    menu.mouseMove (mouseAt (menu, onDisc (60.0f, 1 * 45.0f + 22.5f)));
    ASSERT_EQ (menu.getHoveredSector(), LowShelf);
    const auto hovered = paintMenu (menu);
    EXPECT_GT (pinkness (hovered, insideLowShelf), pinkness (plain, insideLowShelf) + 20);
    // The BandPass pixel must be identical in both paints, so hover redraws only its own sector's
    // look.
    EXPECT_EQ (hovered.getPixelAt ((int) insideBandPass.x, (int) insideBandPass.y),
               plain.getPixelAt ((int) insideBandPass.x, (int) insideBandPass.y));

    // The current type's icon is drawn brighter than when it is not current.
    auto iconPink = [] (const juce::Image& image, int sector)
    {
        // sectorCentreAngle is a screen angle in radians, where cos gives x and sin gives y. It is
        // not an angle measured from up the way onDisc's is.
        const float angle = RadialFilterMenu::sectorCentreAngle (sector);
        const float x = 130.0f + RadialFilterMenu::kIconRadius * std::cos (angle);
        const float y = 130.0f + RadialFilterMenu::kIconRadius * std::sin (angle);
        int sum = 0;
        // Red is summed over a 19 by 13 pixel box around the icon's centre, so the whole glyph
        // counts, not a single pixel.
        for (int dy = -6; dy <= 6; ++dy)
            for (int dx = -9; dx <= 9; ++dx)
                sum += image.getPixelAt ((int) x + dx, (int) y + dy).getRed();
        return sum;
    };
    // Hover is cleared first, so the only difference between plain and other is which type is
    // current.
    menu.mouseExit (mouseAt (menu, {}));
    menu.currentType = Bell;
    const auto other = paintMenu (menu);
    // Notch is brighter while current and Bell is brighter once it becomes current, so the
    // highlight follows currentType both ways.
    EXPECT_GT (iconPink (plain, Notch), iconPink (other, Notch));
    EXPECT_LT (iconPink (plain, Bell), iconPink (other, Bell));
}
