// The band menu of the band views (bypass, routing, reset), how a routed or
// bypassed band shows in them, RESET's reach, and the note names beside the
// frequencies.
#include "EditorFixture.h"
#include "editor/graph/GraphPainter.h"
#include "editor/panels/BandListView.h"
#include "editor/panels/BandStripView.h"
#include "editor/panels/BandValueText.h"

namespace
{
// Builds the string from UTF-8 bytes, so the middle dot (\xc2\xb7) in the note texts compares as
// one character with what the views produce.
juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

// What a band's routing looks like everywhere it is kept: the state texts,
// both engines and the saved state block.
struct Routing
{
    // 0 is stereo, 1 mid only and 2 side only, as the menu cases and the badge letters below use
    // them.
    int channel = 0;
    bool bypassed = false;
};

// A routing edit passes only if the processor, the audio engine, the display designer and a fresh
// processor restored from the saved block all report it, so an edit that misses any copy fails
// here.
void expectRoutingEverywhere (VelaProcessor& processor, int band, Routing expected)
{
    EXPECT_EQ (processor.getBandChannel (band), expected.channel);
    EXPECT_EQ (processor.isBandBypassed (band), expected.bypassed);
    const auto expectRouting = [&] (const auto& engine)
    {
        EXPECT_EQ (engine.getBandChannel (band), expected.channel);
        EXPECT_EQ (engine.isBandBypassed (band), expected.bypassed);
    };
    expectRouting (processor.getAudioEngine());
    expectRouting (processor.getDisplayDesigner());

    juce::MemoryBlock block;
    processor.getStateInformation (block);
    // A new processor holds nothing of the tested one, so its values can only come from the block.
    VelaProcessor restored;
    restored.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (restored.getBandChannel (band), expected.channel);
    EXPECT_EQ (restored.isBandBypassed (band), expected.bypassed);
}

class BandMenu : public ::testing::Test
{
protected:
    // Turns the parameter's normalised value back into plain units, so expectations read in dB, Q
    // and slope; the id must name an existing parameter.
    float plain (const juce::String& id)
    {
        auto* p = processor.parameters.getParameter (id);
        return p->convertFrom0to1 (p->getValue());
    }

    // The defaults (Q 2, slope 0.3) differ from the reset values (Q 4.318, slope 0), so a reset
    // shows in every field.
    void shapeBand (int band, float gainDb, int type = Bell, float q = 2.0f, float slope = 0.3f)
    {
        auto& model = processor.getBandModel();
        model.setType (band, type);
        model.setGain (band, gainDb);
        model.setQ (band, q);
        model.setSlope (band, slope);
    }

    juce::ScopedJuceInitialiser_GUI juceInit;
    VelaProcessor processor;
    // Every BandMenu test drives this one list view; the strip test builds its own view.
    BandListView view { &processor, nullptr };
};

struct MenuEntry
{
    juce::String text;
    bool ticked;
    bool separator;
};

// Walks the top-level items, separators included, so indices follow the menu layout: 0 bypass, 2
// stereo, 3 mid, 4 side, 6 reset.
std::vector<MenuEntry> entriesOf (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> entries;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        entries.push_back ({ item.text, item.isTicked, item.isSeparator });
    }
    return entries;
}
} // namespace

TEST_F (BandMenu, ListsItsItemsInOrderWithTheBandsStateTicked)
{
    // Side only and bypassed, so both the bypass and the side item must be ticked.
    processor.setBandRouting (30, 2, true);
    const auto entries = entriesOf (view.createBandMenu (30));

    const MenuEntry expected[] { { "Bypass band", true, false }, { "", false, true },       { "Stereo", false, false },
                                 { "Mid only", false, false },  { "Side only", true, false }, { "", false, true },
                                 { "Reset band", false, false } };
    ASSERT_EQ (entries.size(), std::size (expected));
    for (size_t i = 0; i < entries.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (entries[i].separator, expected[i].separator);
        if (! expected[i].separator)
        {
            EXPECT_EQ (entries[i].text, expected[i].text);
            EXPECT_EQ (entries[i].ticked, expected[i].ticked);
        }
    }

    // Back to stereo and heard: only the stereo item (index 2) is ticked.
    processor.setBandRouting (30, 0, false);
    const auto plainEntries = entriesOf (view.createBandMenu (30));
    EXPECT_FALSE (plainEntries[0].ticked);
    EXPECT_TRUE (plainEntries[2].ticked);
    EXPECT_FALSE (plainEntries[4].ticked);
}

TEST_F (BandMenu, EachChoiceIsOneEditThatEveryCopyOfTheBandAgreesOn)
{
    struct Case
    {
        const char* name;
        Routing before;
        int item;
        Routing after;
        bool resetsValues;
    };
    // Each case starts from its own routing; side only keeps an existing bypass, while reset
    // clears routing and band values together.
    const Case cases[] {
        { "bypass", { 0, false }, RefreshingBandView::bypassItem, { 0, true }, false },
        { "bring back", { 1, true }, RefreshingBandView::bypassItem, { 1, false }, false },
        { "mid only", { 0, false }, RefreshingBandView::midItem, { 1, false }, false },
        { "side only keeps the bypass", { 1, true }, RefreshingBandView::sideItem, { 2, true }, false },
        { "stereo", { 2, false }, RefreshingBandView::stereoItem, { 0, false }, false },
        { "reset band", { 2, true }, RefreshingBandView::resetItem, { 0, false }, true },
    };

    constexpr int band = 44;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The history is cleared first, and the one-step check below relies on shapeBand and
        // setBandRouting leaving no undo step of their own.
        processor.getEditHistory().clear();
        shapeBand (band, 6.0f, LowShelf);
        processor.setBandRouting (band, c.before.channel, c.before.bypassed);

        int edited = -1;
        // Starts at −1, so a choice that never calls back leaves it unequal to the band.
        view.onBandEdited = [&] (int b) { edited = b; };
        view.applyBandMenuChoice (band, c.item);

        EXPECT_EQ (edited, band);
        expectRoutingEverywhere (processor, band, c.after);
        const auto& display = processor.getDisplayDesigner();
        // A 6 dB low shelf stays as it was unless the choice is reset, which returns gain 0, Bell,
        // Q 4.318 and slope 0.
        EXPECT_FLOAT_EQ (plain (VelaProcessor::getBandParamID (band)), c.resetsValues ? 0.0f : 6.0f);
        EXPECT_FLOAT_EQ (display.getBandGain (band), c.resetsValues ? 0.0f : 6.0f);
        EXPECT_EQ (display.getBandType (band), c.resetsValues ? Bell : LowShelf);
        EXPECT_NEAR (plain (VelaProcessor::getBandQParamID (band)), c.resetsValues ? 4.318f : 2.0f, 1e-3f);
        EXPECT_FLOAT_EQ (plain (VelaProcessor::getBandSlopeParamID (band)), c.resetsValues ? 0.0f : 0.3f);

        // One choice is one undo step, and undoing it restores both the routing and the gain.
        ASSERT_EQ (processor.getEditHistory().getNumUndoSteps(), 1u);
        ASSERT_TRUE (processor.getEditHistory().undo());
        expectRoutingEverywhere (processor, band, c.before);
        EXPECT_FLOAT_EQ (plain (VelaProcessor::getBandParamID (band)), 6.0f);
    }
}

TEST_F (BandMenu, AChoiceForABandOutsideTheTableChangesNothing)
{
    // −1 and kNumBands lie just outside the band table, and item 0 and resetItem + 1 just outside
    // the menu's items; none may record an edit.
    for (const int band : { -1, kNumBands })
        view.applyBandMenuChoice (band, RefreshingBandView::bypassItem);
    view.applyBandMenuChoice (3, 0);
    view.applyBandMenuChoice (3, RefreshingBandView::resetItem + 1);
    EXPECT_EQ (processor.getEditHistory().getNumUndoSteps(), 0u);
    EXPECT_EQ (view.createBandMenu (kNumBands).getNumItems(), 0);
}

TEST_F (BandMenu, ARoutedOrBypassedBandShowsSoInTheViews)
{
    shapeBand (20, 4.0f);
    shapeBand (70, -4.0f);
    processor.setBandRouting (20, 1, true);
    processor.setBandRouting (70, 2, false);
    // refreshNow rebuilds the rows at once instead of waiting for a timed refresh.
    view.setBounds (0, 0, 504, 185);
    view.refreshNow();

    // Only the two shaped bands get rows, in band order, so row 0 is band 20.
    ASSERT_EQ (view.numRows(), 2u);
    // Alpha is kept in 8 bits, so the bypassed value can be off by one level.
    EXPECT_NEAR (view.row (0).getAlpha(), VelaLookAndFeel::bypassedBandAlpha, 1.0f / 255.0f); // kept in 8 bits
    EXPECT_FLOAT_EQ (view.row (1).getAlpha(), 1.0f);

    // Brought back, the row is lit again on the next refresh.
    processor.setBandRouting (20, 1, false);
    view.refreshNow();
    EXPECT_FLOAT_EQ (view.row (0).getAlpha(), 1.0f);

    // Stereo has no badge; mid and side show a single letter.
    EXPECT_EQ (RefreshingBandView::Item::routingBadgeText (0), "");
    EXPECT_EQ (RefreshingBandView::Item::routingBadgeText (1), "M");
    EXPECT_EQ (RefreshingBandView::Item::routingBadgeText (2), "S");
}

TEST_F (BandMenu, ARightClickNeverTurnsAStripKnob)
{
    BandStripView strip { &processor, nullptr };
    strip.setBounds (0, 0, 504, 185);
    shapeBand (50, 3.0f);
    strip.refreshNow();
    ASSERT_EQ (strip.numColumns(), 1u);
    auto& knob = strip.column (0).gainKnob;
    const auto before = knob.getValue();

    // A right-button press and a 40 px upward drag from the knob's centre; the knob value, the
    // parameter and the history must all stay as they were.
    const auto centre = knob.getLocalBounds().getCentre().toFloat();
    const auto right = juce::ModifierKeys::rightButtonModifier;
    knob.mouseDown (mouseEventOn (knob, centre, centre, right));
    knob.mouseDrag (mouseEventOn (knob, centre.translated (0.0f, -40.0f), centre, right));
    knob.mouseUp (mouseEventOn (knob, centre.translated (0.0f, -40.0f), centre, right));

    EXPECT_EQ (knob.getValue(), before);
    EXPECT_FLOAT_EQ (plain (VelaProcessor::getBandParamID (50)), 3.0f);
    EXPECT_EQ (processor.getEditHistory().getNumUndoSteps(), 0u);
}

//==============================================================================
class BandMenuInEditor : public EditorFixture
{
};

TEST_F (BandMenuInEditor, ResetClearsEveryBypassAndRouting)
{
    // The editor must be open and prepared before the reset button can be clicked.
    auto& e = openPrepared();
    setBand (10, 5.0f);
    processor.setBandRouting (10, 1, true);
    // Band 99 is routed but neither bypassed nor shaped, so it checks that reset reaches routing
    // alone.
    processor.setBandRouting (99, 2, false);

    click (e.resetButton);

    expectRoutingEverywhere (processor, 10, {});
    expectRoutingEverywhere (processor, 99, {});
    EXPECT_FLOAT_EQ (plain (VelaProcessor::getBandParamID (10)), 0.0f);
    // After reset the audio engine counts no routed bands at all.
    EXPECT_EQ (processor.getAudioEngine().getNumRoutedBands(), 0);

    // One step takes it all back.
    ASSERT_TRUE (processor.getEditHistory().undo());
    expectRoutingEverywhere (processor, 10, { 1, true });
    expectRoutingEverywhere (processor, 99, { 2, false });
}

TEST (NoteNames, StandBeforeTheFrequencyInEveryBandText)
{
    struct Case
    {
        int band;
        const char* valueText; // strip and list
        const char* knobText;  // SELECT knob
    };
    // The list texts and the SELECT knob text round differently: 932 Hz against 930 Hz at band 66,
    // 21.1 kHz against 21k Hz at band 120.
    const Case cases[] {
        { 0, "E0 \xc2\xb7 21 Hz", "E0 \xc2\xb7 21 Hz" },
        { 53, "A4 \xc2\xb7 440 Hz", "A4 \xc2\xb7 440 Hz" },
        { 66, "A#5 \xc2\xb7 932 Hz", "A#5 \xc2\xb7 930 Hz" },
        { 120, "E10 \xc2\xb7 21.1 kHz", "E10 \xc2\xb7 21k Hz" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.band);
        EXPECT_EQ (BandValueText::withNote (c.band, BandValueText::frequency (bandFrequency (c.band))), utf8 (c.valueText));
        EXPECT_EQ (BandValueText::withNote (c.band, GraphView::roundedFreqString (bandFrequency (c.band)) + " Hz"),
                   utf8 (c.knobText));
    }

    // The graph readout adds the gain, two spaces after the frequency.
    EXPECT_EQ (GraphPainter::bandReadoutText (53, Bell, 3.0f), utf8 ("A4 \xc2\xb7 440 Hz  3.0 dB"));
    // A band outside the table gets no note name; the text passes through unchanged.
    EXPECT_EQ (BandValueText::withNote (kNumBands, "1 Hz"), "1 Hz");
}

//==============================================================================
namespace
{
class RoutedGraph : public EditorFixture
{
protected:
    // Each test starts with a prepared editor already open.
    void SetUp() override
    {
        EditorFixture::SetUp();
        openPrepared();
    }

    // A settled picture: the curve eases towards its target over the frames
    // of some 100 ms, and the markers grow or shrink to their sizes.
    juce::Image settledPicture()
    {
        // Runs at least 60 rounds, so the markers finish growing, and keeps going while the curve
        // eases, up to 400 rounds of two pumps each.
        juce::Image image = paintEditor();
        for (int i = 0; i < 400 && (editor->graphView->curveEasing || i < 60); ++i)
        {
            pump (2);
            image = paintEditor();
        }
        // A picture taken while the curve still eases would make the pixel comparisons below
        // unreliable.
        EXPECT_FALSE (editor->graphView->curveEasing);
        return image;
    }

    // A settled frame may come from the cached overlay or be drawn afresh:
    // the two agree within a few levels of antialiasing.
    static bool differ (juce::Colour a, juce::Colour b)
    {
        // Colours count as different only past 12 levels in a channel, which absorbs antialiasing
        // between cached and freshly drawn frames.
        return std::abs (a.getRed() - b.getRed()) > 12 || std::abs (a.getGreen() - b.getGreen()) > 12
            || std::abs (a.getBlue() - b.getBlue()) > 12;
    }

    // Pixels of the graph that differ between two pictures, inside or outside
    // the columns within `radius` of a band's marker.
    int differingPixels (const juce::Image& a, const juce::Image& b, int band, bool nearBand, int radius = 14)
    {
        // Only pixels inside the graph bounds count; with the default radius 14 the band's strip
        // is 29 columns wide around the marker's x.
        const auto gb = editor->graphView->graphBounds.toNearestInt();
        const int cx = juce::roundToInt (editor->graphView->freqToX (bandFrequency (band)));
        int count = 0;
        for (int y = gb.getY(); y < gb.getBottom(); ++y)
            for (int x = gb.getX(); x < gb.getRight(); ++x)
                if ((std::abs (x - cx) <= radius) == nearBand && differ (a.getPixelAt (x, y), b.getPixelAt (x, y)))
                    ++count;
        return count;
    }

    // The leading :: reaches the free helper of the same name, applied to the cache's frequency
    // grid.
    int pointNearest (double hz) const { return ::pointNearest (editor->graphView->responseCache.frequencies, hz); }
};
} // namespace

TEST_F (RoutedGraph, ABypassedBandKeepsOnlyItsHollowMarker)
{
    // At 1.6 kHz this band is neither selected nor in a strip slot, so no other highlight changes
    // the pictures.
    constexpr int band = 76; // 1.6 kHz: neither selected nor a strip slot
    setBand (band, 0.0f);
    const auto flat = settledPicture();

    setBand (band, 8.0f);
    const auto heard = settledPicture();
    processor.setBandRouting (band, 0, true);
    const auto bypassed = settledPicture();

    // Away from the marker the bypassed band draws nothing: no fill, no bump.
    EXPECT_GT (differingPixels (flat, heard, band, false), 1000);
    // The bypassed band must leave the graph outside its marker's columns exactly as flat as at 0
    // dB.
    EXPECT_EQ (differingPixels (flat, bypassed, band, false), 0);
    // Its marker stays, and differs from the one of a heard band.
    EXPECT_GT (differingPixels (flat, bypassed, band, true), 0);
    // The marker of a bypassed band is drawn differently from that of a heard one.
    EXPECT_GT (differingPixels (heard, bypassed, band, true), 0);
}

TEST_F (RoutedGraph, RoutedBandsSplitTheSumIntoMidAndSideCurves)
{
    setBand (40, 6.0f);
    setBand (90, 5.0f);
    const auto stereo = settledPicture();
    // With no routed band the cache holds only one curve and no side data.
    EXPECT_FALSE (editor->graphView->responseCache.routed);
    EXPECT_TRUE (editor->graphView->responseCache.sideDb.empty());

    processor.setBandRouting (40, 2, false);
    const auto routed = settledPicture();
    const auto& cache = editor->graphView->responseCache;
    ASSERT_TRUE (cache.routed);
    const auto p40 = (size_t) pointNearest (bandFrequency (40));
    const auto p90 = (size_t) pointNearest (bandFrequency (90));
    // The side-only band is missing from the mid curve and fully present in the side curve, while
    // the stereo band 90 shows its 5 dB in both.
    EXPECT_NEAR (cache.totalDb[p40], 0.0, 0.1);  // mid: without the side-only band
    EXPECT_NEAR (cache.sideDb[p40], 6.0, 0.15);
    EXPECT_NEAR (cache.totalDb[p90], cache.sideDb[p90], 0.01); // a stereo band is in both
    EXPECT_NEAR (cache.totalDb[p90], 5.0, 0.15);

    // The side curve is drawn in its own colour over the side band, and only
    // while bands are routed.
    auto sideColouredPixels = [this] (const juce::Image& image)
    {
        // Scans 61 columns around band 40 between the 8 dB and 0 dB rows and counts pixels whose
        // blue exceeds their red by more than 40.
        const int x = juce::roundToInt (editor->graphView->freqToX (bandFrequency (40)));
        int count = 0;
        // gainToY (8) is above gainToY (0) on screen, so the loop runs downward from 8 dB to 0 dB.
        for (int py = juce::roundToInt (editor->graphView->gainToY (8.0f)); py < juce::roundToInt (editor->graphView->gainToY (0.0f)); ++py)
            for (int px = x - 30; px <= x + 30; ++px)
            {
                const auto pixel = image.getPixelAt (px, py);
                count += pixel.getBlue() > pixel.getRed() + 40 ? 1 : 0;
            }
        return count;
    };
    EXPECT_EQ (sideColouredPixels (stereo), 0);
    EXPECT_GT (sideColouredPixels (routed), 20);
    // The legend sits in the graph's top-left corner.
    const auto gb = editor->graphView->graphBounds.toNearestInt();
    int legend = 0;
    // The legend region is 20 rows tall and 90 columns wide, starting 30 px right of the graph's
    // left edge.
    for (int py = gb.getY(); py < gb.getY() + 20; ++py)
        for (int px = gb.getX() + 30; px < gb.getX() + 120; ++px)
            legend += routed.getPixelAt (px, py) != stereo.getPixelAt (px, py) ? 1 : 0;
    EXPECT_GT (legend, 20);

    // Unrouted again, one curve: the picture with every band on both channels.
    processor.setBandRouting (40, 0, false);
    const auto back = settledPicture();
    EXPECT_FALSE (editor->graphView->responseCache.routed);
    // Inside and outside counts together cover the whole graph, so undoing the routing restores
    // the stereo picture pixel for pixel.
    EXPECT_EQ (differingPixels (stereo, back, 40, false) + differingPixels (stereo, back, 40, true), 0);
}

TEST_F (RoutedGraph, ARoutedBandsMarkerCarriesItsLetter)
{
    constexpr int band = 76;
    setBand (band, 6.0f);
    const auto stereo = settledPicture();
    // Mid and side each draw a letter beside the marker, compared against the stereo picture.
    for (const int channel : { 1, 2 })
    {
        SCOPED_TRACE (channel);
        processor.setBandRouting (band, channel, false);
        const auto routed = settledPicture();
        // The letter sits just right of and above the marker.
        const int x = juce::roundToInt (editor->graphView->freqToX (bandFrequency (band)));
        const int y = juce::roundToInt (editor->graphView->gainToY (6.0f));
        int letter = 0;
        // The window spans 12 rows above the marker and 10 columns to its right, and needs more
        // than five changed pixels.
        for (int py = y - 14; py < y - 2; ++py)
            for (int px = x + 4; px < x + 14; ++px)
                letter += differ (routed.getPixelAt (px, py), stereo.getPixelAt (px, py)) ? 1 : 0;
        EXPECT_GT (letter, 5);
    }
}
