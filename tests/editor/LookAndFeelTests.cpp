// VelaLookAndFeel painted headless into images: knob geometry, hardware
// plates, resampling, the warm-colour rule, tooltips, menus and labels.

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "style/VelaLookAndFeel.h"

#include <cstdlib>
#include <functional>

namespace
{
// Each test gets a new fixture, so every test starts from a freshly built look and feel. paint()
// is the single way pixels are produced, so every check reads an image that starts as one solid
// colour and holds only what the painter drew on top.
class LookAndFeelTest : public ::testing::Test
{
protected:
    // Members are built in declaration order and destroyed in reverse, so JUCE is initialised
    // before lnf is constructed and shut down only after lnf is gone.
    juce::ScopedJuceInitialiser_GUI juce;
    VelaLookAndFeel lnf;

    // Default background is opaque black. Several checks rely on this: a black pixel means nothing
    // was drawn there, and looksLikeAccent is false for it (0 - 0 is not above 80).
    static juce::Image paint (int w, int h, const std::function<void (juce::Graphics&)>& painter,
                              juce::Colour background = juce::Colours::black)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        // The image is first cleared to transparent and then filled, so every pixel starts exactly
        // equal to background before the painter runs.
        g.fillAll (background);
        painter (g);
        return image;
    }
};

// Compares exactly, with no tolerance. Any antialiasing difference counts as a mismatch, which is
// what the determinism and label tests want.
bool identical (const juce::Image& a, const juce::Image& b)
{
    // Bounds are checked first, so the pixel loop never reads b outside its own size.
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

bool near (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    // All four channels, alpha included, must each fall within the tolerance. For example, (253,
    // 0, 0) is near (255, 0, 0) at the default tolerance of 2, but (252, 0, 0) is not.
    return std::abs (actual.getRed() - expected.getRed()) <= tolerance
        && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
        && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance
        && std::abs (actual.getAlpha() - expected.getAlpha()) <= tolerance;
}

// The accent is the only strongly red-over-green colour the knob draws.
bool looksLikeAccent (juce::Colour c)
{
    // For the accent pink 0xFFFF2896, red minus green is 255 - 40 = 215. Grey and black give 0, so
    // a plain plate or background pixel never passes.
    return c.getRed() - c.getGreen() > 80;
}
} // namespace

//==============================================================================
TEST_F (LookAndFeelTest, KnobInsetSwitchesAtThirtyPixels)
{
    // With the arc running over the top (9 o'clock to 3 o'clock) the value
    // arc's centre line touches y = inset + 2, so its first full row is
    // inset + 1 and the row at inset stays clear.
    struct Case { int size; int inset; };
    // The cases sit on both sides of the switch: a 29 px knob still uses an inset of 2, while a 30
    // px knob uses 4. The other sizes show that each inset holds across its whole range.
    for (auto c : { Case { 20, 2 }, Case { 29, 2 }, Case { 30, 4 }, Case { 64, 4 } })
    {
        SCOPED_TRACE (c.size);
        const auto image = paint (c.size, c.size, [&] (juce::Graphics& g)
        {
            // A position of 1.0 fills the value arc over the full range from -halfPi to halfPi.
            // The top-centre column is therefore always inside the arc.
            lnf.drawVelaKnob (g, 0, 0, c.size, c.size, 1.0f, -juce::MathConstants<float>::halfPi,
                              juce::MathConstants<float>::halfPi);
        });
        // For a 30 px knob this is column 15. With an inset of 4, row 5 must be accent and rows 4
        // and 3 must not be.
        const int column = c.size / 2;
        EXPECT_TRUE (looksLikeAccent (image.getPixelAt (column, c.inset + 1)));
        EXPECT_FALSE (looksLikeAccent (image.getPixelAt (column, c.inset)));
        EXPECT_FALSE (looksLikeAccent (image.getPixelAt (column, c.inset - 1)));
    }
}

TEST_F (LookAndFeelTest, KnobValueArcAppearsJustAboveOneThousandth)
{
    // A 49 px box puts the 48 px knob's centre on a pixel centre; the arc
    // starts at 9 o'clock, where the rounded end of even the shortest value
    // arc covers the pixel at (cx - rt, cy) = (6.5, 24.5).
    struct Case { float position; bool arc; };
    // The switch lies between 0.001, which draws no arc, and 0.0011, which does. 0.3 confirms that
    // a longer arc still covers the same start pixel.
    for (auto c : { Case { 0.0f, false }, Case { 0.001f, false }, Case { 0.0011f, true }, Case { 0.3f, true } })
    {
        SCOPED_TRACE (c.position);
        const auto image = paint (49, 49, [&] (juce::Graphics& g)
        {
            lnf.drawVelaKnob (g, 0, 0, 49, 49, c.position, -juce::MathConstants<float>::halfPi,
                              juce::MathConstants<float>::halfPi);
        });
        // One pixel at the arc's start only tells whether any value arc was drawn, not how long it
        // is.
        EXPECT_EQ (looksLikeAccent (image.getPixelAt (6, 24)), c.arc);
    }
}

TEST_F (LookAndFeelTest, KnobWithoutRoomDrawsNothingAndDoesNotFail)
{
    // The 3 x 6 box is too narrow for a knob. Every pixel of the 6 x 6 image, including those
    // outside the box, must stay black. Reaching the loop without a crash is the "does not fail"
    // half of the test.
    const auto image = paint (6, 6, [&] (juce::Graphics& g) { lnf.drawVelaKnob (g, 0, 0, 3, 6, 0.5f, -2.0f, 2.0f); });
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ (image.getPixelAt (x, y), juce::Colours::black);
}

//==============================================================================
TEST_F (LookAndFeelTest, RepeatedPaintsGiveIdenticalPixels)
{
    // These are captured by reference in the painters below, so they must outlive the whole loop.
    juce::TextEditor editor;
    juce::TextButton button ("OK");
    button.setSize (80, 26);

    // Each painter takes the look and feel as a parameter, so the same drawing can run against lnf
    // and against an independent instance.
    const std::pair<const char*, std::function<void (juce::Graphics&, VelaLookAndFeel&)>> painters[] = {
        { "faceplate", [] (juce::Graphics& g, VelaLookAndFeel& l) { l.paintFaceplate (g, { 10, 5, 180, 140 }); } },
        { "text editor", [&] (juce::Graphics& g, VelaLookAndFeel& l) { l.fillTextEditorBackground (g, 180, 40, editor); } },
        { "coloured button", [&] (juce::Graphics& g, VelaLookAndFeel& l)
          { l.drawButtonBackground (g, button, juce::Colour (0xFF5A5B62), false, false); } },
    };

    for (const auto& entry : painters)
    {
        const auto& name = entry.first;
        const auto& painter = entry.second; // a lambda may not capture a structured binding before C++20
        SCOPED_TRACE (name);
        // A new instance per entry shows that the output does not depend on state built up inside
        // lnf.
        VelaLookAndFeel other;
        const auto first = paint (200, 150, [&] (juce::Graphics& g) { painter (g, lnf); });
        // Painting twice with the same lnf catches any random or incrementing state that would
        // change the pixels between paints.
        const auto second = paint (200, 150, [&] (juce::Graphics& g) { painter (g, lnf); });
        const auto fromOtherInstance = paint (200, 150, [&] (juce::Graphics& g) { painter (g, other); });
        EXPECT_TRUE (identical (first, second));
        if (std::string (name) != "text editor") // its grain is seeded per editor, not per look and feel
        {
            EXPECT_TRUE (identical (first, fromOtherInstance));
        }
    }
}

TEST_F (LookAndFeelTest, FaceplateIsPlateColourWithGrainAndShades)
{
    // The faceplate fills the whole 200 x 300 image, so rows 0 and 299 are its top and bottom
    // edges.
    const auto image = paint (200, 300, [&] (juce::Graphics& g) { lnf.paintFaceplate (g, { 0, 0, 200, 300 }); });

    // The middle band is outside both shades: plate colour except for specks.
    int plain = 0, specks = 0;
    // Rows 100 to 199 give 200 x 100 = 20000 pixels. More than 19000 plain means under 5% specks,
    // while more than 50 specks proves the grain is present.
    for (int y = 100; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            (image.getPixelAt (x, y) == lnf.plateColour ? plain : specks)++;
    EXPECT_GT (plain, 19000);
    EXPECT_GT (specks, 50);

    // The shades darken the top and, more strongly, the bottom edge.
    const auto luminance = [&] (int y)
    {
        float sum = 0;
        for (int x = 0; x < 200; ++x)
            sum += image.getPixelAt (x, y).getPerceivedBrightness();
        return sum / 200.0f;
    };
    EXPECT_LT (luminance (0), luminance (150));
    // The bottom must be darker than even the already shaded top, which is the "more strongly" in
    // the comment above.
    EXPECT_LT (luminance (299), luminance (0));
}

//==============================================================================
TEST_F (LookAndFeelTest, RightRackPlateIsTheMirrorOfTheLeft)
{
    constexpr int w = 40, h = 300;
    const auto left = paint (w, h, [&] (juce::Graphics& g) { lnf.paintVelaRackPlate (g, { 0.0f, 0.0f, (float) w, (float) h }, 0); });
    const auto right = paint (w, h, [&] (juce::Graphics& g) { lnf.paintVelaRackPlate (g, { 0.0f, 0.0f, (float) w, (float) h }, 1); });

    // Without a valid map, paintVelaRackPlate fills plain plate colour (see the fallback test).
    // That picture would fail the asymmetry check, so this assertion reports the real cause first.
    ASSERT_TRUE (VelaLookAndFeel::velaPlateMap().isValid());
    bool asymmetric = false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Side 1 at column w - 1 - x must match side 0 at x. For w = 40, column 0 pairs with
            // column 39.
            ASSERT_EQ (left.getPixelAt (x, y), right.getPixelAt (w - 1 - x, y)) << x << "," << y;
            // This becomes true once any left pixel differs from its own mirror. A symmetric plate
            // would pass the mirror assertion trivially, so this guards against that.
            asymmetric = asymmetric || left.getPixelAt (x, y) != left.getPixelAt (w - 1 - x, y);
        }
    // The bevel runs along the left edge only, so the mirror is a different picture.
    EXPECT_TRUE (asymmetric);
}

TEST_F (LookAndFeelTest, RackPlateColoursFollowTheMapChannels)
{
    // 1 x 1 maps painted over 4 x 4: R drives the accent glow (past 1/1.2 it
    // heads for the light accent), G lifts toward white, B sinks toward black.
    const juce::Colour steel (0xFF121316);
    struct Case { juce::uint8 r, g, b; juce::Colour expected; };
    // R = 255 gives 1.2 x 255 / 255 = 1.2, which overshoots the accent by 0.2 toward the light
    // accent. R = 85 gives 1.2 x 85 / 255 = 0.4 of the way from steel to accent. Adding B = 128
    // then sinks that result 128 / 255, about 0.50, toward black.
    const Case cases[] = {
        { 0, 0, 0, steel },
        { 0, 0, 255, juce::Colours::black },
        { 0, 255, 0, juce::Colours::white },
        { 255, 0, 0, lnf.accentColour.interpolatedWith (lnf.accentLightColour, 0.2f) },
        { 85, 0, 0, steel.interpolatedWith (lnf.accentColour, 1.2f * 85.0f / 255.0f) },
        { 85, 0, 128, steel.interpolatedWith (lnf.accentColour, 1.2f * 85.0f / 255.0f)
                          .interpolatedWith (juce::Colours::black, 128.0f / 255.0f) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::formatted ("%d %d %d", c.r, c.g, c.b).toStdString());
        // A single map pixel stretched over 4 x 4 must colour the whole plate, so the opposite
        // corners (0, 0) and (3, 3) are both checked.
        juce::Image map (juce::Image::RGB, 1, 1, false);
        map.setPixelAt (0, 0, juce::Colour (c.r, c.g, c.b));
        const auto image = paint (4, 4, [&] (juce::Graphics& g) { lnf.paintVelaRackPlate (g, { 0.0f, 0.0f, 4.0f, 4.0f }, 0, map); });
        // On failure, the actual colour is printed as a display string.
        EXPECT_TRUE (near (image.getPixelAt (0, 0), c.expected)) << image.getPixelAt (0, 0).toDisplayString (true);
        EXPECT_TRUE (near (image.getPixelAt (3, 3), c.expected));
    }
}

TEST_F (LookAndFeelTest, RackPlateSideOneSwapsAHandMadeMap)
{
    // Left half dark steel, right half full glow.
    juce::Image map (juce::Image::RGB, 2, 1, false);
    map.setPixelAt (0, 0, juce::Colours::black);
    map.setPixelAt (1, 0, juce::Colour (255, 0, 0));
    const auto glow = lnf.accentColour.interpolatedWith (lnf.accentLightColour, 0.2f);

    // Side 1 mirrors the map horizontally, so the glow moves from the right end of the 8 x 2 plate
    // to the left end.
    for (int side : { 0, 1 })
    {
        SCOPED_TRACE (side);
        const auto image = paint (8, 2, [&] (juce::Graphics& g) { lnf.paintVelaRackPlate (g, { 0.0f, 0.0f, 8.0f, 2.0f }, side, map); });
        // A black map pixel gives the steel colour, as the 0, 0, 0 case of the previous test
        // showed.
        EXPECT_TRUE (near (image.getPixelAt (0, 1), side == 0 ? juce::Colour (0xFF121316) : glow));
        EXPECT_TRUE (near (image.getPixelAt (7, 1), side == 0 ? glow : juce::Colour (0xFF121316)));
    }
}

TEST_F (LookAndFeelTest, MissingPlateMapFallsBackToThePlainPlateColour)
{
    // A white background makes the plate colour distinguishable. The rectangle covers x 10 to 29
    // and y 10 to 39.
    const auto image = paint (50, 50, [&] (juce::Graphics& g)
    {
        lnf.paintVelaRackPlate (g, { 10.0f, 10.0f, 20.0f, 30.0f }, 1, juce::Image());
    }, juce::Colours::white);

    // These points are the two inside corners and the centre, so the fallback fills the whole
    // rectangle.
    for (auto [x, y] : { std::pair { 10, 10 }, { 29, 39 }, { 20, 25 } })
        EXPECT_EQ (image.getPixelAt (x, y), lnf.plateColour) << x << "," << y;
    // These points lie one pixel outside on the left, right and bottom, so the fill does not spill
    // past the rectangle.
    for (auto [x, y] : { std::pair { 9, 10 }, { 30, 20 }, { 20, 40 } })
        EXPECT_EQ (image.getPixelAt (x, y), juce::Colours::white) << x << "," << y;
}

//==============================================================================
TEST (AreaDownsample, AveragesWhenReducingAndRepeatsWhenEnlarging)
{
    // This is a plain TEST with no fixture, so it sets up JUCE itself.
    juce::ScopedJuceInitialiser_GUI juce;

    // Three opaque pixels: red, blue, green.
    juce::Image row (juce::Image::ARGB, 3, 1, true);
    row.setPixelAt (0, 0, juce::Colour (255, 0, 0));
    row.setPixelAt (1, 0, juce::Colour (0, 0, 255));
    row.setPixelAt (2, 0, juce::Colour (0, 255, 0));

    // 3 -> 2: cell 0 takes [0, 1), cell 1 takes [1, 3).
    const auto reduced = VelaLookAndFeel::areaDownsample (row, 2, 1);
    ASSERT_EQ (reduced.getFormat(), juce::Image::ARGB);
    ASSERT_EQ (reduced.getBounds(), juce::Rectangle<int> (0, 0, 2, 1));
    EXPECT_TRUE (near (reduced.getPixelAt (0, 0), juce::Colour (255, 0, 0), 1));
    // Cell 1 averages blue and green to (0, 127.5, 127.5). Rounding lands within 1 of (0, 128,
    // 128).
    EXPECT_TRUE (near (reduced.getPixelAt (1, 0), juce::Colour (0, 128, 128), 1));

    // 2 -> 5: cells 0..2 read pixel 0, cells 3..4 read pixel 1.
    juce::Image pair (juce::Image::RGB, 2, 1, false);
    pair.setPixelAt (0, 0, juce::Colour (10, 20, 30));
    pair.setPixelAt (1, 0, juce::Colour (200, 100, 50));
    const auto enlarged = VelaLookAndFeel::areaDownsample (pair, 5, 1);
    for (int x = 0; x < 5; ++x)
        EXPECT_TRUE (near (enlarged.getPixelAt (x, 0), x < 3 ? juce::Colour (10, 20, 30) : juce::Colour (200, 100, 50), 0)) << x;

    // 2 x 2 -> 1 x 1 averages all four, an RGB source counting as opaque.
    juce::Image square (juce::Image::RGB, 2, 2, false);
    square.setPixelAt (0, 0, juce::Colour (0, 0, 0));
    square.setPixelAt (1, 0, juce::Colour (40, 80, 120));
    square.setPixelAt (0, 1, juce::Colour (80, 160, 240));
    square.setPixelAt (1, 1, juce::Colour (120, 0, 40));
    // Averaging the four pixels gives red (0 + 40 + 80 + 120) / 4 = 60, green (0 + 80 + 160 + 0) /
    // 4 = 60 and blue (0 + 120 + 240 + 40) / 4 = 100.
    EXPECT_TRUE (near (VelaLookAndFeel::areaDownsample (square, 1, 1).getPixelAt (0, 0), juce::Colour (60, 60, 100), 1));

    // Alpha is averaged too: opaque white and fully transparent give half-transparent white.
    juce::Image halfClear (juce::Image::ARGB, 2, 1, true);
    halfClear.setPixelAt (0, 0, juce::Colours::white);
    const auto merged = VelaLookAndFeel::areaDownsample (halfClear, 1, 1).getPixelAt (0, 0);
    // Pixel 1 keeps the transparent clear from construction, so the average alpha is (255 + 0) / 2
    // = 127.5.
    EXPECT_NEAR (merged.getAlpha(), 128, 1);
}

//==============================================================================
TEST (WarmColourRule, OnlyBrightSaturatedOrangeToYellowHuesAreWarm)
{
    struct Case { const char* name; juce::uint32 argb; bool warm; };
    // Each rejected case fails a different part of the rule: grey has no saturation, dark amber is
    // too dim, and blue, pink, red at hue 0 and yellow-green at hue 0.2 fall outside the
    // orange-to-yellow range.
    const Case cases[] = {
        { "amber", 0xFFFFB030, true },
        { "orange", 0xFFFF8C1A, true },
        { "grey", 0xFF808080, false },
        { "blue", 0xFF3070E0, false },
        { "accent pink", 0xFFFF2896, false },
        { "red, hue 0", 0xFFFF2020, false },
        { "dark amber, brightest channel 0.29", 0xFF4A3010, false },
        { "yellow-green, hue 0.2", 0xFFCCFF33, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (VelaLookAndFeel::isWarmColour (juce::Colour (c.argb)), c.warm) << c.name;
}

TEST_F (LookAndFeelTest, WarmButtonsGetTheStrongerGlossAndRim)
{
    // Same brightness, warm amber against a cool blue: the gloss over the top
    // of the face and the accent rim are both stronger on the warm one, so
    // the top rows come out relatively brighter than the middle.
    juce::TextButton button ("OK");
    button.setSize (80, 30);
    // Measures brightness at row 3 minus brightness at row 15, both in the centre column, so a
    // stronger gloss near the top gives a larger value.
    const auto topLift = [&] (juce::Colour colour)
    {
        const auto image = paint (80, 30, [&] (juce::Graphics& g) { lnf.drawButtonBackground (g, button, colour, false, false); });
        return image.getPixelAt (40, 3).getPerceivedBrightness() - image.getPixelAt (40, 15).getPerceivedBrightness();
    };
    // The two colours swap their red and blue channels, so their brightest channel is equal. The
    // warm one must beat the cool one by more than 0.02.
    EXPECT_GT (topLift (juce::Colour (0xFF806020)), topLift (juce::Colour (0xFF206080)) + 0.02f);
}

//==============================================================================
TEST_F (LookAndFeelTest, TooltipBoundsFitTheTextAndStayInsideTheParent)
{
    const auto font = VelaLookAndFeel::fontFor (VelaLookAndFeel::getUiMediumTypeface(), 11.0f);
    const juce::String shortText ("Band gain");
    const juce::String longText ("Drag up or down to boost or cut the band; double-click to reset it to 0 dB, "
                                 "right-click for the filter type menu.");
    // The expected width is the text width plus 24 of padding. The height is the font height plus
    // 14.
    const int shortWidth = (int) std::ceil (font.getStringWidthFloat (shortText)) + 24;
    const int height = (int) std::ceil (font.getHeight()) + 14;
    ASSERT_LT (shortWidth, 320);
    // The long text must exceed 320. The 344 expected below is that 320 cap plus the 24 padding.
    ASSERT_GT (font.getStringWidthFloat (longText), 320.0f);

    const juce::Rectangle<int> parent (100, 50, 800, 600); // right 900, bottom 650

    struct Case { const char* name; const juce::String* text; juce::Point<int> at; int x, y, w; };
    // A free tooltip sits 14 right and 18 below the point, so (300, 200) gives (314, 218). At x =
    // 800 the box would reach 814 + 344 = 1158, past 900, so it moves to x = 556. At y = 640 it
    // would start at 658, so it is pulled up to fit above 650. The point (20, 10) is clamped to
    // the parent's corner (100, 50).
    const Case cases[] = {
        { "short, free", &shortText, { 300, 200 }, 314, 218, shortWidth },
        { "long is 344 wide", &longText, { 300, 200 }, 314, 218, 344 },
        { "long pulled left", &longText, { 800, 200 }, 900 - 344, 218, 344 },
        { "short pulled up", &shortText, { 300, 640 }, 314, 650 - height, shortWidth },
        { "left of the parent", &shortText, { 20, 10 }, 100, 50, shortWidth },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto bounds = lnf.getTooltipBounds (*c.text, c.at, parent);
        EXPECT_EQ (bounds, juce::Rectangle<int> (c.x, c.y, c.w, height));
    }
}

TEST_F (LookAndFeelTest, TooltipDrawsItsBodyAndAccentText)
{
    const auto image = paint (120, 26, [&] (juce::Graphics& g) { lnf.drawTooltip (g, "IIIIIIII", 120, 26); });
    // Row 2 lies above the text, so only the body colour shows there.
    EXPECT_EQ (image.getPixelAt (60, 2), juce::Colour (0xFF141416));
    // The text starts 12 px in; somewhere on the middle row the accent shows.
    bool accent = false;
    for (int x = 12; x < 60; ++x)
        accent = accent || looksLikeAccent (image.getPixelAt (x, 13));
    EXPECT_TRUE (accent);
    // Column 6 is inside the 12 px margin before the text starts, so it must also be plain body.
    EXPECT_EQ (image.getPixelAt (6, 13), juce::Colour (0xFF141416));
}

TEST_F (LookAndFeelTest, IdealPopupMenuItemSizes)
{
    int w = 0, h = 0;
    // The second argument marks a separator. Separators get a fixed 50 x 9 regardless of the
    // standard height of 24.
    lnf.getIdealPopupMenuItemSize ({}, true, 24, w, h);
    EXPECT_EQ (w, 50);
    EXPECT_EQ (h, 9);

    const juce::String text ("Vocal Male Lead");
    // A normal item is the text width plus 52 wide and 28 high, not the 24 standard height passed
    // in.
    lnf.getIdealPopupMenuItemSize (text, false, 24, w, h);
    EXPECT_EQ (w, (int) std::ceil (lnf.getPopupMenuFont().getStringWidthFloat (text)) + 52);
    EXPECT_EQ (h, 28);
}

//==============================================================================
TEST_F (LookAndFeelTest, KnobLabelsUseTheirOwnFontsAndColours)
{
    // Each tagged label must look exactly like its text drawn by hand in its
    // own font and colour, whatever font and colour the label itself carries.
    struct Case { const char* name; bool byComponentId; juce::String shown; juce::Font font; juce::Colour colour; };
    // The title label is tagged once by name and once by component ID, and must draw identically
    // both ways. It shows "GAIN" although the label's own text is "gain".
    const Case cases[] = {
        { "knobTitle", false, "GAIN", lnf.velaLabelFont(), juce::Colour (0xFF8C8D95) },
        { "knobTitle", true, "GAIN", lnf.velaLabelFont(), juce::Colour (0xFF8C8D95) },
        { "knobValue", false, "gain", VelaLookAndFeel::fontFor (VelaLookAndFeel::getUiMediumTypeface(), 12.5f),
          juce::Colour (0xFFE6E6EA) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + (c.byComponentId ? " (id)" : " (name)"));
        juce::Label label;
        if (c.byComponentId)
            label.setComponentID (c.name);
        else
            label.setName (c.name);
        label.setText ("gain", juce::dontSendNotification);
        // The label deliberately carries a wrong font, colour and justification, so any of these
        // leaking into drawLabel would change the pixels.
        label.setFont (lnf.getValueFont (20.0f));
        label.setColour (juce::Label::textColourId, juce::Colours::green);
        label.setJustificationType (juce::Justification::topLeft);
        label.setSize (90, 24);

        const auto drawn = paint (90, 24, [&] (juce::Graphics& g) { lnf.drawLabel (g, label); });
        const auto expected = paint (90, 24, [&] (juce::Graphics& g)
        {
            g.setColour (c.colour);
            g.setFont (c.font);
            // The expected drawing is centred without ellipsis, even though the label says
            // topLeft.
            g.drawText (c.shown, juce::Rectangle<int> (0, 0, 90, 24), juce::Justification::centred, false);
        });
        EXPECT_TRUE (identical (drawn, expected));
    }
}

TEST_F (LookAndFeelTest, PlainLabelUsesItsOwnFontColourAndJustification)
{
    juce::Label label;
    label.setText ("gain", juce::dontSendNotification);
    label.setFont (lnf.getValueFont (16.0f));
    label.setColour (juce::Label::textColourId, juce::Colours::lime);
    label.setJustificationType (juce::Justification::centredLeft);
    label.setSize (120, 24);

    const auto drawn = paint (120, 24, [&] (juce::Graphics& g) { lnf.drawLabel (g, label); });

    bool green = false, leftHalfOnly = true;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 120; ++x)
        {
            // Lime drawn over black can only scale green, so any non-black pixel with red or blue
            // would mean another colour was used.
            const auto c = drawn.getPixelAt (x, y);
            if (c == juce::Colours::black)
                continue;
            EXPECT_EQ (c.getRed(), 0);
            EXPECT_EQ (c.getBlue(), 0);
            green = true;
            // Centred-left text of this length must stay within the left 60 of the 120 columns.
            leftHalfOnly = leftHalfOnly && x < 60;
        }
    EXPECT_TRUE (green);
    EXPECT_TRUE (leftHalfOnly);

    // A plain label takes its colour from the look and feel when it has none.
    juce::Label plain;
    // The look and feel is detached again before the label leaves scope.
    plain.setLookAndFeel (&lnf);
    EXPECT_EQ (plain.findColour (juce::Label::textColourId), lnf.textColour);
    plain.setLookAndFeel (nullptr);
}

//==============================================================================
TEST_F (LookAndFeelTest, ColourIdsAndPaletteAreSetAtConstruction)
{
    EXPECT_EQ (lnf.findColour (juce::Slider::textBoxTextColourId), lnf.textColour);
    EXPECT_EQ (lnf.findColour (juce::Slider::textBoxOutlineColourId).getAlpha(), 0);
    EXPECT_EQ (lnf.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xFF151517));
    EXPECT_EQ (lnf.findColour (juce::PopupMenu::highlightedTextColourId), lnf.accentColour.brighter (0.4f));
    // The light accent is the accent pink moved 72% of the way to white.
    EXPECT_EQ (lnf.accentLightColour, juce::Colour (0xFFFF2896).interpolatedWith (juce::Colours::white, 0.72f));
}

TEST_F (LookAndFeelTest, SilkscreenDrawsShadowThenGradientAndNothingForAnEmptyPath)
{
    // An empty path leaves the white background untouched.
    const auto untouched = paint (40, 40, [&] (juce::Graphics& g) { lnf.paintSilkscreen (g, {}, 2.0f); }, juce::Colours::white);
    EXPECT_EQ (untouched.getPixelAt (20, 20), juce::Colours::white);

    juce::Path bar;
    bar.addRectangle (10.0f, 10.0f, 20.0f, 10.0f);
    const auto image = paint (40, 40, [&] (juce::Graphics& g) { lnf.paintSilkscreen (g, bar, 3.0f); }, juce::Colours::white);
    // The bar spans rows 10 to 19. Its top row is near the light end of the gradient and its
    // bottom row near the dark end, with a wider tolerance of 8 where the gradient's last step
    // lands.
    EXPECT_TRUE (near (image.getPixelAt (20, 10), juce::Colour (0xFFEDEFF3), 3));
    EXPECT_TRUE (near (image.getPixelAt (20, 19), juce::Colour (0xFFB4B8C1), 8));
    // The shadow shows below the legend: white under black at 0.55.
    EXPECT_TRUE (near (image.getPixelAt (20, 21), juce::Colours::white.interpolatedWith (juce::Colours::black, 0.55f), 2));
    // By row 23 the shadow has ended and the background shows again.
    EXPECT_EQ (image.getPixelAt (20, 23), juce::Colours::white);
}
