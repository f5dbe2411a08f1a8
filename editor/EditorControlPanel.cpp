/*
 * Drives the knob panel: it styles the band and mix knobs, sends SELECT, gain, slope and Q knob
 * moves into the band model, and keeps knobs and value labels following whichever band is being
 * dragged or is selected. knobBand prefers the band under a graph drag over the selection
 * parameter, so every readout follows a drag as it moves. syncKnobsToSelectedBand,
 * updateVisualBandReadout and updateKnobValueLabels write with dontSendNotification, so these
 * refreshes never loop back into the change handlers wired in styleControls. Label text is rebuilt
 * only when a cached snapshot of band, gain, mix, slope and Q differs from the last one.
 */
#include "editor/VelaEditor.h"
#include "editor/graph/GraphView.h"
#include "editor/panels/BandValueText.h"

#include <cmath>

namespace
{
// Converts the parameter's normalised value back into its own range. An absent parameter gives an
// empty optional, so callers can skip the update instead of writing a default.
std::optional<double> plainValue (const juce::RangedAudioParameter* p)
{
    if (p == nullptr)
        return std::nullopt;
    return (double) p->convertFrom0to1 (p->getValue());
}
}

//==============================================================================
void VelaEditor::styleControls()
{
    const auto accent = lookAndFeel.accentColour;
    const auto clear = juce::Colours::transparentBlack;
    for (auto* button : { &isoButton, &resetButton, &helpButton, &scaleButton, &listButton })
    {
        // Help and scale get dimmer text (0.55 alpha) than the other buttons (0.6), and only RESET
        // shows a tinted fill when it is on.
        const bool dim = button == &helpButton || button == &scaleButton;
        button->setColour (juce::TextButton::buttonColourId, clear);
        button->setColour (juce::TextButton::buttonOnColourId, button == &resetButton ? accent.withAlpha (0.3f) : clear);
        button->setColour (juce::TextButton::textColourOffId, accent.withAlpha (dim ? 0.55f : 0.6f));
        button->setColour (juce::TextButton::textColourOnId, accent);
    }
    overlayButton.setColour (juce::TextButton::buttonColourId, clear);
    overlayButton.setColour (juce::TextButton::buttonOnColourId, clear);

    for (auto& k : bandKnobs)
    {
        k.title.setFont (VelaLookAndFeel::fontFor (VelaLookAndFeel::getUiMediumTypeface(), 11.5f));
        k.value.setFont (VelaLookAndFeel::fontFor (VelaLookAndFeel::getUiRegularTypeface(), 11.0f));
    }
    mixKnob.title.setFont (lookAndFeel.getCustomLabelFont (9.0f));
    mixKnob.value.setFont (lookAndFeel.getValueFont (9.0f));

    for (auto* k : { &bandKnobs[0], &bandKnobs[1], &bandKnobs[2], &bandKnobs[3], &mixKnob })
        for (auto* label : { &k->title, &k->value })
            label->setColour (juce::Label::textColourId, accent);

    // Knob 0 is SELECT and has its own handler. Knobs 1 to 3 pass their index so
    // bandKnobValueChanged can tell gain, slope and Q apart.
    selectKnob().slider.onValueChange = [this] { selectKnobValueChanged(); };
    for (int i = 1; i <= 3; ++i)
        bandKnobs[(size_t) i].slider.onValueChange = [this, i] { bandKnobValueChanged (i); };

    // Indexed by knob position, so knob i's undo entry names move, gain, slope or Q. knobBand is
    // called each time an edit is described, so the entry names the band current at that moment
    // rather than the band at wiring time.
    static const char* const editedValues[] = { "move", "gain", "slope", "Q" };
    for (size_t i = 0; i < bandKnobs.size(); ++i)
        bandKnobs[i].slider.recordEditsIn (editHistory(), [this, what = editedValues[i]] { return describeBandEdit (what, knobBand()); });
    mixKnob.slider.recordEditsIn (editHistory(), [] { return juce::String ("mix"); });
    // The flag stays true from drag start to drag end, so the Q knob's gesture state can be
    // checked while it is turning.
    qKnob().slider.onDragStart = [this] { qKnobDragging = true; };
    qKnob().slider.onDragEnd = [this] { qKnobDragging = false; };
}

//==============================================================================
// The parameter's own value rather than the tree's mirror of it: a host
// change of the selection reaches the SELECT knob's attachment before the
// mirror is updated, and the knob must not be set back to the old band.
int VelaEditor::selectedBandValue() const
{
    // Clamped to 0..kNumBands-1 so the result can always index the band table. With no parameter,
    // the fallback 0 gives band 0.
    return juce::jlimit (0, kNumBands - 1, (int) plainParameter ("selectedBand", 0.0f));
}

int VelaEditor::knobBand() const
{
    // A graph drag (dragBand >= 0) takes priority over the selection, so the knobs show the band
    // under the pointer while it moves between slots.
    return graphView->dragBand >= 0 ? graphView->dragBand : selectedBandValue();
}

void VelaEditor::updateVisualBandReadout()
{
    // A dragBand at or beyond the band count would index past the band table, so the readout is
    // left unchanged.
    if (graphView->dragBand >= kNumBands)
        return;
    const int band = knobBand();
    // Written without notification so selectKnobValueChanged does not run and mistake this for a
    // user move. currentBand is set to match so that handler's next comparison starts from this
    // band.
    selectKnob().slider.setValue (band, juce::dontSendNotification);
    currentBand = band;
    selectKnob().value.setText (BandValueText::withNote (band, GraphView::roundedFreqString (VelaEngine::getBandTable()[(size_t) band].frequency) + " Hz"),
                                juce::dontSendNotification);
}

void VelaEditor::syncKnobsToSelectedBand()
{
    if (graphView->dragBand >= kNumBands)
        return;
    const int band = knobBand();

    // Thresholds keep the timer from fighting a knob the user is turning.
    auto follow = [] (juce::Slider& knob, std::optional<double> value, double threshold)
    {
        // An empty optional leaves the knob unchanged. For example, with the gain knob at 3.00, a
        // parameter value of 3.04 is within the 0.05 threshold and is ignored, while 3.10 moves
        // the knob.
        if (value && std::abs (knob.getValue() - *value) > threshold)
            knob.setValue (*value, juce::dontSendNotification);
    };
    follow (gainKnob().slider, plainValue (param (VelaProcessor::getBandParamID (band))), 0.05);
    follow (slopeKnob().slider, plainValue (param (VelaProcessor::getBandSlopeParamID (band))), 0.02);
    follow (qKnob().slider, plainValue (param (VelaProcessor::getBandQParamID (band))), 0.0005);
}

juce::String VelaEditor::gainValueText (double gainDb)
{
    // Rounds to one decimal, then turns a negative zero (e.g. -0.04 rounds to -0.0) into 0.0, so
    // the label never reads "-0.0 dB".
    const double rounded = std::round (gainDb * 10.0) / 10.0;
    return juce::String (rounded == 0.0 ? 0.0 : rounded, 1) + " dB";
}

juce::String VelaEditor::slopeValueText (std::optional<double> slope)
{
    // Maps the stored slope linearly to dB per octave: 0 gives 12, 0.5 gives 54 and 1 gives 96.
    // Without a parameter the label shows 12.
    return juce::String (slope ? juce::roundToInt (*slope * 84.0 + 12.0) : 12) + " dB/o";
}

juce::String VelaEditor::qValueText (std::optional<double> q)
{
    return juce::String (q.value_or (kDefaultQ), 1);
}

juce::String VelaEditor::mixValueText (double mix)
{
    // Shows mix 0..1 as a rounded percentage; for example, 0.756 shows 76%.
    return juce::String (juce::roundToInt (mix * 100.0)) + "%";
}

void VelaEditor::updateKnobValueLabels()
{
    const int band = knobBand();
    // Slope and Q come from the raw parameter atomics of the shown band, while gain and mix come
    // from the knobs. An absent parameter is recorded as -1 so the snapshot comparison still
    // works.
    auto* slopeRaw = eqProcessor.parameters.getRawParameterValue (VelaProcessor::getBandSlopeParamID (band));
    auto* qRaw = eqProcessor.parameters.getRawParameterValue (VelaProcessor::getBandQParamID (band));
    const LabelCache now { band, gainKnob().slider.getValue(), mixKnob.slider.getValue(),
                           slopeRaw != nullptr ? slopeRaw->load() : -1.0f, qRaw != nullptr ? qRaw->load() : -1.0f, true };

    // Skips every setText call when nothing has changed since the last stored snapshot. The
    // snapshot built here always has valid set, so once one is stored, the field comparisons
    // decide.
    if (labelCache.valid && now.band == labelCache.band && now.gain == labelCache.gain && now.mix == labelCache.mix
        && now.slope == labelCache.slope && now.q == labelCache.q)
        return;
    labelCache = now;

    auto optional = [] (std::atomic<float>* raw) { return raw != nullptr ? std::optional<double> (raw->load()) : std::nullopt; };
    gainKnob().value.setText (gainValueText (now.gain), juce::dontSendNotification);
    slopeKnob().value.setText (slopeValueText (optional (slopeRaw)), juce::dontSendNotification);
    qKnob().value.setText (qValueText (optional (qRaw)), juce::dontSendNotification);
    mixKnob.value.setText (mixValueText (now.mix), juce::dontSendNotification);
}

//==============================================================================
void VelaEditor::bandKnobValueChanged (int knobIndex)
{
    // Writes always go to the selection parameter's band. Knob 1 sets gain, 2 sets slope and 3
    // sets Q; any other index only repaints.
    const int b = selectedBandValue();
    const double value = bandKnobs[(size_t) knobIndex].slider.getValue();
    auto& bands = eqProcessor.getBandModel();
    if (knobIndex == 1)
        bands.setGain (b, (float) value);
    else if (knobIndex == 2)
        bands.setSlope (b, (float) value);
    else if (knobIndex == 3)
        bands.setQ (b, value);
    // Repaints only the graph area, rounded out to whole pixels.
    repaint (graphView->graphBounds.getSmallestIntegerContainer());
}

void VelaEditor::selectKnobValueChanged()
{
    // The slider value is truncated to a band index. The old currentBand is kept so the handler
    // can tell whether the band changed.
    const int newBand = (int) selectKnob().slider.getValue();
    const int oldBand = currentBand;
    currentBand = newBand;

    // Turning SELECT away from a shaped band carries the band along; host
    // automation of the selection never moves settings.
    if (selectKnob().slider.isBeingOperated() && newBand != oldBand && oldBand >= 0 && oldBand < kNumBands
        && graphView->isBandShaped (oldBand))
    {
        // moveBandSettings returns the band where the settings actually landed. When that differs
        // from the requested band, the knob, currentBand and the host's selection are all set to
        // it so the three agree.
        const int moved = graphView->moveBandSettings (oldBand, newBand);
        if (moved != newBand)
        {
            currentBand = moved;
            selectKnob().slider.setValue (moved, juce::dontSendNotification);
            setPlainNotifyingHost ("selectedBand", (float) moved);
        }
    }

    // Knobs are refreshed before the readout; both read the band that is now current.
    syncKnobsToSelectedBand();
    updateVisualBandReadout();
}
