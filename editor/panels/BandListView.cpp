/*
 * Lays out and drives the band list. Each Row maps a pointer position to a column through
 * columnsFor, paints one band's frequency, type, gain, Q and slope, and turns vertical drags into
 * edits. mouseDown picks the field, stores its start value in dragStartValue and passes a
 * description to beginValueDrag. mouseDrag then recomputes the value from the total offset since
 * the press, not from the last step. FREQ drags move the band to another slot through moveBand.
 * TYPE and marker clicks only select, and TYPE also opens the type menu. mouseUp ends the drag
 * through finishDragAndRefreshSoon.
 */
#include "editor/panels/BandListView.h"

#include "core/VelaProcessor.h"
#include "editor/panels/BandValueText.h"
#include "style/VelaLookAndFeel.h"

#include <cmath>

namespace
{
// Positions in the array columnsFor returns. The order matches the Field tables in fieldAt and
// paint.
enum Column { marker, freqColumn, typeColumn, gainColumn, qColumn, slopeColumn };

juce::Font regularFont (float height)
{
    return VelaLookAndFeel::fontFor (VelaLookAndFeel::getUiRegularTypeface(), height);
}

// For Notch and AllPass the gain cell shows a dash with no arrows.
bool gainApplies (int type)
{
    return type != Notch && type != AllPass;
}

void paintChevron (juce::Graphics& g, float x, float y, float halfWidth, float height, float thickness)
{
    juce::Path chevron;
    chevron.startNewSubPath (x - halfWidth, y - height / 2.0f);
    chevron.lineTo (x, y + height / 2.0f);
    chevron.lineTo (x + halfWidth, y - height / 2.0f);
    g.strokePath (chevron, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace

// Splits the width into a marker of at most 24 px, FREQ at 24% of the rest and TYPE at 20%. The
// remainder R goes in thirds to GAIN and Q, and SLOPE takes what is left. Each width is clamped to
// the space left, so the six always sum to W. Example with W = 400: 24, 90, 75, 70, 70, 71.
std::array<juce::Rectangle<int>, 6> BandListView::columnsFor (juce::Rectangle<int> r)
{
    const int W = r.getWidth();
    const int m = juce::jmin (W, 24);
    const int f = juce::jmin (BandValueText::roundHalfEven (0.24 * (W - m)), W - m);
    const int t = juce::jmin (BandValueText::roundHalfEven (0.2 * (W - m)), W - m - f);
    const int R = W - m - f - t;
    const int g = juce::jmin (R / 3, R);
    const int q = juce::jmin (R / 3, R - g);
    const int widths[] = { m, f, t, g, q, R - g - q };

    std::array<juce::Rectangle<int>, 6> columns;
    int x = r.getX();
    // Columns sit left to right from r's x, each full height.
    for (size_t i = 0; i < columns.size(); ++i)
    {
        columns[i] = { x, r.getY(), widths[i], r.getHeight() };
        x += widths[i];
    }
    return columns;
}

//==============================================================================
BandListView::Row::Row (BandListView& view) : Item (view)
{
    setTooltip ("Drag values vertically to edit \xe2\x80\x94 double-click dB to zero, click TYPE to switch");
}

void BandListView::Row::pullValues()
{
    if (cacheValues())
        repaint();
}

BandListView::Field BandListView::Row::fieldAt (juce::Point<int> p) const
{
    // Points above or below the row, or in the marker column, map to no field.
    if (p.y < 0 || p.y >= getHeight())
        return Field::none;

    // Same order as the Column enum, so index i names the field drawn in columns[i].
    static constexpr Field fields[] = { Field::none, Field::freq, Field::type, Field::gain, Field::q, Field::slope };
    const auto columns = columnsFor (getLocalBounds());
    for (size_t i = 0; i < columns.size(); ++i)
        if (p.x >= columns[i].getX() && p.x < columns[i].getRight())
            return fields[i];
    return Field::none;
}

void BandListView::Row::mouseMove (const juce::MouseEvent& e)
{
    const auto field = fieldAt (e.getPosition());
    // Repaints only when the hovered field changes, not on every move.
    if (field != hoverField)
    {
        hoverField = field;
        repaint();
    }
}

void BandListView::Row::mouseExit (const juce::MouseEvent&)
{
    if (hoverField != Field::none)
    {
        hoverField = Field::none;
        repaint();
    }
}

void BandListView::Row::mouseDown (const juce::MouseEvent& e)
{
    const auto* engine = owner.displayDesigner();
    if (engine == nullptr || bandIndex < 0)
        return;

    // A popup click cancels any field drag and selects the band. It then opens the band menu
    // anchored to the whole row.
    if (e.mods.isPopupMenu())
    {
        dragField = Field::none;
        owner.userDragging = false;
        if (owner.onSelectBand)
            owner.onSelectBand (bandIndex);
        owner.showBandMenu (bandIndex, getScreenBounds());
        return;
    }

    const auto field = fieldAt (e.getPosition());
    dragField = Field::none;

    // Stores the value that the drag offsets. FREQ stores the band's own index, so the drag counts
    // slots from where it started.
    switch (field)
    {
        case Field::gain: dragStartValue = engine->getBandGain (bandIndex); break;
        case Field::q: dragStartValue = (float) engine->getBandQ (bandIndex); break;
        case Field::slope: dragStartValue = engine->getBandSlope (bandIndex); break;
        case Field::freq: dragStartValue = (float) bandIndex; break;
        case Field::type:
        case Field::none:
            owner.userDragging = false;
            if (owner.onSelectBand)
                owner.onSelectBand (bandIndex);
            if (field == Field::type)
            {
                const auto column = columnsFor (getLocalBounds())[typeColumn];
                const auto screen = getScreenBounds();
                // The menu anchor spans the TYPE column horizontally and the row vertically, in
                // screen coordinates.
                owner.showTypeMenu (bandIndex, { screen.getX() + column.getX(), screen.getY(), column.getWidth(), screen.getHeight() });
            }
            return;
    }

    dragField = field;
    // Starts at the current band, so a FREQ drag that has not yet reached another slot makes no
    // moveBand call.
    lastFreqTarget = bandIndex;
    // Indexed by the Field value: none, gain, q, slope and freq give "", "gain", "Q", "slope" and
    // "move". The type case has already returned above.
    static const char* const editedValues[] = { "", "gain", "Q", "slope", "move" };
    owner.beginValueDrag (describeBandEdit (editedValues[(int) field], bandIndex));
    if (owner.onSelectBand)
        owner.onSelectBand (bandIndex);
}

void BandListView::Row::mouseDrag (const juce::MouseEvent& e)
{
    if (dragField == Field::none || owner.processor == nullptr || bandIndex < 0)
        return;

    // Measures from the press point, positive upward, so each value is recomputed from
    // dragStartValue, not accumulated.
    const auto dy = (float) juce::roundToInt (e.mouseDownPosition.y) - e.position.y;
    // A ±2 px dead zone decides which arrow lights while dragging.
    dragDirection = dy > 2.0f ? 1 : (dy < -2.0f ? -1 : 0);

    switch (dragField)
    {
        case Field::gain:
            // 0.08 dB per pixel: 50 px up from 0 dB gives +4 dB, and 150 px reaches the +12 dB
            // limit.
            setGain (juce::jlimit (-12.0f, 12.0f, dragStartValue + 0.08f * dy));
            break;
        case Field::q:
            // Q is multiplicative: it doubles every 1/0.012 ≈ 83 px, so Q 1 dragged 83 px up
            // becomes about 2. It is clamped to 0.5–20.
            setQ (juce::jlimit (0.5, 20.0, (double) dragStartValue * std::pow (2.0, 0.012 * (double) dy)));
            break;
        case Field::slope:
        {
            // The slope is held as 0..1 and split into 9 steps, one step per 14 px. Example: a
            // start of 3/9 dragged 28 px up gives step 5, stored as 5/9.
            const int step = BandValueText::roundHalfEven (dy / 14.0) + BandValueText::roundHalfEven (9.0 * dragStartValue);
            setSlope ((float) juce::jlimit (0, 9, step) / 9.0f);
            break;
        }
        case Field::freq:
            dragFrequency (dy);
            break;
        case Field::type:
        case Field::none:
            return;
    }

    // Reported after every drag step, unlike the type and none cases, which return before this.
    if (owner.onBandEdited)
        owner.onBandEdited (bandIndex);
    repaint();
}

void BandListView::Row::dragFrequency (float dy)
{
    if (! owner.moveBand)
        return;

    // One slot per 10 px from the starting band, clamped to the valid band range.
    const int target = juce::jlimit (0, kNumBands - 1, BandValueText::roundHalfEven (dragStartValue)
                                                           + BandValueText::roundHalfEven (dy / 10.0));
    // moveBand is called only when the pointer reaches a new slot. Repeated events for the same
    // slot leave the band where moveBand put it.
    if (target == lastFreqTarget)
        return;
    lastFreqTarget = target;
    // The row follows the index moveBand returns, which may differ from the target asked for.
    showBand (owner.moveBand (bandIndex, target));
}

void BandListView::Row::mouseUp (const juce::MouseEvent&)
{
    // Clearing the drag state returns the arrows to their idle look.
    dragField = Field::none;
    dragDirection = 0;
    if (owner.userDragging)
        owner.finishDragAndRefreshSoon();
}

void BandListView::Row::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Only a double-click on the gain cell resets; other cells ignore it.
    if (owner.processor == nullptr || bandIndex < 0 || fieldAt (e.getPosition()) != Field::gain)
        return;

    {
        // The inner braces end the ScopedEdit right after setGain, before onBandEdited runs.
        const ScopedEdit edit (owner.processor->getEditHistory(), describeBandEdit ("reset", bandIndex));
        setGain (0.0f);
    }
    if (owner.onBandEdited)
        owner.onBandEdited (bandIndex);
}

//==============================================================================
void BandListView::Row::paintValue (juce::Graphics& g, Field field, juce::Rectangle<int> column,
                                    const juce::String& text, float alpha, bool arrows)
{
    const auto accent = owner.lookAndFeel->accentColour;
    const auto font = regularFont (11.5f);
    g.setFont (font);
    g.setColour (accent.withAlpha (alpha));
    g.drawText (text, column, juce::Justification::centred);
    if (! arrows)
        return;

    // Idle hover shows both arrows at 0.75, otherwise 0.22. While this field is dragged, only the
    // arrow for dragDirection is full; with direction 0 both drop to 0.2.
    const bool idleHover = hoverField == field && dragField == Field::none;
    float upAlpha = idleHover ? 0.75f : 0.22f, downAlpha = upAlpha;
    if (dragField == field)
    {
        upAlpha = dragDirection == 1 ? 1.0f : 0.2f;
        downAlpha = dragDirection == -1 ? 1.0f : 0.2f;
    }

    // The arrows sit 6 px right of the centred text's right edge, so they follow the text's width.
    const auto x = (float) column.getCentreX() + font.getStringWidthFloat (text) / 2.0f + 6.0f;
    const auto y = (float) getLocalBounds().getCentreY();
    juce::Path up, down;
    up.addTriangle (x - 2.2f, y - 1.8f, x + 2.2f, y - 1.8f, x, y - 4.6f);
    down.addTriangle (x - 2.2f, y + 1.8f, x + 2.2f, y + 1.8f, x, y + 4.6f);
    g.setColour (accent.withAlpha (upAlpha));
    g.fillPath (up);
    g.setColour (accent.withAlpha (downAlpha));
    g.fillPath (down);
}

void BandListView::Row::paint (juce::Graphics& g)
{
    const auto* laf = owner.lookAndFeel;
    const auto* engine = owner.displayDesigner();
    if (laf == nullptr || engine == nullptr || bandIndex < 0)
        return;

    const auto accent = laf->accentColour;
    const auto r = getLocalBounds().toFloat();
    const auto columns = columnsFor (getLocalBounds());
    const bool selected = owner.selectedBand() == bandIndex;
    const auto band = (size_t) bandIndex;

    if (selected)
    {
        g.setGradientFill (juce::ColourGradient::horizontal (accent.withAlpha (0.1f), r.getX(), accent.withAlpha (0.0f),
                                                             r.getX() + 0.8f * r.getWidth()));
        g.fillRect (r);
        g.setColour (accent.withAlpha (0.9f));
        g.fillRoundedRectangle (r.getX() + 1.0f, r.getY() + 5.0f, 2.0f, r.getHeight() - 10.0f, 1.0f);
    }

    g.setColour (juce::Colours::white.withAlpha (0.05f));
    g.fillRect (r.getX() + 4.0f, r.getBottom() - 0.6f, r.getWidth() - 8.0f, 0.6f);

    static constexpr Field fieldColumns[] = { Field::none, Field::freq, Field::type, Field::gain, Field::q, Field::slope };
    // The hover pill is hidden during a drag, so only the arrows show which field is moving.
    if (hoverField != Field::none && dragField == Field::none)
    {
        for (size_t i = 0; i < columns.size(); ++i)
        {
            if (fieldColumns[i] != hoverField)
                continue;
            const auto c = columns[i].toFloat();
            g.setColour (juce::Colours::white.withAlpha (0.05f));
            g.fillRoundedRectangle (c.getX() + 3.0f, r.getY() + 5.0f, c.getWidth() - 6.0f, r.getHeight() - 10.0f, 4.0f);
        }
    }

    // The band dot sits at the centre of the marker column, with the routing badge 10 px to its
    // right.
    const auto dot = columns[marker].toFloat().getCentre();
    if (selected)
    {
        g.setColour (accent.withAlpha (0.35f));
        g.fillEllipse (juce::Rectangle<float> (8.0f, 8.0f).withCentre (dot));
    }
    g.setColour (selected ? accent : accent.withAlpha (0.35f));
    g.fillEllipse (juce::Rectangle<float> (3.6f, 3.6f).withCentre (dot));
    paintRoutingBadge (g, dot.translated (10.0f, 0.0f));

    // The frequency comes from the fixed band table by slot index. That is why FREQ edits move the
    // band rather than change a stored value.
    paintValue (g, Field::freq, columns[freqColumn],
                BandValueText::withNote (bandIndex, BandValueText::frequency (VelaEngine::getBandTable()[band].frequency)),
                selected ? 1.0f : 0.92f, true);

    const int type = engine->getBandType (bandIndex);
    const auto typeText = VelaEngine::getFilterTypeName (type);
    const auto typeFont = regularFont (11.5f);
    const bool typeHovered = hoverField == Field::type;
    g.setFont (typeFont);
    g.setColour (juce::Colours::white.withAlpha (typeHovered ? 0.95f : 0.78f));
    g.drawText (typeText, columns[typeColumn], juce::Justification::centred);
    g.setColour (accent.withAlpha (typeHovered ? 0.95f : 0.45f));
    paintChevron (g, (float) columns[typeColumn].getCentreX() + typeFont.getStringWidthFloat (typeText) / 2.0f + 8.0f,
                  r.getCentreY(), 3.0f, 3.0f, 1.2f);

    // Gain-less types get a faint dash at 0.28 alpha and no arrows.
    if (gainApplies (type))
        paintValue (g, Field::gain, columns[gainColumn], BandValueText::gain (engine->getBandGain (bandIndex)), 0.92f, true);
    else
        paintValue (g, Field::gain, columns[gainColumn], juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x94")), 0.28f, false);

    paintValue (g, Field::q, columns[qColumn], BandValueText::q (engine->getBandQ (bandIndex)), 0.92f, true);
    paintValue (g, Field::slope, columns[slopeColumn], BandValueText::slope (engine->getBandSlope (bandIndex)), 0.92f, true);
}

//==============================================================================
BandListView::BandListView (VelaProcessor* p, VelaLookAndFeel* laf) : RefreshingBandView (p, laf)
{
    // Vertical scrollbar only; rows never scroll sideways.
    viewport.setScrollBarsShown (true, false);
}

std::unique_ptr<RefreshingBandView::Item> BandListView::createItem()
{
    return std::make_unique<Row> (*this);
}

void BandListView::resized()
{
    // The viewport starts below the header, which paint draws directly on this component.
    viewport.setBounds (0, kHeaderHeight, getWidth(), getHeight() - kHeaderHeight);
    layoutItems();
}

void BandListView::layoutItems()
{
    // Rows are kept 10 px narrower than the viewport and never below 100 px.
    const int width = juce::jmax (viewport.getWidth() - 10, 100);
    const int n = (int) items.size();
    // The content is kept at least 1 px high even with no rows.
    content.setSize (width, juce::jmax (1, kRowHeight * n));
    for (int i = 0; i < n; ++i)
        items[(size_t) i]->setBounds (0, kRowHeight * i, width, kRowHeight);
}

void BandListView::paint (juce::Graphics& g)
{
    // The empty hint is drawn before the lookAndFeel check, so it shows even without one.
    if (items.empty())
    {
        paintHint (g, "Shape a band on the graph and it appears here.");
        return;
    }
    if (lookAndFeel == nullptr)
        return;

    // Header columns use the content width, so the captions line up with the row columns below
    // them.
    const auto columns = columnsFor ({ 0, 0, content.getWidth(), juce::jmin (getHeight(), kHeaderHeight) });
    static const char* const captions[] = { "FREQ", "TYPE", "GAIN", "Q", "SLOPE" };
    g.setFont (VelaLookAndFeel::fontFor (VelaLookAndFeel::getUiMediumTypeface(), 7.5f));
    g.setColour (lookAndFeel->accentColour.withAlpha (0.5f));
    // captions[i] goes in columns[i + 1], skipping the marker column.
    for (size_t i = 0; i < 5; ++i)
        g.drawText (BandValueText::letterSpaced (captions[i]), columns[i + 1], juce::Justification::centred);

    g.setColour (juce::Colours::white.withAlpha (0.08f));
    // A divider line at y = 17 sits just inside the 18 px header.
    g.fillRect (4.0f, 17.0f, (float) content.getWidth() - 8.0f, 0.8f);
}
