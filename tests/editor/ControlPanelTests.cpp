// The control panel painted headless at 1280 x 720: the knobs and their value
// labels, how they follow the parameters, the header hardware, the section
// boxes and the floating knobs' plate.
#include "EditorGraphFixture.h"
#include "editor/panels/VelaBandPanel.h"

#include <cmath>

namespace
{
class ControlPanel : public EditorGraph {};

TEST_F (ControlPanel, ValueLabelTexts)
{
    EXPECT_EQ (::ControlPanel::gainValueText (0.0), "0.0 dB");
    EXPECT_EQ (::ControlPanel::gainValueText (-0.04), "0.0 dB"); // never "-0.0"
    EXPECT_EQ (::ControlPanel::gainValueText (6.26), "6.3 dB");
    EXPECT_EQ (::ControlPanel::gainValueText (-12.0), "-12.0 dB");
    const struct { std::optional<double> value; const char* slope; const char* q; } cases[] = {
        { 0.0, "12 dB/o", "0.0" }, { 1.0, "96 dB/o", "1.0" }, { 0.5, "54 dB/o", "0.5" },
        { 0.8, "79 dB/o", "0.8" }, { std::nullopt, "12 dB/o", "4.3" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (::ControlPanel::slopeValueText (c.value), c.slope);
        EXPECT_EQ (::ControlPanel::qValueText (c.value), c.q);
    }
    EXPECT_EQ (::ControlPanel::mixValueText (1.0), "100%");
    EXPECT_EQ (::ControlPanel::mixValueText (0.37), "37%");

    // Through the tick: the labels show the selected band's values.
    auto& e = openPrepared();
    setPlain ("selectedBand", 67.0f);
    setPlain (VelaProcessor::getBandParamID (67), -4.5f);
    setPlain (VelaProcessor::getBandSlopeParamID (67), 0.5f);
    setPlain (VelaProcessor::getBandQParamID (67), 2.0f);
    setPlain ("mix", 0.25f);
    e.timerCallback();
    EXPECT_EQ (e.controls->selectKnob().value.getText(), juce::String (juce::CharPointer_UTF8 ("B5 \xc2\xb7 990 Hz"))); // 987.8 Hz
    EXPECT_EQ (e.controls->gainKnob().value.getText(), "-4.5 dB");
    EXPECT_EQ (e.controls->slopeKnob().value.getText(), "54 dB/o");
    EXPECT_EQ (e.controls->qKnob().value.getText(), "2.0");
    EXPECT_EQ (e.controls->mixKnob.value.getText(), "25%");
    EXPECT_EQ (e.controls->selectKnob().slider.getValue(), 67.0);
}

TEST_F (ControlPanel, KnobsFollowTheParametersOnlyPastTheirThresholds)
{
    auto& e = openPrepared();
    setPlain ("selectedBand", 20.0f);
    struct Case { const char* knob; juce::String id; float start, nudge; bool follows; };
    const Case cases[] = {
        { "GAIN", VelaProcessor::getBandParamID (20), 3.0f, 0.04f, false },
        { "GAIN", VelaProcessor::getBandParamID (20), 3.0f, 0.1f, true },
        { "SLOPE", VelaProcessor::getBandSlopeParamID (20), 0.4f, 0.01f, false },
        { "SLOPE", VelaProcessor::getBandSlopeParamID (20), 0.4f, 0.03f, true },
        { "Q", VelaProcessor::getBandQParamID (20), 2.0f, 0.0002f, false },
        { "Q", VelaProcessor::getBandQParamID (20), 2.0f, 0.002f, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.knob) + " " + juce::String (c.nudge));
        auto& knob = juce::String (c.knob) == "GAIN" ? e.controls->gainKnob().slider
                   : juce::String (c.knob) == "SLOPE" ? e.controls->slopeKnob().slider : e.controls->qKnob().slider;
        setPlain (c.id, c.start);
        e.controls->syncKnobsToSelectedBand();
        const double before = knob.getValue();
        setPlain (c.id, c.start + c.nudge);
        e.controls->syncKnobsToSelectedBand();
        EXPECT_EQ (knob.getValue() != before, c.follows);
    }

    // During a drag of a band outside the table, nothing is touched.
    e.graphView->dragBand = 121;
    setPlain (VelaProcessor::getBandParamID (20), -9.0f);
    e.controls->syncKnobsToSelectedBand();
    e.controls->updateVisualBandReadout();
    EXPECT_GT (e.controls->gainKnob().slider.getValue(), 0.0);
    EXPECT_EQ (e.controls->selectKnob().slider.getValue(), 20.0);
    e.graphView->dragBand = -1;
}

TEST_F (ControlPanel, TurningAKnobWritesThePlainValueToParameterAndDisplayDesigner)
{
    auto& e = openPrepared();
    setPlain ("selectedBand", 33.0f);
    e.controls->syncKnobsToSelectedBand();
    auto& engine = processor.getDisplayDesigner();

    e.controls->gainKnob().slider.setValue (6.0, juce::sendNotificationSync);
    EXPECT_NEAR (plain (VelaProcessor::getBandParamID (33)), 6.0f, 1.0e-4f); // not 12 dB
    EXPECT_FLOAT_EQ (engine.getBandGain (33), plain (VelaProcessor::getBandParamID (33)));

    e.controls->qKnob().slider.setValue (2.5, juce::sendNotificationSync);
    EXPECT_NEAR (plain (VelaProcessor::getBandQParamID (33)), 2.5f, 1.0e-3f);
    EXPECT_NEAR (engine.getBandQ (33), 2.5, 1.0e-3);

    e.controls->slopeKnob().slider.setValue (0.75, juce::sendNotificationSync);
    EXPECT_NEAR (plain (VelaProcessor::getBandSlopeParamID (33)), 0.75f, 1.0e-4f);
    EXPECT_NEAR (engine.getBandSlope (33), 0.75f, 1.0e-4f);
    EXPECT_EQ (plain (VelaProcessor::getBandParamID (34)), 0.0f); // only the selected band

    // Turning SELECT changes the band the knobs show.
    setPlain (VelaProcessor::getBandParamID (50), -2.0f);
    e.controls->selectKnob().slider.setValue (50.0, juce::sendNotificationSync);
    EXPECT_EQ ((int) plain ("selectedBand"), 50);
    EXPECT_EQ (e.controls->currentBand, 50);
    EXPECT_NEAR (e.controls->gainKnob().slider.getValue(), -2.0, 1.0e-6);

    // Q's drag flag, and MIX's double-click value.
    e.controls->qKnob().slider.onDragStart();
    EXPECT_TRUE (e.controls->qKnobDragging);
    e.controls->qKnob().slider.onDragEnd();
    EXPECT_FALSE (e.controls->qKnobDragging);
    EXPECT_EQ (e.controls->mixKnob.slider.getDoubleClickReturnValue(), 1.0);
}

TEST_F (ControlPanel, HeaderHardwareAndSectionBoxesAtScaleOneAndTwo)
{
    const auto boxes = VelaEditor::panelSectionBoxes ({ 48, 503, 1184, 217 });
    EXPECT_EQ (boxes[0], Rect (62, 509, 298, 205));
    EXPECT_EQ (boxes[1], Rect (370, 509, 540, 205));
    EXPECT_EQ (boxes[2], Rect (920, 509, 298, 205));

    auto& e = openPrepared();
    for (float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        const int hardware = e.hardwareRenders, title = e.titleRenders;
        const auto image = paintEditor (scale);
        EXPECT_EQ (e.hardwareRenders, hardware + 1);
        EXPECT_EQ (e.titleRenders, title + 1);
        const int s = (int) scale;
        EXPECT_EQ (e.leftEarImage.getBounds(), Rect (0, 0, 48 * s, 720 * s));
        EXPECT_EQ (e.rightEarImage.getBounds(), Rect (0, 0, 48 * s, 720 * s));
        EXPECT_EQ (e.faceplateImage.getBounds(), Rect (0, 0, 1184 * s, 720 * s));
        EXPECT_EQ (e.titleImage.getBounds(), Rect (0, 0, 1184 * 2 * s, 53 * 2 * s)); // twice the physical scale
        EXPECT_EQ (e.titleKey, Rect (48, 0, 1184, 53));

        // The seam at the left ear, and a section box brighter than the panel beside it.
        EXPECT_EQ (image.getPixelAt (48 * s - 1, 300 * s).getARGB(), 0xFF050608u);
        const auto inBox = image.getPixelAt (70 * s, 600 * s), between = image.getPixelAt (365 * s, 600 * s);
        EXPECT_GE (inBox.getBrightness(), between.getBrightness());

        // A second paint at the same scale reuses every image.
        paintEditor (scale);
        EXPECT_EQ (e.hardwareRenders, hardware + 1);
        EXPECT_EQ (e.titleRenders, title + 1);
    }
}

// One name and one version, both from the build: the header and the about
// card name the product as the plug-in reports it to the host, and the card's
// version is the build's, the one vela-render --version prints. Each text is
// checked by the width of its ink against the width of the expected text.
TEST_F (ControlPanel, HeaderAndAboutCardShowTheBuildsNameAndVersion)
{
    EXPECT_STREQ (VELA_VERSION, JucePlugin_VersionString);
    auto& e = openPrepared();
    EXPECT_EQ (processor.getName(), JucePlugin_Name);

    // Light text on a dark ground: the span from the leftmost to the
    // rightmost column of an area holding a bright pixel.
    auto inkWidth = [] (const juce::Image& image, Rect area)
    {
        int left = area.getRight(), right = area.getX() - 1;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.3f)
                {
                    left = juce::jmin (left, x);
                    right = juce::jmax (right, x);
                }
        return (float) juce::jmax (0, right - left + 1);
    };
    auto textWidth = [] (const juce::Font& font, const juce::String& text)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, text, 0.0f, 0.0f);
        juce::Path outline;
        glyphs.createPath (outline);
        return outline.getBounds().getWidth();
    };

    // The title sits at the left of the header, well clear of the caption and
    // the preset bar on its right.
    const auto window = paintEditor();
    const auto titleFont = VelaLookAndFeel::fontFor (VelaLookAndFeel::getUiSemiBoldTypeface(), 26.0f).withExtraKerningFactor (0.12f);
    EXPECT_NEAR (inkWidth (window, Rect (60, 2, 500, 49)), textWidth (titleFont, processor.getName()), 3.0f);

    // The version line is small: the card is painted four times larger, so
    // that one digit more or less is well beyond the rounding of the ink.
    e.overlays->showAboutCard();
    constexpr int zoom = 4;
    const int x = e.getWidth() / 2 - 170, y = e.getHeight() / 2 - 148;
    juce::Image card (juce::Image::ARGB, 340 * zoom, 296 * zoom, true);
    {
        juce::Graphics g (card);
        g.addTransform (juce::AffineTransform::translation ((float) -x, (float) -y).scaled ((float) zoom));
        e.overlays->paint (g);
    }
    const auto versionFont = VelaLookAndFeel::fontFor (VelaLookAndFeel::getUiRegularTypeface(), 10.0f * zoom);
    EXPECT_NEAR (inkWidth (card, Rect (10, 58, 320, 14) * zoom), textWidth (versionFont, "v" VELA_VERSION), 4.0f);
}

TEST_F (ControlPanel, OverlayPlateBehindTheFloatingKnobs)
{
    auto& e = openPrepared();
    e.setOverlayMode (true);
    juce::Image image (juce::Image::ARGB, 366, 126, true);
    juce::Graphics g (image);
    e.bandPanel->paint (g);
    const auto centre = image.getPixelAt (183, 63);
    EXPECT_EQ (centre.getAlpha(), juce::Colour (0xFF15161A).withAlpha (0.94f).getAlpha());
    EXPECT_EQ (centre.withAlpha (1.0f).getRed(), 0x15);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0); // rounded corner
}
}
