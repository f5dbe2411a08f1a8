/*
 * Builds and drives the window's knob row: five labelled sliders, where SELECT, GAIN, SLOPE and Q
 * show one band and MIX is linked to the mix parameter. A periodic tick calls
 * updateVisualBandReadout, syncKnobsToSelectedBand and updateKnobValueLabels, and each of them
 * returns early when its cached band and values are unchanged. User turns go the other way: GAIN,
 * SLOPE and Q write the selected band through the band model and repaint the graph, and SELECT can
 * carry a shaped band's settings to the band it reaches.
 */
#include "editor/panels/ControlPanel.h"

#include "core/VelaProcessor.h"
#include "editor/EditLinks.h"
#include "editor/graph/GraphView.h"
#include "editor/panels/BandValueText.h"
#include "style/VelaLookAndFeel.h"

#include <cmath>

//==============================================================================
ControlPanel::ControlPanel (VelaProcessor& p, VelaLookAndFeel& laf, GraphView& g)
    : processor (p), lookAndFeel (laf), graph (g)
{
    // The panel itself takes no clicks, but its children still do, so a click between knobs
    // reaches the components underneath.
    setInterceptsMouseClicks (false, true);

    // Names in bandKnobs order; each becomes both the slider's name and its title text.
    static const char* const knobNames[] = { "SELECT", "GAIN", "SLOPE", "Q" };
    for (size_t i = 0; i < bandKnobs.size(); ++i)
        setUpKnob (bandKnobs[i], knobNames[i]);
    setUpKnob (mixKnob, "MIX");

    // SELECT steps through whole band indices 0 to 120.
    selectKnob().slider.setRange (0.0, 120.0, 1.0);
    // styleKnobs also installs the onValueChange callbacks; the setValue calls with
    // dontSendNotification below do not fire them.
    styleKnobs();
    mixKnob.slider.setRange (0.0, 1.0, 0.01);
    mixKnob.slider.setValue (1.0, juce::dontSendNotification);
    // A double-click, or a single click with Alt held, returns MIX to 1.0.
    mixKnob.slider.setDoubleClickReturnValue (true, 1.0, juce::ModifierKeys::altModifier);

    auto& history = processor.getEditHistory();
    // A missing parameter leaves the pointer null: SELECT then gets no link, and selectedBandValue
    // reads band 0.
    selectedBandParameter = processor.parameters.getParameter ("selectedBand");
    if (selectedBandParameter != nullptr)
        selectLink = std::make_unique<SliderEditLink> (*selectedBandParameter, selectKnob().slider, history);
    if (auto* mix = processor.parameters.getParameter ("mix"))
        mixLink = std::make_unique<SliderEditLink> (*mix, mixKnob.slider, history);
    // Taken once the link exists, so the first SELECT turn knows which band it left.
    currentBand = (int) selectKnob().slider.getValue();
    // GAIN, SLOPE and Q start at their defaults; syncedBand starts at -1, so the first sync always
    // moves them to the band's real values.
    setRanges();
}

ControlPanel::~ControlPanel() = default;

void ControlPanel::setUpKnob (Knob& knob, const juce::String& name)
{
    knob.slider.setName (name);
    knob.slider.setBufferedToImage (true);
    knob.title.setText (name, juce::dontSendNotification);
    knob.title.setJustificationType (juce::Justification::centred);
    knob.title.setComponentID ("knobTitle");
    knob.value.setJustificationType (juce::Justification::centred);
    knob.value.setComponentID ("knobValue");
    for (auto* c : std::initializer_list<juce::Component*> { &knob.title, &knob.slider, &knob.value })
        addAndMakeVisible (*c);
}

void ControlPanel::setRanges()
{
    // GAIN covers ±12 dB in 0.1 dB steps, and double-click or Alt-click returns it to 0 dB.
    gainKnob().slider.setRange (-12.0, 12.0, 0.1);
    gainKnob().slider.setValue (0.0, juce::dontSendNotification);
    gainKnob().slider.setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::altModifier);
    slopeKnob().slider.setRange (0.0, 1.0, 0.01);
    slopeKnob().slider.setValue (0.0, juce::dontSendNotification);
    slopeKnob().slider.setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::altModifier);
    qKnob().slider.setRange (0.5, 20.0, 0.001);
    // Q values from 0.5 to 3 take half the knob's travel and 3 to 20 the other half.
    qKnob().slider.setSkewFactorFromMidPoint (3.0);
    qKnob().slider.setValue (BandSettings::kDefaultQ, juce::dontSendNotification);
    qKnob().slider.setDoubleClickReturnValue (true, BandSettings::kDefaultQ, juce::ModifierKeys::altModifier);
}

void ControlPanel::styleKnobs()
{
    const auto accent = lookAndFeel.accentColour;
    for (auto& k : bandKnobs)
    {
        k.title.setFont (VelaLookAndFeel::fontFor (VelaLookAndFeel::getUiMediumTypeface(), 11.5f));
        k.value.setFont (VelaLookAndFeel::fontFor (VelaLookAndFeel::getUiRegularTypeface(), 11.0f));
    }
    mixKnob.title.setFont (lookAndFeel.getCustomLabelFont (9.0f));
    mixKnob.value.setFont (lookAndFeel.getValueFont (9.0f));

    // Titles and values of all five knobs share the accent colour.
    for (auto* k : { &bandKnobs[0], &bandKnobs[1], &bandKnobs[2], &bandKnobs[3], &mixKnob })
        for (auto* label : { &k->title, &k->value })
            label->setColour (juce::Label::textColourId, accent);

    // Only SELECT, GAIN, SLOPE and Q get value callbacks here; index i passes 1, 2 or 3 to tell
    // GAIN, SLOPE and Q apart.
    selectKnob().slider.onValueChange = [this] { selectKnobValueChanged(); };
    for (int i = 1; i <= 3; ++i)
        bandKnobs[(size_t) i].slider.onValueChange = [this, i] { bandKnobValueChanged (i); };

    auto& history = processor.getEditHistory();
    static const char* const editedValues[] = { "move", "gain", "slope", "Q" };
    for (size_t i = 0; i < bandKnobs.size(); ++i)
        bandKnobs[i].slider.recordEditsIn (history, [this, what = editedValues[i]] { return describeBandEdit (what, knobBand()); });
    mixKnob.slider.recordEditsIn (history, [] { return juce::String ("mix"); });
    // qKnobDragging is true only between Q's drag start and its drag end.
    qKnob().slider.onDragStart = [this] { qKnobDragging = true; };
    qKnob().slider.onDragEnd = [this] { qKnobDragging = false; };
}

//==============================================================================
// The parameter's own value rather than the tree's mirror of it: a host
// change of the selection reaches the SELECT knob's attachment before the
// mirror is updated, and the knob must not be set back to the old band.
int ControlPanel::selectedBandValue() const
{
    const auto* p = selectedBandParameter;
    // A missing parameter reads as band 0; any other value is clamped to 0..kNumBands-1.
    return juce::jlimit (0, kNumBands - 1, p != nullptr ? (int) p->convertFrom0to1 (p->getValue()) : 0);
}

int ControlPanel::knobBand() const
{
    // A graph drag in progress (dragBand ≥ 0) takes precedence over the selection.
    return graph.dragBand >= 0 ? graph.dragBand : selectedBandValue();
}

void ControlPanel::updateVisualBandReadout()
{
    // A drag index at or past kNumBands has no band table entry, so the readout keeps its last
    // text.
    if (graph.dragBand >= kNumBands)
        return;
    const int band = knobBand();
    // The knob is moved silently on every call, and currentBand keeps pace so a later SELECT turn
    // starts from this band.
    selectKnob().slider.setValue (band, juce::dontSendNotification);
    currentBand = band;
    // The text is built only when the band changes: the tick asks for it
    // about thirty times a second, and a window at rest must not allocate.
    if (band == readoutBand)
        return;
    readoutBand = band;
    // The table frequency is rounded by GraphView, given " Hz", then prefixed with the band's note
    // name.
    selectKnob().value.setText (BandValueText::withNote (band, GraphView::roundedFreqString (VelaEngine::getBandTable()[(size_t) band].frequency) + " Hz"),
                                juce::dontSendNotification);
}

void ControlPanel::syncKnobsToSelectedBand()
{
    // Same guard as the readout: no table entry, no band parameters to read.
    if (graph.dragBand >= kNumBands)
        return;
    const int band = knobBand();

    // The knobs already show the band's parameters unless the band or one
    // of the parameters changed since: the tick asks some thirty times a
    // second, mostly to learn that nothing did.
    const auto generation = processor.getBandParameterGeneration();
    if (band == syncedBand && generation == syncedGeneration)
        return;
    syncedBand = band;
    syncedGeneration = generation;

    // Thresholds keep the timer from fighting a knob the user is turning.
    auto follow = [] (juce::Slider& knob, double value, double threshold)
    {
        // E.g. GAIN at 3.00 with the band holding 3.04 stays put; 3.10 moves it.
        if (std::abs (knob.getValue() - value) > threshold)
            knob.setValue (value, juce::dontSendNotification);
    };
    const auto shown = processor.getBandModel().readParameters (band);
    follow (gainKnob().slider, shown.gainDb, 0.05);
    follow (slopeKnob().slider, shown.slope, 0.02);
    follow (qKnob().slider, shown.q, 0.0005);
}

juce::String ControlPanel::gainValueText (double gainDb)
{
    // Rounding to tenths first turns a tiny negative such as -0.04 into -0.0, which compares equal
    // to 0.0 and so prints "0.0 dB" rather than "-0.0 dB".
    const double rounded = std::round (gainDb * 10.0) / 10.0;
    return juce::String (rounded == 0.0 ? 0.0 : rounded, 1) + " dB";
}

juce::String ControlPanel::slopeValueText (std::optional<double> slope)
{
    // 12 + 84 · slope, so 0.5 gives "54 dB/o"; no slope reads "12 dB/o".
    return juce::String (slope ? juce::roundToInt (*slope * 84.0 + 12.0) : 12) + " dB/o";
}

juce::String ControlPanel::qValueText (std::optional<double> q)
{
    // One decimal; no Q shows the default Q.
    return juce::String (q.value_or (BandSettings::kDefaultQ), 1);
}

juce::String ControlPanel::mixValueText (double mix)
{
    // MIX 0..1 as a whole percent: 0.5 gives "50%".
    return juce::String (juce::roundToInt (mix * 100.0)) + "%";
}

void ControlPanel::updateKnobValueLabels()
{
    const int band = knobBand();
    const auto shown = processor.getBandModel().readParameters (band);
    // GAIN and MIX come from the sliders, SLOPE and Q from the band model; the last field marks
    // the cache valid so the first call always writes.
    const LabelCache now { band, gainKnob().slider.getValue(), mixKnob.slider.getValue(), shown.slope, (float) shown.q, true };

    if (labelCache.valid && now.band == labelCache.band && now.gain == labelCache.gain && now.mix == labelCache.mix
        && now.slope == labelCache.slope && now.q == labelCache.q)
        return;
    // Labels are rewritten only when the band or one of the four shown values differs from the
    // last call.
    labelCache = now;

    gainKnob().value.setText (gainValueText (now.gain), juce::dontSendNotification);
    slopeKnob().value.setText (slopeValueText (shown.slope), juce::dontSendNotification);
    qKnob().value.setText (qValueText (shown.q), juce::dontSendNotification);
    mixKnob.value.setText (mixValueText (now.mix), juce::dontSendNotification);
}

//==============================================================================
void ControlPanel::bandKnobValueChanged (int knobIndex)
{
    // Writes go to the selected band even while a graph drag shows another one on the knobs.
    const int b = selectedBandValue();
    const double value = bandKnobs[(size_t) knobIndex].slider.getValue();
    auto& bands = processor.getBandModel();
    if (knobIndex == 1)
        bands.setGain (b, (float) value);
    else if (knobIndex == 2)
        bands.setSlope (b, (float) value);
    else if (knobIndex == 3)
        bands.setQ (b, value);
    // Repaints only the graph's area of the window.
    graph.repaintWindow (graph.graphBounds.getSmallestIntegerContainer());
}

void ControlPanel::selectKnobValueChanged()
{
    // The slider value is whole, because SELECT's range has a step of 1.
    const int newBand = (int) selectKnob().slider.getValue();
    const int oldBand = currentBand;
    currentBand = newBand;

    // Turning SELECT away from a shaped band carries the band along; host
    // automation of the selection never moves settings.
    if (selectKnob().slider.isBeingOperated() && newBand != oldBand && oldBand >= 0 && oldBand < kNumBands
        && graph.isBandShaped (oldBand))
    {
        // moveBandSettings returns the band the settings ended on; when that is not the band
        // SELECT reached, SELECT, currentBand and the selectedBand parameter all jump to it, and
        // the parameter write goes through the edit history.
        const int moved = graph.moveBandSettings (oldBand, newBand);
        if (moved != newBand)
        {
            currentBand = moved;
            selectKnob().slider.setValue (moved, juce::dontSendNotification);
            writePlainValue (processor.parameters, processor.getEditHistory(), "selectedBand", (float) moved);
        }
    }

    // Both go through knobBand(), so the knobs and readout show the new band at once instead of on
    // the next tick.
    syncKnobsToSelectedBand();
    updateVisualBandReadout();
}
