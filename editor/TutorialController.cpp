#include "editor/TutorialController.h"

#include "core/StoredNames.h"
#include "editor/VelaEditor.h"
#include "editor/panels/ControlPanel.h"
#include "editor/graph/GraphView.h"
#include "editor/panels/AbSwitch.h"
#include "editor/panels/BandListView.h"
#include "editor/panels/BandStripView.h"
#include "editor/panels/TutorialOverlay.h"

#include <optional>

namespace
{
using Rect = juce::Rectangle<int>;

// The union of two controls, or the one that has a size when the other has
// collapsed (a hidden or not yet laid-out control must not drag the
// spotlight to the origin).
Rect unionOfShown (Rect a, Rect b)
{
    const auto collapsed = [] (Rect r) { return r.getWidth() < 1 || r.getHeight() < 1; };
    if (collapsed (a))
        return b;
    if (collapsed (b))
        return a;
    return a.getUnion (b);
}

// Writes one band's shape straight into an engine, in the order the setters
// expect (the type first: switching to a cut resets its Q).
void shapeDisplayBand (DisplayDesigner& engine, int band, int type, std::optional<float> gainDb, double q, float slope)
{
    engine.setBandFilterType (band, type);
    if (gainDb.has_value())
        engine.setBandGain (band, *gainDb);
    engine.setBandQ (band, q);
    engine.setBandSlope (band, slope);
}
}

//==============================================================================
TutorialController::TutorialController (VelaEditor& e) : editor (e) {}

void TutorialController::setUp()
{
    editor.tutorial->lookAndFeel = &editor.lookAndFeel;

    auto graph = [this]
    {
        const auto g = editor.graphView->graphBounds;
        return Rect (juce::roundToInt (g.getX()) + 6, juce::roundToInt (g.getY()) + 6,
                     juce::jmax (0, juce::roundToInt (g.getWidth()) - 12),
                     juce::jmax (0, juce::roundToInt (g.getHeight()) - 12));
    };
    auto abSwitchArea = [this] { return TutorialOverlay::expanded (editor.abSwitch->getBounds(), 8); };
    auto bandKnobArea = [this]
    {
        // Widened upward and downward so the knob titles and value labels are lit too.
        const auto knobs = unionOfShown (editor.controls->selectKnob().slider.getBounds(), editor.controls->qKnob().slider.getBounds());
        return Rect (knobs.getX() - 8, knobs.getY() - 22,
                     juce::jmax (0, knobs.getWidth() + 16), juce::jmax (0, knobs.getHeight() + 44));
    };
    auto listButtonArea = [this] { return TutorialOverlay::expanded (editor.listButton.getBounds(), 6); };
    auto bandListArea = [this]
    {
        return editor.bandList->isVisible() ? TutorialOverlay::expanded (editor.bandList->getBounds(), 8) : Rect();
    };
    auto isoArea = [this] { return TutorialOverlay::expanded (editor.isoButton.getBounds(), 6); };
    auto helpAndScaleArea = [this]
    {
        return TutorialOverlay::expanded (unionOfShown (editor.helpButton.getBounds(), editor.scaleButton.getBounds()), 6);
    };
    auto header = [this] { return Rect (48, 0, juce::jmax (0, editor.getWidth() - 96), 50); };

    auto endDemo = [this]
    {
        if (demoActive)
            demoReset();
    };
    auto demoBoost = [this, endDemo]
    {
        endDemo();
        demoBell();
    };
    auto demoBoostAndCuts = [this, demoBoost]
    {
        demoBoost();
        demoCuts();
    };
    auto hideBandViews = [this]
    {
        if (editor.bandListVisible)
            editor.setBandListVisible (false);
    };
    auto showBandViews = [this]
    {
        // The floating knob panel and the band views exclude each other:
        // opening the list here would silently leave overlay mode, so in
        // overlay mode the step only points at the LIST button.
        if (! editor.bandListVisible && ! editor.overlayMode)
            editor.setBandListVisible (true);
    };

    editor.tutorial->steps = {
        { "121 bands. Zero phase problems.",
          "Using physics, we calculated how sound travels through space and chose the exact frequencies that "
          "align with it. The result: none of the phase problems of typical digital EQs - no hollowness, no weak "
          "low end, no lost dynamics. Just musicality.",
          graph, endDemo, {} },
        { "Work the graph",
          "Click to select, drag to shape - like this boost. Drag sideways to move a band (it carries its settings "
          "and hops over others). Right-click a band for filter types.",
          graph, demoBoost, {} },
        { "Instant cuts",
          "Drag DOWN below 60 Hz for a rumble-killing Low Cut, or grab the top above 16 kHz for a High Shelf - "
          "down to tuck the air, up to lift it. Both are on screen now.",
          graph, demoBoostAndCuts, {} },
        { "A / B",
          "Two full setting slots. Click the other letter to compare instantly; right-click copies your current "
          "sound across.",
          abSwitchArea, {}, {} },
        { "The band controls",
          "SELECT moves through bands (and carries a shaped one with it). GAIN, SLOPE and Q sculpt whichever band "
          "is selected.",
          bandKnobArea, hideBandViews, {} },
        { "The band list",
          "Press TAB - or this button - and every band becomes an editable row: click one to select it, drag its "
          "numbers, switch type in place. Prefer knobs? The little switch flips it into a console channel strip - "
          "same bands, two lenses.",
          listButtonArea, showBandViews, bandListArea },
        { "Isolate",
          "ISO - or the S key - auditions the selected band by itself. Press it again to come back.",
          isoArea, {}, {} },
        { "Help & size",
          "Latch ? and hover anything for an explanation. The arrows resize the whole plugin for your display.",
          helpAndScaleArea, {}, {} },
        { "This menu",
          "Right-click the header any time for Help (Quick Start and this tutorial) and UI Scale.",
          header, {}, {} },
    };
}

//==============================================================================
// Every start of the tour comes through here: the first-run start and the
// header menu's "Tutorial" item.
void TutorialController::start()
{
    if (editor.tutorial->isVisible())
        return;

    listVisibleBeforeTutorial = editor.bandListVisible;
    editor.tutorial->setBounds (editor.getLocalBounds());
    editor.tutorial->lastShownStep = -1;
    editor.tutorial->currentStep = 0;
    editor.tutorial->setVisible (true);
    editor.tutorial->toFront (true);
    editor.tutorial->refresh();
}

void TutorialController::finish()
{
    if (demoActive)
        demoReset();
    if (editor.bandListVisible != listVisibleBeforeTutorial)
        editor.setBandListVisible (listVisibleBeforeTutorial);
    writeMarker();
}

juce::File TutorialController::markerFile()
{
    // This JUCE resolves the configuration folder from user-dirs.dirs only, so
    // XDG_CONFIG_HOME is looked at here first, as the XDG rules ask.
    const auto xdg = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    const auto base = juce::File::isAbsolutePath (xdg)
                          ? juce::File (xdg)
                          : juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    return base.getChildFile (StoredNames::configFolder).getChildFile ("tutorial.seen");
}

bool TutorialController::writeMarker()
{
    const auto target = markerFile();
    if (! target.getParentDirectory().createDirectory())
        return false;

    juce::TemporaryFile temp (target);
    if (! temp.getFile().replaceWithText ("seen\r\n", false, false, "\r\n"))
        return false;
    return temp.overwriteTargetFileWithTemporary();
}

//==============================================================================
// The demonstration lives in the display designer only: the parameters, the
// host and the audio never see it, and the editor tick stops mirroring the
// parameters while it is up.
void TutorialController::demoBell()
{
    demoActive = true;
    shapeDisplayBand (editor.eqProcessor.getDisplayDesigner(), GraphView::nearestBandToFreq (240.0), Bell, 5.0f, BandSettings::kDefaultQ, 0.0f);
    showDemoChange();
}

void TutorialController::demoCuts()
{
    demoActive = true;
    auto& engine = editor.eqProcessor.getDisplayDesigner();
    // The low cut keeps whatever gain its band had: a cut has no gain of its own.
    shapeDisplayBand (engine, GraphView::nearestBandToFreq (45.0), LowCut, std::nullopt, 0.707, 4.0f / 9.0f);
    shapeDisplayBand (engine, GraphView::nearestBandToFreq (12500.0), HighShelf, -4.0f, 0.707, 0.0f);
    showDemoChange();
}

void TutorialController::demoReset()
{
    demoActive = false;
    auto& engine = editor.eqProcessor.getDisplayDesigner();
    auto raw = [this] (const juce::String& id, float fallback)
    {
        auto* v = editor.eqProcessor.parameters.getRawParameterValue (id);
        return v != nullptr ? v->load() : fallback;
    };

    // Unconditional copies (the setters clamp gain and Q to the engine's
    // ranges), so every band ends exactly on its parameters.
    for (int band = 0; band < kNumBands; ++band)
    {
        shapeDisplayBand (engine, band,
                          (int) raw (VelaProcessor::getBandTypeParamID (band), (float) engine.getBandType (band)),
                          raw (VelaProcessor::getBandParamID (band), engine.getBandGain (band)),
                          raw (VelaProcessor::getBandQParamID (band), (float) engine.getBandQ (band)),
                          raw (VelaProcessor::getBandSlopeParamID (band), engine.getBandSlope (band)));
    }
    showDemoChange();
}

void TutorialController::showDemoChange()
{
    if (editor.bandListVisible)
    {
        editor.bandList->refreshNow();
        editor.bandStrip->refreshNow();
    }
    editor.repaint (editor.graphView->graphBounds.toNearestInt());
}
