/*
 * Builds and drives the console strip. Each Column owns four rotary knobs, mirrors its band's
 * values into them and writes knob moves back through setGain, setQ, setSlope and moveBand. The
 * updating flag is true while pullValues and freqChanged set knob values, and canEdit refuses
 * edits then, so these updates never come back as edits. The FREQ knob holds a band slot index,
 * not a frequency: turning it moves the band, then snaps the knob to wherever the band ended up.
 * BandStripView lays the columns side by side at kColumnWidth in a horizontally scrolling
 * viewport.
 */
#include "editor/panels/BandStripView.h"

#include "core/VelaProcessor.h"
#include "editor/panels/BandValueText.h"
#include "style/VelaLookAndFeel.h"

namespace
{
juce::Font regularFont (float height)
{
    return VelaLookAndFeel::fontFor (VelaLookAndFeel::getUiRegularTypeface(), height);
}
} // namespace

//==============================================================================
BandStripView::Column::Column (BandStripView& view) : Item (view)
{
    setTooltip ("Console channel \xe2\x80\x94 GAIN, FREQ, Q and SLOPE knobs; FREQ walks the band along the spectrum");
    setUpKnobs();
}

void BandStripView::Column::setUpKnobs()
{
    // On drag start a knob sets userDragging and resets lastFreqTarget to the current band. On
    // drag end it hands off to finishDragAndRefreshSoon.
    for (auto* knob : knobs())
    {
        knob->setSliderStyle (juce::Slider::RotaryHorizontalDrag);
        knob->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        knob->setBufferedToImage (true);
        knob->onDragStart = [this]
        {
            owner.userDragging = true;
            lastFreqTarget = bandIndex;
        };
        knob->onDragEnd = [this] { owner.finishDragAndRefreshSoon(); };
        // Lets this Column see presses and moves over its knobs as well, which is why mouseDown
        // checks eventComponent.
        knob->addMouseListener (this, false);
        addAndMakeVisible (*knob);
    }

    if (owner.processor != nullptr)
    {
        const std::pair<OperatedSlider*, const char*> edited[] { { &gainKnob, "gain" }, { &freqKnob, "move" }, { &qKnob, "Q" },
                                                                 { &slopeKnob, "slope" } };
        for (auto [knob, what] : edited)
            knob->recordEditsIn (owner.processor->getEditHistory(), [this, what = what] { return describeBandEdit (what, bandIndex); });
    }

    gainKnob.setRange (-12.0, 12.0, 0.01);
    // An alt double-click returns the gain to 0 dB.
    gainKnob.setDoubleClickReturnValue (true, 0.0, juce::ModifierKeys::altModifier);
    qKnob.setRange (0.5, 20.0, 0.001);
    // Puts Q 2 at the middle of the knob's travel between 0.5 and 20.
    qKnob.setSkewFactorFromMidPoint (2.0);
    // Values are slot indices; freqChanged clamps them to the last band.
    freqKnob.setRange (0.0, 120.0, 1.0);
    // 620 px for the full 120-step range is about 5 px per slot. The slope's 220 px for 9 steps is
    // about 24 px per step.
    freqKnob.setMouseDragSensitivity (620);
    slopeKnob.setRange (0.0, 9.0, 1.0);
    slopeKnob.setMouseDragSensitivity (220);

    gainKnob.onValueChange = [this]
    {
        if (canEdit())
        {
            setGain ((float) gainKnob.getValue());
            bandValueEdited();
        }
    };
    qKnob.onValueChange = [this]
    {
        if (canEdit())
        {
            setQ (qKnob.getValue());
            bandValueEdited();
        }
    };
    slopeKnob.onValueChange = [this]
    {
        if (canEdit())
        {
            // Knob steps 0..9 are stored as 0..1: step 3 becomes 0.333.
            setSlope ((float) (slopeKnob.getValue() / 9.0));
            bandValueEdited();
        }
    };
    freqKnob.onValueChange = [this] { freqChanged(); };
}

bool BandStripView::Column::canEdit() const
{
    return ! updating && bandIndex >= 0 && owner.processor != nullptr;
}

void BandStripView::Column::bandValueEdited()
{
    if (owner.onBandEdited)
        owner.onBandEdited (bandIndex);
    repaint();
}

void BandStripView::Column::freqChanged()
{
    if (! canEdit())
        return;

    const int target = juce::jlimit (0, kNumBands - 1, juce::roundToInt (freqKnob.getValue()));
    // During a drag it compares against the last slot asked for, not the band's current slot. A
    // knob still pointing at a slot the move hopped over then does not call moveBand again.
    const int previous = owner.userDragging ? lastFreqTarget : bandIndex;
    if (target != previous && owner.moveBand)
    {
        lastFreqTarget = target;
        const int result = owner.moveBand (bandIndex, target);
        // Item::showBand is called directly, skipping Column::showBand, so lastFreqTarget keeps
        // the slot asked for rather than the slot reached.
        if (result != bandIndex)
            Item::showBand (result);
    }

    // The knob shows where the band is, also when no free band let it move.
    {
        // Blocks canEdit while the knob is reset, so the reset is not taken as another move.
        const juce::ScopedValueSetter<bool> quiet (updating, true);
        freqKnob.setValue (bandIndex, juce::dontSendNotification);
    }
    bandValueEdited();
}

// Keeps lastFreqTarget on the shown band whenever the column is pointed at a new band.
void BandStripView::Column::showBand (int band)
{
    Item::showBand (band);
    lastFreqTarget = band;
}

void BandStripView::Column::pullValues()
{
    // Nothing is copied or repainted when cacheValues reports no change.
    if (! cacheValues())
        return;

    const juce::ScopedValueSetter<bool> quiet (updating, true);
    auto set = [] (juce::Slider& knob, double value)
    {
        // A knob the user is holding is left alone, so a refresh cannot yank it mid-drag.
        if (! knob.isMouseButtonDown())
            knob.setValue (value, juce::dontSendNotification);
    };
    set (gainKnob, cachedGain);
    set (qKnob, cachedQ);
    set (slopeKnob, BandValueText::slopeStep (cachedSlope));
    set (freqKnob, bandIndex);
    repaint();
}

//==============================================================================
void BandStripView::Column::resized()
{
    // A 15 px type label sits on top, with two knob rows of at most 69 px and a 4 px gap (142 px
    // total) below. Extra height is split above and below as d. Example with h = 200: labelH 15, a
    // 179, d 18, first row at y 36, second at y 109.
    const int w = getWidth(), h = getHeight();
    const int b = juce::jmax (w - 8, 0);
    const int half = b / 2;

    const int labelH = juce::jmin (h - 6, 15);
    typeLabelArea = { 4, 3, b, labelH };

    const int a = h - 6 - labelH;
    const int d = juce::jmax ((a - 142) / 2, 0);
    int remaining = a - d;
    int rowY = labelH + d + 3;

    auto layRow = [&] (int row, int rowH)
    {
        // The caption is at most 8 px, trimmed to what is left when the column is short.
        const int captionH = juce::jmin (remaining, 8);
        const int valueH = juce::jmin (rowH - captionH, 11);
        // Left and right cells: the left starts at x 4 with half of b, and the right takes the
        // rest.
        const int cells[2][2] = { { 4, half }, { half + 4, b - half } };
        for (int side = 0; side < 2; ++side)
        {
            // Row 0 holds GAIN and FREQ, row 1 holds Q and SLOPE. This matches the order of
            // knobs(), captions and values.
            const auto index = (size_t) (row * 2 + side);
            const int x = cells[side][0], cw = cells[side][1];
            captionAreas[index] = { x, rowY, cw, captionH };
            valueAreas[index] = { x, rowY + rowH - valueH, cw, valueH };
            const int knobTop = rowY + captionH;
            const int knobSpace = rowH - captionH - valueH;
            // A fixed 50 px knob is centred in the space between caption and value.
            knobs()[index]->setBounds (x + (cw - 50) / 2, knobTop + (knobSpace - 50) / 2, 50, 50);
        }
    };

    const int row1H = juce::jmin (remaining, 69);
    layRow (0, row1H);
    rowY += row1H;
    remaining -= row1H;

    const int gap = juce::jmin (remaining, 4);
    rowY += gap;
    remaining -= gap;
    layRow (1, juce::jmin (remaining, 69));
}

void BandStripView::Column::paint (juce::Graphics& g)
{
    const auto* laf = owner.lookAndFeel;
    if (laf == nullptr || owner.processor == nullptr || bandIndex < 0)
        return;

    const auto accent = laf->accentColour;
    const auto r = getLocalBounds().toFloat();
    const bool selected = owner.selectedBand() == bandIndex;

    if (selected)
    {
        // The selection shows as a downward accent fade plus a bar along the bottom edge.
        g.setGradientFill (juce::ColourGradient::vertical (accent.withAlpha (0.0f), r.getY(), accent.withAlpha (0.1f), r.getBottom()));
        g.fillRect (r);
        g.setColour (accent.withAlpha (0.9f));
        g.fillRoundedRectangle (r.getX() + 5.0f, r.getBottom() - 2.5f, r.getWidth() - 10.0f, 2.0f, 1.0f);
    }

    g.setColour (juce::Colours::white.withAlpha (0.05f));
    g.fillRect (r.getRight() - 0.6f, r.getY() + 6.0f, 0.6f, r.getHeight() - 12.0f);

    const auto& engine = owner.processor->getDisplayDesigner();
    const auto band = (size_t) bandIndex;
    const auto typeText = VelaEngine::getFilterTypeName (engine.getBandType (bandIndex));
    const auto typeFont = regularFont (10.5f);
    g.setFont (typeFont);
    g.setColour (juce::Colours::white.withAlpha (typeHovered ? 0.95f : 0.72f));
    g.drawText (typeText, typeLabelArea, juce::Justification::centred);

    // The chevron sits 7 px right of the centred type text.
    const auto chevronX = (float) typeLabelArea.getCentreX() + typeFont.getStringWidthFloat (typeText) / 2.0f + 7.0f;
    const auto chevronY = (float) typeLabelArea.getCentreY();
    juce::Path chevron;
    chevron.startNewSubPath (chevronX - 2.6f, chevronY - 1.3f);
    chevron.lineTo (chevronX, chevronY + 1.3f);
    chevron.lineTo (chevronX + 2.6f, chevronY - 1.3f);
    g.setColour (accent.withAlpha (typeHovered ? 0.95f : 0.45f));
    g.strokePath (chevron, juce::PathStrokeType (1.1f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    static const char* const captions[] = { "GAIN", "FREQ", "Q", "SLOPE" };
    g.setFont (VelaLookAndFeel::fontFor (VelaLookAndFeel::getUiMediumTypeface(), 6.5f));
    g.setColour (accent.withAlpha (0.45f));
    for (size_t i = 0; i < captionAreas.size(); ++i)
        g.drawText (captions[i], captionAreas[i], juce::Justification::centred);

    // The band dot sits near the top left and the routing badge at the top right, on the same
    // line.
    const juce::Point<float> dot (r.getX() + 8.0f, r.getY() + 10.0f);
    if (selected)
    {
        g.setColour (accent.withAlpha (0.35f));
        g.fillEllipse (juce::Rectangle<float> (7.0f, 7.0f).withCentre (dot));
    }
    g.setColour (selected ? accent : accent.withAlpha (0.4f));
    g.fillEllipse (juce::Rectangle<float> (3.2f, 3.2f).withCentre (dot));
    paintRoutingBadge (g, { r.getRight() - 10.0f, dot.y });

    // Ordered GAIN, FREQ, Q, SLOPE to match valueAreas.
    const juce::String values[] = { BandValueText::gain (engine.getBandGain (bandIndex)) + " dB",
                                    BandValueText::withNote (bandIndex, BandValueText::frequency (VelaEngine::getBandTable()[band].frequency)),
                                    BandValueText::q (engine.getBandQ (bandIndex)),
                                    BandValueText::slope (engine.getBandSlope (bandIndex)) };
    const float heights[] = { 9.5f, 9.5f, 9.0f, 9.0f };
    for (size_t i = 0; i < valueAreas.size(); ++i)
    {
        g.setFont (regularFont (heights[i]));
        g.setColour (accent.withAlpha (i == 1 ? 0.92f : 0.9f));
        // The FREQ cell carries the note too: its longest texts squeeze rather than clip.
        if (i == 1)
            g.drawFittedText (values[i], valueAreas[i], juce::Justification::centred, 1, 0.6f);
        else
            g.drawText (values[i], valueAreas[i], juce::Justification::centred);
    }
}

void BandStripView::Column::mouseDown (const juce::MouseEvent& e)
{
    if (bandIndex < 0)
        return;
    // Any press, on a knob or not, selects the band first.
    if (owner.onSelectBand)
        owner.onSelectBand (bandIndex);
    // Anywhere on the channel, its knobs included (they leave a right-click alone).
    if (e.mods.isPopupMenu())
        owner.showBandMenu (bandIndex, getScreenBounds());
    else if (e.eventComponent == this && typeLabelArea.contains (e.getPosition()))
        showTypeMenu();
}

void BandStripView::Column::mouseMove (const juce::MouseEvent& e)
{
    // Events from knobs arrive in knob coordinates, so they are converted before testing the label
    // area.
    const bool over = typeLabelArea.contains (e.getEventRelativeTo (this).getPosition());
    if (over != typeHovered)
    {
        typeHovered = over;
        repaint();
    }
}

void BandStripView::Column::mouseExit (const juce::MouseEvent& e)
{
    // Moving onto a knob also fires exit here. The hover state is cleared only when the pointer
    // has really left the column.
    if (typeHovered && ! getLocalBounds().contains (e.getEventRelativeTo (this).getPosition()))
    {
        typeHovered = false;
        repaint();
    }
}

void BandStripView::Column::showTypeMenu()
{
    const auto screen = getScreenBounds();
    const auto label = typeLabelArea + screen.getPosition();
    // The menu anchor spans the label horizontally and the whole column vertically, in screen
    // coordinates.
    owner.showTypeMenu (bandIndex, { label.getX(), screen.getY(), label.getWidth(), screen.getHeight() });
}

//==============================================================================
BandStripView::BandStripView (VelaProcessor* p, VelaLookAndFeel* laf) : RefreshingBandView (p, laf)
{
    // Horizontal scrollbar only.
    viewport.setScrollBarsShown (false, true);
}

std::unique_ptr<RefreshingBandView::Item> BandStripView::createItem()
{
    return std::make_unique<Column> (*this);
}

void BandStripView::resized()
{
    viewport.setBounds (getLocalBounds());
    layoutItems();
}

void BandStripView::layoutItems()
{
    const int n = (int) items.size();
    // The content is at least 1 px wide and 60 px tall, and 9 px shorter than the viewport
    // otherwise.
    content.setSize (juce::jmax (1, kColumnWidth * n), juce::jmax (60, viewport.getHeight() - 9));
    for (int i = 0; i < n; ++i)
        items[(size_t) i]->setBounds (kColumnWidth * i, 0, kColumnWidth, content.getHeight());
}

void BandStripView::paint (juce::Graphics& g)
{
    if (items.empty())
        paintHint (g, "Shape a band on the graph and its channel appears here.");
}
