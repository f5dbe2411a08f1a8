// The editor frame without a window: layout, graph geometry, scale rules,
// button wiring, persisted interface state and the destructor's clean-up.
#include "editor/VelaEditor.h"
#include "editor/panels/BandListView.h"
#include "editor/panels/BandStripView.h"
#include "editor/panels/PresetBar.h"
#include "editor/panels/AbSwitch.h"
#include "editor/panels/TutorialOverlay.h"
#include "editor/panels/VelaBandPanel.h"
#include "editor/panels/ViewStyleSwitch.h"
#include "EditorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace
{
using EditorFrame = EditorFixture;

//==============================================================================
TEST_F (EditorFrame, NormalLayoutAtDesignSize)
{
    auto& e = open();
    ASSERT_EQ (e.getWidth(), 1280);
    ASSERT_EQ (e.getHeight(), 720);

    // At the design size the preset bar sits 60 px in from the right edge (976 + 244 = 1220). The
    // layout graph starts at 78, 65 and ends at x 1202 and y 486, which are the edges the mapping
    // test below relies on.
    EXPECT_EQ (e.presetBar->getBounds(), Rect (976, 16, 244, 20));
    EXPECT_EQ (e.graphView->graphBounds, juce::Rectangle<float> (78, 65, 1124, 421));

    // The four knob columns are 132 px apart. Each column stacks a 14 px title at 548, a 108 px
    // slider one pixel lower at 563, and a value label at 672, which is 563 + 108 + 1.
    const int columns[] = { 388, 520, 652, 784 };
    for (size_t i = 0; i < 4; ++i)
    {
        // SCOPED_TRACE adds the column index to any failure reported inside the loop body.
        SCOPED_TRACE (i);
        EXPECT_EQ (e.controls->bandKnobs[i].title.getBounds(), Rect (columns[i], 548, 108, 14));
        EXPECT_EQ (e.controls->bandKnobs[i].slider.getBounds(), Rect (columns[i], 563, 108, 108));
        EXPECT_EQ (e.controls->bandKnobs[i].value.getBounds(), Rect (columns[i], 672, 108, 14));
        EXPECT_TRUE (e.controls->bandKnobs[i].slider.isVisible());
    }

    EXPECT_EQ (e.activeSwitch.getBounds(), Rect (1061, 540, 16, 16));
    // The iso, reset and list buttons step 38 px down a shared column at x 1010. With 30 px
    // buttons that leaves an 8 px gap between them.
    EXPECT_EQ (e.isoButton.getBounds(), Rect (1010, 589, 119, 30));
    EXPECT_EQ (e.resetButton.getBounds(), Rect (1010, 627, 119, 30));
    EXPECT_EQ (e.listButton.getBounds(), Rect (1010, 665, 119, 30));
    EXPECT_EQ (e.controls->mixKnob.slider.getBounds(), Rect (179, 567, 64, 64));
    EXPECT_EQ (e.abSwitch->getBounds(), Rect (184, 659, 54, 18));
    // The help, scale and overlay buttons are 18 px squares that step 21 px leftwards from 1193,
    // all on the same baseline at 689.
    EXPECT_EQ (e.helpButton.getBounds(), Rect (1193, 689, 18, 18));
    EXPECT_EQ (e.scaleButton.getBounds(), Rect (1172, 689, 18, 18));
    EXPECT_EQ (e.overlayButton.getBounds(), Rect (1151, 689, 18, 18));
    EXPECT_EQ (e.viewStyleSwitch->getBounds(), Rect (886, 690, 18, 18));
    // The tutorial is already given the whole editor area while it is hidden, so the default
    // layout shows only the knobs, their buttons and the graph.
    EXPECT_EQ (e.tutorial->getBounds(), e.getLocalBounds());

    EXPECT_FALSE (e.bandPanel->isVisible());
    EXPECT_FALSE (e.viewStyleSwitch->isVisible());
    EXPECT_FALSE (e.bandList->isVisible());
    EXPECT_FALSE (e.bandStrip->isVisible());
    EXPECT_FALSE (e.tutorial->isVisible());
}

TEST_F (EditorFrame, PaintingTheGraphMovesGraphBoundsToTheDrawnArea)
{
    auto& e = open();
    // The image is created cleared (third argument true), so any pixel that paint leaves untouched
    // keeps an alpha below 255 and fails the sampling loop.
    juce::Image image (juce::Image::ARGB, 1280, 720, true);
    juce::Graphics g (image);
    e.paint (g);
    // Painting widens the graph 15 px on each side (78 to 63, 1124 to 1154) and raises its top by
    // 3 px while adding 6 px of height (421 to 427). The bounds that paint leaves behind differ
    // from the layout bounds.
    EXPECT_EQ (e.graphView->graphBounds, juce::Rectangle<float> (63, 62, 1154, 427));

    // The editor is opaque: its paint covers every pixel (ears, faceplate,
    // header, graph, panel). The header is window-coloured away from its
    // text, and a flat graph shows its shade between the grid lines.
    for (int y = 0; y < 720; y += 7)
        for (int x = 0; x < 1280; x += 7)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 255) << x << "," << y;
    EXPECT_EQ (image.getPixelAt (700, 5).getARGB(), e.lookAndFeel.windowColour.getARGB());
    EXPECT_EQ (image.getPixelAt (300, 300).getARGB(), e.lookAndFeel.graphShadeColour.getARGB());

    // Painting in overlay mode keeps the same top and gains the same 6 px over the overlay layout
    // height of 599, giving 605.
    e.setOverlayMode (true);
    e.paint (g);
    EXPECT_EQ (e.graphView->graphBounds, juce::Rectangle<float> (63, 62, 1154, 605));
}

TEST_F (EditorFrame, OverlayLayoutFloatsTheKnobsOverAFullHeightGraph)
{
    auto& e = open();
    // A click on the overlay button sets the mode and also writes the velaOverlay property into
    // the parameter state tree, which the last check reads back.
    click (e.overlayButton);
    ASSERT_TRUE (e.overlayMode);

    // In overlay mode the graph runs down to 65 + 599 = 664, instead of stopping at 486 above the
    // knob row.
    EXPECT_EQ (e.graphView->graphBounds, juce::Rectangle<float> (78, 65, 1124, 599));
    EXPECT_TRUE (e.bandPanel->isVisible());
    // The band panel is centred horizontally: 457 + 366 / 2 = 640, which is half of 1280.
    EXPECT_EQ (e.bandPanel->getBounds(), Rect (457, 514, 366, 126));
    // Knob columns step 90 px from the panel's left inset; the bottom bar
    // centre line lies at 698, its right reference at 1216.
    EXPECT_EQ (e.controls->bandKnobs[0].slider.getBounds(), Rect (473, 545, 64, 64));
    // The band 3 knob sits at 473 + 3 × 90 = 743. Its 80 px title is centred over the 64 px knob:
    // 743 + 32 − 40 = 735.
    EXPECT_EQ (e.controls->bandKnobs[3].title.getBounds(), Rect (735, 530, 80, 14));
    // The mix knob (683 + 15), the A/B switch (689 + 9) and the 24 px buttons (686 + 12) all
    // centre on 698. The help button ends at 1198 + 18 = 1216.
    EXPECT_EQ (e.controls->mixKnob.slider.getBounds(), Rect (96, 683, 30, 30));
    EXPECT_EQ (e.abSwitch->getBounds(), Rect (182, 689, 54, 18));
    EXPECT_EQ (e.helpButton.getBounds(), Rect (1198, 689, 18, 18));
    EXPECT_EQ (e.overlayButton.getBounds(), Rect (1154, 689, 18, 18));
    // Right to left, the list, reset and iso buttons sit 8 px apart (1090 to 1098, 1010 to 1018).
    // The list button ends 16 px before the overlay button.
    EXPECT_EQ (e.listButton.getBounds(), Rect (1098, 686, 40, 24));
    EXPECT_EQ (e.resetButton.getBounds(), Rect (1018, 686, 72, 24));
    EXPECT_EQ (e.isoButton.getBounds(), Rect (954, 686, 56, 24));
    EXPECT_EQ (e.activeSwitch.getBounds(), Rect (870, 690, 16, 16));
    EXPECT_FALSE (e.viewStyleSwitch->isVisible());
    EXPECT_TRUE ((bool) processor.parameters.state.getProperty ("velaOverlay"));
}

TEST_F (EditorFrame, ShortWindowGivesTheHeaderEverythingAndTheGraphNoHeight)
{
    auto& e = open();
    // Both modes are checked because each gives the graph a different height. The mapping calls
    // below run after each resize.
    for (bool overlay : { false, true })
    {
        SCOPED_TRACE (overlay);
        e.overlayMode = overlay;
        e.setSize (1280, 40);
        EXPECT_EQ (e.graphView->graphBounds.getHeight(), 0.0f);
        // A 40 px window is shorter than the header, so the graph is left at y 52 with zero height
        // and no graph space is taken from the header.
        EXPECT_EQ (e.graphView->graphBounds.getY(), 52.0f);
        EXPECT_EQ (e.presetBar->getBounds(), Rect (976, 10, 244, 20));
        // No graph: every mapping collapses instead of dividing by zero.
        EXPECT_EQ (e.graphView->freqToX (1000.0), 0.0f);
        EXPECT_EQ (e.graphView->yToGain (30.0f), 0.0f);
        EXPECT_EQ (e.graphView->bandAtPoint ({ 0.0f, 52.0f }), -1);
    }
}

//==============================================================================
TEST_F (EditorFrame, FreqToXSpansTwentyHertzToTwentyTwoKilohertz)
{
    auto& e = open();
    // The mapping is logarithmic over a 1100:1 span (22000 / 20). 20 Hz lands on the left edge 78
    // and 22 kHz on 78 + 1124 = 1202. Frequencies outside the span clamp to those edges.
    EXPECT_FLOAT_EQ (e.graphView->freqToX (20.0), 78.0f);
    EXPECT_FLOAT_EQ (e.graphView->freqToX (22000.0), 1202.0f);
    EXPECT_FLOAT_EQ (e.graphView->freqToX (5.0), 78.0f);      // clamped
    EXPECT_FLOAT_EQ (e.graphView->freqToX (48000.0), 1202.0f);
    // A4, band 53: 78 + 1124 · log10 (440 / 20) / log10 (1100)
    EXPECT_NEAR (e.graphView->freqToX (bandFrequency (53)), 574.12, 0.01);

    // Gain maps linearly from +12 dB at the top (65) to −12 dB at the bottom (65 + 421 = 486),
    // which puts 0 dB at 275.5. The round trip at 7.3 dB shows that yToGain inverts gainToY.
    EXPECT_FLOAT_EQ (e.graphView->gainToY (12.0f), 65.0f);
    EXPECT_FLOAT_EQ (e.graphView->gainToY (-12.0f), 486.0f);
    EXPECT_FLOAT_EQ (e.graphView->yToGain (65.0f + 421.0f / 2.0f), 0.0f);
    EXPECT_NEAR (e.graphView->yToGain (e.graphView->gainToY (7.3f)), 7.3f, 1.0e-4f);
}

TEST_F (EditorFrame, PickingTakesTheNearestBandWithinFourteenPixels)
{
    auto& e = open();
    const float y = 200.0f;
    // A point 3 px to the right of band 67 still picks band 67. A point at y 40 lies above the
    // graph top at 65 and picks nothing, even though its x matches exactly.
    EXPECT_EQ (e.graphView->bandAtPoint ({ e.graphView->freqToX (bandFrequency (67)) + 3.0f, y }), 67);
    EXPECT_EQ (e.graphView->bandAtPoint ({ e.graphView->freqToX (bandFrequency (67)), 40.0f }), -1); // above the graph

    // Exactly halfway between two neighbours goes to the lower index. Float
    // midpoints are not always exact ties, so use the pairs where they are.
    int ties = 0;
    for (int band = 0; band < kNumBands - 1; ++band)
    {
        const float a = e.graphView->freqToX (bandFrequency (band)), b = e.graphView->freqToX (bandFrequency (band + 1));
        const float mid = (a + b) * 0.5f;
        // Float rounding can make (a + b) / 2 lie nearer one neighbour. Such pairs are skipped so
        // that only genuine ties are tested.
        if (mid - a != b - mid)
            continue;
        ++ties;
        EXPECT_EQ (e.graphView->bandAtPoint ({ mid, y }), band);
        // The next float towards b must already go to the upper band. This shows the tie rule
        // breaks only exact ties.
        EXPECT_EQ (e.graphView->bandAtPoint ({ std::nextafter (mid, b), y }), band + 1);
    }
    // Without at least one exact tie, the loop above would have tested nothing.
    EXPECT_GT (ties, 0);

    // Band 120 sits a few pixels from the right edge; a wide graph leaves room
    // to pass 14 px beyond it inside the graph.
    e.graphView->graphBounds = { 0.0f, 0.0f, 5000.0f, 100.0f };
    const float last = e.graphView->freqToX (bandFrequency (120));
    EXPECT_EQ (e.graphView->bandAtPoint ({ last + 13.9f, 50.0f }), 120);
    // 13.9 px still hits and 14.1 px misses, which puts the pick radius at 14 px.
    EXPECT_EQ (e.graphView->bandAtPoint ({ last + 14.1f, 50.0f }), -1);

    // A zero-width graph maps every band to x = 0: all tie, band 0 wins.
    e.graphView->graphBounds = { 100.0f, 0.0f, 0.0f, 100.0f };
    EXPECT_EQ (e.graphView->nearestBandByX (37.0f), 0);
}

TEST (EditorGeometry, NearestBandToFreqAndStripDefaults)
{
    // nearestBandToFreq clamps: frequencies below the range give band 0 and those above it give
    // band 120, the highest index.
    EXPECT_EQ (GraphView::nearestBandToFreq (440.0), 53);
    EXPECT_EQ (GraphView::nearestBandToFreq (1.0), 0);
    EXPECT_EQ (GraphView::nearestBandToFreq (96000.0), 120);
    // Geometric midpoint of bands 53 and 54: a tie on the log scale, lower wins.
    EXPECT_EQ (GraphView::nearestBandToFreq (std::sqrt (bandFrequency (53) * bandFrequency (54)) * 0.99999), 53);
    EXPECT_EQ (GraphView::nearestBandToFreq (std::sqrt (bandFrequency (53) * bandFrequency (54)) * 1.00001), 54);

    // These six indices are the strip's default slot bands. The reset test expects stripSlotBands
    // to return to them.
    const std::array<int, 6> expected { 19, 34, 51, 67, 86, 103 };
    EXPECT_EQ (GraphView::stripDefaultBands(), expected);
}

TEST (EditorGeometry, RoundedFreqString)
{
    // Zero and negative input both print "0". From 1000 Hz up the text switches to kilohertz, with
    // one decimal below 10k and none from 10k. So 9960 becomes "10k" while 9940 stays "9.9k". Yet
    // 999.6 prints "1000", so the unit is chosen from the input, not from the rounded value.
    const struct { double hz; const char* text; } cases[] = {
        { 20.6, "21" },  { 440.0, "440" }, { 659.26, "660" }, { 987.77, "990" }, { 999.6, "1000" },
        { 1000.0, "1.0k" }, { 1500.0, "1.5k" }, { 9940.0, "9.9k" }, { 9960.0, "10k" }, { 13300.0, "13k" },
        { 21096.0, "21k" }, { 0.0, "0" }, { -3.0, "0" }, { 5.55, "5" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (GraphView::roundedFreqString (c.hz), juce::String (c.text)) << c.hz;
}

TEST_F (EditorFrame, ShapedAndFreeBands)
{
    auto& e = open();
    // The display designer is the engine the graph reads its band state from. Setting values on it
    // directly shapes bands without going through the parameters.
    auto& engine = processor.getDisplayDesigner();
    const int plainBand = 40, slot = 67;
    EXPECT_FALSE (e.graphView->isBandShaped (plainBand));
    EXPECT_TRUE (e.graphView->isBandFree (plainBand));
    EXPECT_FALSE (e.graphView->isBandFree (slot)); // a strip slot band is never free

    // A gain of 0.05 does not count as shaped, but −0.06 does, and once shaped the band is no
    // longer free.
    engine.setBandGain (plainBand, 0.05f);
    EXPECT_FALSE (e.graphView->isBandShaped (plainBand));
    engine.setBandGain (plainBand, -0.06f);
    EXPECT_TRUE (e.graphView->isBandShaped (plainBand));
    EXPECT_FALSE (e.graphView->isBandFree (plainBand));
    engine.setBandGain (plainBand, 0.0f);
    // With its gain back at zero, a band still counts as shaped when its filter type is Notch
    // instead of the default Bell.
    engine.setBandFilterType (plainBand, Notch);
    EXPECT_TRUE (e.graphView->isBandShaped (plainBand));
}

//==============================================================================
TEST_F (EditorFrame, GuiScaleBounds)
{
    auto& e = open();
    // In a plug-in host the requested scale is clamped to the range 0.5 to 2.5. A request of 0.3
    // gives 0.5 and a request of 3.0 gives 2.5.
    const struct { float requested; float expected; } plugin[] = { { 0.3f, 0.5f }, { 3.0f, 2.5f }, { 1.25f, 1.25f } };
    for (const auto& c : plugin)
    {
        e.scaleControl.applyGuiScale (c.requested, false);
        EXPECT_FLOAT_EQ (e.scaleControl.currentGuiScale, c.expected) << c.requested;
    }
    // The scale is applied as the editor's affine transform. With the persist flag false, nothing
    // is written to the state tree.
    EXPECT_FLOAT_EQ (e.getTransform().mat00, 1.25f);
    EXPECT_FALSE (processor.parameters.state.hasProperty ("guiScale"));

    // With the persist flag true, guiScale is stored in the state tree, and a scale of 1 leaves an
    // identity transform.
    e.scaleControl.applyGuiScale (1.0f, true);
    EXPECT_TRUE (e.getTransform().isIdentity());
    EXPECT_DOUBLE_EQ ((double) processor.parameters.state.getProperty ("guiScale"), 1.0);

    // Standalone: the display bounds the scale.
    e.scaleControl.standaloneOverride = true;
    std::optional<Rect> area;
    // The override replaces the display lookup. Returning nullopt means no display is known, which
    // leaves only the 2.5 ceiling.
    e.scaleControl.displayUserAreaOverride = [&area] { return area; };
    // The display cap is the smaller of (width − 40) / 1280 and (height − 110) / 720, raised to at
    // least 0.75. For a 1920 x 1080 display: 1880 / 1280 = 1.469 and 970 / 720 = 1.347, so 1.347.
    // For 1000 x 600 the raw cap of 490 / 720 = 0.68 is raised to 0.75, while the 0.5 floor still
    // applies to requests below it.
    const struct { std::optional<Rect> display; float requested; float expected; } standalone[] = {
        { std::nullopt, 3.0f, 2.5f },                     // no display at all
        { Rect (0, 0, 1920, 1080), 1.7f, 970.0f / 720.0f },
        { Rect (0, 0, 3840, 2160), 1.7f, 1.7f },
        { Rect (0, 0, 8000, 5000), 3.0f, 2.5f },
        { Rect (0, 0, 1000, 600), 0.3f, 0.5f },           // the floor beats a small display
        { Rect (0, 0, 1000, 600), 1.0f, 0.75f },
    };
    for (const auto& c : standalone)
    {
        area = c.display;
        e.scaleControl.applyGuiScale (c.requested, false);
        EXPECT_NEAR (e.scaleControl.currentGuiScale, c.expected, 1.0e-5f) << c.requested;
    }
}

// The standalone window paints its background under a transformed editor
// unless the content holding it is opaque; marked opaque where anything shows
// through, the content would leave old pixels on the screen there.
TEST_F (EditorFrame, TheStandaloneContentIsOpaqueOnlyWhileOpaqueChildrenCoverIt)
{
    auto& e = open();
    e.scaleControl.standaloneOverride = true;
    // A 3840 x 2160 display allows scale 2, so the editor occupies 2560 x 1440 and the case sizes
    // below are based on that.
    e.scaleControl.displayUserAreaOverride = [] { return std::optional<Rect> (Rect (0, 0, 3840, 2160)); };

    juce::Component content, bar;
    content.addAndMakeVisible (e);
    content.addChildComponent (bar);
    e.scaleControl.applyGuiScale (2.0f, false);

    const struct { const char* layout; int barHeight; bool barOpaque; int extraWidth; bool standalone; bool opaque; } cases[] = {
        { "editor alone", 0, true, 0, true, true },
        { "under an opaque bar", 30, true, 0, true, true },
        { "under a bar that lets the window show", 30, false, 0, true, false },
        { "in a wider window", 0, true, 40, true, false },
        { "in a plug-in host", 0, true, 0, false, false },
    };
    for (const auto& c : cases)
    {
        // The content is reset to non-opaque before each case, so the result comes only from
        // keepStandaloneContentOpaque.
        content.setOpaque (false);
        e.scaleControl.standaloneOverride = c.standalone;
        bar.setVisible (c.barHeight > 0);
        bar.setOpaque (c.barOpaque);
        bar.setBounds (0, 0, 2560 + c.extraWidth, c.barHeight);
        // At scale 2, a position of 15 becomes 30, which lands the editor right below a 30 px bar
        // with nothing left uncovered.
        e.setTopLeftPosition (0, c.barHeight / 2); // before the editor's transform
        // An extra 40 px of width leaves a strip of content the editor does not cover, so that
        // case must come out non-opaque.
        content.setSize (2560 + c.extraWidth, 1440 + c.barHeight);
        e.scaleControl.keepStandaloneContentOpaque();
        EXPECT_EQ (content.isOpaque(), c.opaque) << c.layout;
    }
    // The fixture's editor is detached from the local content before that content goes out of
    // scope.
    content.removeChildComponent (&e);
}

TEST_F (EditorFrame, MaxScaleRuleAndScaleMenuThroughTheDisplaySeam)
{
    auto& e = open();
    std::optional<Rect> area;
    e.scaleControl.displayUserAreaOverride = [&area] { return area; };

    // The menu lists 75 % and each 25 % step up to the display cap, never above 200 %, and always
    // keeps 75 % even when the cap is exactly the 0.75 floor. At 1320 x 830 both ratios come to
    // exactly 1.0, so 100 % is included. The 2000 x 2000 case is limited by its width: 1960 / 1280
    // = 1.53.
    const struct { std::optional<Rect> display; float maxScale; std::vector<int> menu; } cases[] = {
        { Rect (0, 0, 1000, 600), 0.75f, { 75 } },                    // raw 0.68 raised to the floor
        { Rect (0, 0, 1920, 1080), 970.0f / 720.0f, { 75, 100, 125 } },
        { Rect (0, 0, 1320, 830), 1.0f, { 75, 100 } },               // exactly 100 % fits
        { Rect (0, 0, 3840, 2160), 2050.0f / 720.0f, { 75, 100, 125, 150, 175, 200 } },
        { Rect (0, 0, 2000, 2000), 1960.0f / 1280.0f, { 75, 100, 125, 150 } }, // width-bound
        { std::nullopt, 2.5f, { 75, 100, 125, 150, 175, 200 } },
    };
    e.scaleControl.standaloneOverride = true;
    for (const auto& c : cases)
    {
        area = c.display;
        EXPECT_NEAR (e.scaleControl.maxScaleForCurrentDisplay(), c.maxScale, 1.0e-5f);
        EXPECT_EQ (e.scaleControl.scaleMenuPercents(), c.menu);
    }

    // Inside a plug-in host the menu ignores the display.
    e.scaleControl.standaloneOverride = false;
    area = Rect (0, 0, 1000, 600);
    // Six entries is the full 75 % to 200 % list, the same list as with no display.
    EXPECT_EQ (e.scaleControl.scaleMenuPercents().size(), 6u);
}

//==============================================================================
TEST_F (EditorFrame, OverlayAndListExcludeEachOther)
{
    auto& e = open();

    // Opening the list shows the strip view, which is the default style, and hides the band knobs.
    // The strip and the list share one area, so switching style moves nothing.
    click (e.listButton);
    ASSERT_TRUE (e.bandListVisible);
    EXPECT_TRUE (e.bandStrip->isVisible()); // strip style is the default
    EXPECT_FALSE (e.bandList->isVisible());
    EXPECT_TRUE (e.viewStyleSwitch->isVisible());
    EXPECT_FALSE (e.controls->bandKnobs[1].slider.isVisible());
    EXPECT_EQ (e.bandStrip->getBounds(), Rect (380, 525, 504, 185));
    EXPECT_EQ (e.bandList->getBounds(), Rect (380, 525, 504, 185));

    // Turning overlay on closes the list and clears the list button's toggle, and the band knobs
    // come back inside the overlay panel.
    click (e.overlayButton);
    EXPECT_TRUE (e.overlayMode);
    EXPECT_FALSE (e.bandListVisible);
    EXPECT_FALSE (e.listButton.getToggleState());
    EXPECT_FALSE (e.bandStrip->isVisible());
    EXPECT_TRUE (e.controls->bandKnobs[1].slider.isVisible());
    EXPECT_TRUE (e.bandPanel->isVisible());

    // The exclusion holds in both directions. Opening the list turns overlay off and also writes
    // velaOverlay back to false.
    click (e.listButton);
    EXPECT_TRUE (e.bandListVisible);
    EXPECT_FALSE (e.overlayMode);
    EXPECT_FALSE (e.overlayButton.getToggleState());
    EXPECT_FALSE (e.bandPanel->isVisible());
    EXPECT_FALSE ((bool) processor.parameters.state.getProperty ("velaOverlay"));

    // The view switch picks the list style, persists it and keeps the area shown.
    click (*e.viewStyleSwitch);
    EXPECT_FALSE (e.bandViewStyle);
    EXPECT_TRUE (e.bandList->isVisible());
    EXPECT_FALSE (e.bandStrip->isVisible());
    EXPECT_FALSE ((bool) processor.parameters.state.getProperty ("bandViewStyle"));
}

TEST_F (EditorFrame, PersistedInterfaceStateIsReadAtConstruction)
{
    // The properties are written to the tree before the editor exists, so the values checked below
    // can only come from the constructor reading them.
    auto& root = processor.parameters.state;
    root.setProperty ("velaOverlay", true, nullptr);
    root.setProperty ("bandViewStyle", false, nullptr);
    root.setProperty ("helpMode", true, nullptr);
    root.setProperty ("guiScale", 1.5, nullptr);
    setPlain ("eqMode", 0.0f);

    auto& e = open();
    EXPECT_TRUE (e.overlayMode);
    EXPECT_TRUE (e.overlayButton.getToggleState());
    // A height of 599 shows that the constructor also ran the overlay layout, not just set the
    // flag.
    EXPECT_EQ (e.graphView->graphBounds.getHeight(), 599.0f);
    EXPECT_FALSE (e.bandViewStyle);
    EXPECT_FALSE (e.viewStyleSwitch->showsStrip);
    EXPECT_TRUE (e.helpMode);
    EXPECT_TRUE (e.helpButton.getToggleState());
    EXPECT_FLOAT_EQ (e.scaleControl.currentGuiScale, 1.5f);
    // Opening the editor selects Master Tube.
    EXPECT_EQ ((int) plain ("eqMode"), (int) MasterTube);

    // Toggling help writes the new value back to the helpMode property straight away.
    click (e.helpButton);
    EXPECT_FALSE (e.helpMode);
    EXPECT_FALSE ((bool) root.getProperty ("helpMode"));
}

TEST_F (EditorFrame, ResetReturnsEveryBandAndTheDisplayDesignerToDefaults)
{
    auto& e = open();
    // The bands cover the first, the last and two inner indices, so the reset loop must reach both
    // ends of the range.
    const int bands[] = { 0, 19, 60, 120 };
    for (int b : bands)
    {
        setPlain (VelaProcessor::getBandParamID (b), 6.5f);
        setPlain (VelaProcessor::getBandQParamID (b), 12.0f);
        setPlain (VelaProcessor::getBandTypeParamID (b), (float) LowCut);
        setPlain (VelaProcessor::getBandSlopeParamID (b), 0.8f);
    }
    // Mirroring copies the off-default parameters into the display designer. The asserts confirm
    // that the designer does not start at its defaults.
    e.mirrorParametersIntoDisplayDesigner();
    auto& engine = processor.getDisplayDesigner();
    ASSERT_EQ (engine.getBandType (60), (int) LowCut);
    ASSERT_FLOAT_EQ (engine.getBandGain (60), 6.5f);
    // A moved strip slot checks that reset also restores the slot bands, not only the parameters.
    e.graphView->stripSlotBands[2] = 55;

    click (e.resetButton);

    auto* q = processor.parameters.getParameter (VelaProcessor::getBandQParamID (0));
    // The Q parameter holds 4.318 snapped to its range's legal grid, while the designer keeps
    // exactly 4.318. The two can therefore differ by up to the snap step.
    const float snappedQ = q->getNormalisableRange().snapToLegalValue (4.318f);
    for (int b = 0; b < kNumBands; ++b)
    {
        SCOPED_TRACE (b);
        EXPECT_EQ (plain (VelaProcessor::getBandParamID (b)), 0.0f);
        EXPECT_NEAR (plain (VelaProcessor::getBandQParamID (b)), snappedQ, 1.0e-4f);
        EXPECT_EQ ((int) plain (VelaProcessor::getBandTypeParamID (b)), (int) Bell);
        EXPECT_EQ (plain (VelaProcessor::getBandSlopeParamID (b)), 0.0f);
        EXPECT_EQ (engine.getBandGain (b), 0.0f);
        EXPECT_EQ (engine.getBandType (b), (int) Bell);
        EXPECT_DOUBLE_EQ (engine.getBandQ (b), 4.318);
        EXPECT_EQ (engine.getBandSlope (b), 0.0f);
        EXPECT_FALSE (e.graphView->isBandShaped (b));
    }
    EXPECT_EQ (e.graphView->stripSlotBands, GraphView::stripDefaultBands());
}

TEST_F (EditorFrame, TickMirrorsParametersButNeverTheDraggedBand)
{
    auto& e = open();
    auto& engine = processor.getDisplayDesigner();
    // The first tick prepares the designer at 44100 Hz and sets its EQ mode to Master Tube.
    e.timerCallback();
    EXPECT_DOUBLE_EQ (e.displayDesignerRate, 44100.0);
    EXPECT_TRUE (engine.isPrepared());
    EXPECT_EQ (engine.getEqMode(), (int) MasterTube);

    setPlain (VelaProcessor::getBandParamID (30), -4.0f);
    setPlain (VelaProcessor::getBandParamID (31), 3.0f);
    setPlain (VelaProcessor::getBandTypeParamID (31), (float) HighShelf);
    // While dragBand names band 31, the tick leaves that band's gain and type alone, so the 9 dB
    // set by the gesture survives the parameter change to 3 dB and HighShelf.
    e.graphView->dragBand = 31;
    engine.setBandGain (31, 9.0f); // the gesture's own value
    e.timerCallback();

    EXPECT_FLOAT_EQ (engine.getBandGain (30), -4.0f);
    EXPECT_FLOAT_EQ (engine.getBandGain (31), 9.0f);
    EXPECT_EQ (engine.getBandType (31), (int) Bell);

    // Once the drag ends, the next tick copies band 31's parameters in as usual.
    e.graphView->dragBand = -1;
    e.timerCallback();
    EXPECT_FLOAT_EQ (engine.getBandGain (31), 3.0f);
    EXPECT_EQ (engine.getBandType (31), (int) HighShelf);
}

TEST_F (EditorFrame, HighlightFollowsHoverAndSelectionWithSixtyMillisecondEasing)
{
    auto& e = open();
    // Both the selected band (from the selectedBand parameter) and the hovered band are highlight
    // targets.
    setPlain ("selectedBand", 10.0f);
    e.graphView->hoveredBand = 20;
    e.animateBandHighlight (1000.0); // first frame counts as 16 ms
    // The easing step is 1 − exp (−dt / 60) with dt in ms. The first frame uses dt = 16, so each
    // target moves from 0 to 0.2341.
    const float first = 1.0f - std::exp (-16.0f / 60.0f);
    EXPECT_NEAR (e.graphView->bandHighlight[10], first, 1.0e-5f);
    EXPECT_NEAR (e.graphView->bandHighlight[20], first, 1.0e-5f);
    EXPECT_EQ (e.graphView->bandHighlight[11], 0.0f);
    EXPECT_TRUE (e.graphView->highlightAnimating);

    e.animateBandHighlight (6000.0); // a long stall counts as 100 ms
    // The 5000 ms gap is treated as 100 ms, so the step factor is 1 − exp (−1.667) = 0.811 of the
    // remaining distance, not a jump to 1.
    EXPECT_NEAR (e.graphView->bandHighlight[10], first + (1.0f - first) * (1.0f - std::exp (-100.0f / 60.0f)), 1.0e-5f);

    for (double t = 6016.0; t < 7000.0; t += 16.0)
        e.animateBandHighlight (t);
    // After about a second of 16 ms frames the value is exactly 1.0 and highlightAnimating clears,
    // so the animation stops calling for frames.
    EXPECT_EQ (e.graphView->bandHighlight[10], 1.0f);
    EXPECT_FALSE (e.graphView->highlightAnimating);

    e.graphView->hoveredBand = -1;
    e.graphView->dragBand = 50;
    e.animateBandHighlight (7016.0);
    // The dragged band is set to full highlight in one frame, while band 20, no longer hovered,
    // starts easing back down.
    EXPECT_EQ (e.graphView->bandHighlight[50], 1.0f); // the dragged band lights at once
    EXPECT_LT (e.graphView->bandHighlight[20], 1.0f);
}

TEST_F (EditorFrame, GraphRepaintPacing)
{
    auto& e = open();
    e.lastGraphRepaintTime = 1000.0;

    // Idle: nothing moves, nothing is repainted.
    e.paceGraphRepaint (false, 2000.0);
    // Nothing changed and nothing was requested, so even a second later the repaint time stays at
    // 1000.
    EXPECT_EQ (e.lastGraphRepaintTime, 1000.0);

    // Only the analyser moved: 24 ms pacing.
    e.paceGraphRepaint (true, 1020.0);
    EXPECT_EQ (e.lastGraphRepaintTime, 1000.0);
    e.paceGraphRepaint (true, 1024.0);
    EXPECT_EQ (e.lastGraphRepaintTime, 1024.0);

    // A request from a gesture: 15 ms pacing, and the request is consumed.
    e.graphView->graphRepaintRequested = true;
    // 1038 − 1024 = 14 ms is under the 15 ms gesture interval, so the request waits. At 1039 it is
    // served and cleared.
    e.paceGraphRepaint (false, 1038.0);
    EXPECT_TRUE (e.graphView->graphRepaintRequested);
    e.paceGraphRepaint (false, 1039.0);
    EXPECT_FALSE (e.graphView->graphRepaintRequested);
    EXPECT_EQ (e.lastGraphRepaintTime, 1039.0);

    // A drag repaints at 15 ms and remembers that it did; when it ends the
    // flag is cleared at once.
    e.graphView->dragBand = 12;
    // 1054 − 1039 = 15 ms, so a drag repaints on time and also sets repaintDeferred.
    e.paceGraphRepaint (false, 1054.0);
    EXPECT_TRUE (e.repaintDeferred);
    EXPECT_EQ (e.lastGraphRepaintTime, 1054.0);
    e.graphView->dragBand = -1;
    // Only 2 ms after the last repaint, ending the drag still clears repaintDeferred straight
    // away.
    e.paceGraphRepaint (false, 1056.0);
    EXPECT_FALSE (e.repaintDeferred);

    // Without a graph nothing is timed, but a drag is still remembered.
    e.graphView->graphBounds = {};
    e.graphView->dragBand = 3;
    e.paceGraphRepaint (true, 5000.0);
    EXPECT_TRUE (e.repaintDeferred);
    EXPECT_EQ (e.lastGraphRepaintTime, 1054.0);
}

//==============================================================================
struct GestureLog : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    // Only gesture ends are recorded, as parameter indices in call order, so the test can check
    // the order in which the editor closes them.
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ended.push_back (index); }
    std::vector<int> ended;
};

TEST_F (EditorFrame, ClosingSwitchesAuditionOffAndEndsGesturesNewestFirst)
{
    GestureLog log;
    processor.addListener (&log);

    auto& e = open();
    auto* a = processor.parameters.getParameter (VelaProcessor::getBandParamID (5));
    auto* b = processor.parameters.getParameter (VelaProcessor::getBandQParamID (5));
    // An edit is opened with two parameter changes inside it. dragEditOpen marks it as a drag
    // still in progress when the editor is destroyed.
    e.editHistory().beginEdit ("drag");
    e.graphView->dragEditOpen = true;
    e.editHistory().setPlainValue (*a, 3.0f);
    e.editHistory().setPlainValue (*b, 2.0f);
    // The graph's audition flag and the processor's isolate request are both set, as if audition
    // were lit.
    e.graphView->isolateActive = true;
    processor.isolateRequested.store (true);

    // Destroying the editor clears the isolate request and ends the two gestures in reverse order,
    // b before a.
    editor.reset();
    EXPECT_FALSE (processor.isolateRequested.load());
    EXPECT_EQ (log.ended, (std::vector<int> { b->getParameterIndex(), a->getParameterIndex() }));

    // Without audition lit, closing leaves the flag to its owner.
    open();
    // The new editor never lit audition, so its destruction leaves the processor's flag as it was.
    processor.isolateRequested.store (true);
    editor.reset();
    EXPECT_TRUE (processor.isolateRequested.load());
    // The listener is removed before log goes out of scope.
    processor.removeListener (&log);
}

TEST_F (EditorFrame, TutorialStartsOnFirstUseAndFinishingWritesTheMarker)
{
    const auto marker = TutorialController::markerFile();
    // The marker file lives under XDG_CONFIG_HOME, which points at the fixture's configDir.
    EXPECT_EQ (marker, configDir.getChildFile ("kiteeq").getChildFile ("tutorial.seen"));
    {
        unsetenv ("XDG_CONFIG_HOME"); // falls back to the home configuration folder
        EXPECT_EQ (TutorialController::markerFile(),
                   juce::File ("~/.config").getChildFile ("kiteeq").getChildFile ("tutorial.seen"));
        // The variable is restored so that later marker lookups in this test resolve under
        // configDir again.
        setenv ("XDG_CONFIG_HOME", configDir.getFullPathName().toRawUTF8(), 1);
    }

    // Seen before: no tutorial.
    auto& seen = open();
    // Pumping the message loop for 600 ms lets the delayed tutorial start run. With the marker
    // present it shows nothing.
    pump (600);
    EXPECT_FALSE (seen.tutorial->isVisible());
    editor.reset();

    // Deleting the marker makes the next editor treat this as first use.
    ASSERT_TRUE (marker.deleteFile());
    auto& e = open();
    click (e.listButton); // the tour restores the list state it found
    pump (600);
    ASSERT_TRUE (e.tutorial->isVisible());
    EXPECT_EQ (e.tutorial->currentStep, 0);
    EXPECT_EQ (e.tutorial->getBounds(), e.getLocalBounds());
    // The marker is not written when the tour starts, only when it ends.
    EXPECT_FALSE (marker.exists());

    // The list is hidden during the tour. Skipping then restores the visible list found at the
    // start, and only then writes the marker.
    e.setBandListVisible (false);
    click (e.tutorial->skipButton);
    EXPECT_FALSE (e.tutorial->isVisible());
    EXPECT_TRUE (e.bandListVisible);
    ASSERT_TRUE (marker.existsAsFile());
    EXPECT_EQ (marker.loadFileAsString(), "seen\r\n");
}

TEST_F (EditorFrame, EditorClosedBeforeTheDelayedTutorialStartIsHarmless)
{
    // The marker is removed, so the editor schedules its delayed tutorial start.
    ASSERT_TRUE (TutorialController::markerFile().deleteFile());
    open();
    editor.reset();
    // The pending start fires after the editor is gone. It neither crashes nor writes the marker.
    pump (600); // the 450 ms start fires with the editor gone
    EXPECT_FALSE (TutorialController::markerFile().exists());
}
}
