/*
 * Runs a step-by-step tour over the editor: each step gives a target rectangle (and optionally a
 * second) to spotlight and text for a card placed beside it. currentStep indexes steps; goBack,
 * goForward and finish move through them, and moving goes through refresh, which sets the
 * NEXT/DONE label, runs a step's entry action once per change of step, then places the card and
 * repaints. Presses outside the card, Return and Space all go through the NEXT button, while
 * Escape and SKIP end the tour; ending hides the overlay and calls onFinished. Painting cuts the
 * spotlight holes out of a dark veil and draws the card over it.
 */
#include "editor/panels/TutorialOverlay.h"

#include "style/VelaLookAndFeel.h"

#include <cmath>

namespace
{
constexpr float kSpotlightCorner = 8.0f;
constexpr float kCardCorner = 7.0f;
constexpr int kInnerX = 14;
}

TutorialOverlay::TutorialOverlay()
{
    // Focus lets Return, Space and Escape reach keyPressed.
    setWantsKeyboardFocus (true);
    for (auto* b : { &backButton, &nextButton, &skipButton })
    {
        // Normal and toggled colours are both transparent, so the buttons show only their text on
        // the card.
        b->setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        b->setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
        addAndMakeVisible (*b);
    }

    backButton.onClick = [this] { goBack(); };
    nextButton.onClick = [this] { goForward(); };
    skipButton.onClick = [this] { finish(); };
}

TutorialOverlay::~TutorialOverlay() = default;

//==============================================================================
const TutorialOverlay::Step* TutorialOverlay::currentStepRecord() const
{
    // The editor may lay the overlay out before it has filled the steps.
    if (currentStep < 0 || currentStep >= (int) steps.size())
        return nullptr;
    return &steps[(size_t) currentStep];
}

juce::Rectangle<int> TutorialOverlay::currentTarget() const
{
    const auto* step = currentStepRecord();
    // A step without a target callback gives an empty rectangle at the origin.
    return step != nullptr && step->target ? step->target() : juce::Rectangle<int>();
}

juce::Rectangle<int> TutorialOverlay::currentSecondTarget() const
{
    const auto* step = currentStepRecord();
    return step != nullptr && step->secondTarget ? step->secondTarget() : juce::Rectangle<int>();
}

juce::Rectangle<int> TutorialOverlay::expanded (juce::Rectangle<int> r, int by)
{
    // Grows by by on every side with size clamped at zero: (10, 20, 30, 40) expanded by 8 gives
    // (2, 12, 46, 56).
    return { r.getX() - by, r.getY() - by, juce::jmax (0, r.getWidth() + 2 * by), juce::jmax (0, r.getHeight() + 2 * by) };
}

//==============================================================================
// Queued clicks (from a press outside the card, Return or Space) can arrive
// after Escape or SKIP has already closed the tour; they must not move a
// hidden tour, rebuild its demonstration or end it a second time.
void TutorialOverlay::goBack()
{
    // Step 0 has nothing before it.
    if (! isVisible() || currentStep <= 0)
        return;
    --currentStep;
    refresh();
}

void TutorialOverlay::goForward()
{
    if (! isVisible())
        return;
    // On the last step a forward press ends the tour instead.
    if (currentStep + 1 < (int) steps.size())
    {
        ++currentStep;
        refresh();
    }
    else
    {
        finish();
    }
}

void TutorialOverlay::finish()
{
    if (! isVisible())
        return;
    // Hidden before the callback, so a second finish, from a queued click or from inside the
    // callback, stops at the check above.
    setVisible (false);
    if (onFinished)
        onFinished();
}

void TutorialOverlay::refresh()
{
    // Nothing to lay out; paint finds no step and draws nothing.
    if (steps.empty())
    {
        repaint();
        return;
    }

    nextButton.setButtonText (currentStep + 1 < (int) steps.size() ? "NEXT" : "DONE");
    // Compared with the last entered step, so a refresh of the same step (a relayout) does not
    // rerun its entry action.
    if (currentStep != lastShownStep)
    {
        lastShownStep = currentStep;
        // The action may change the editor's layout (steps that hide or show
        // the band views), so the spotlight is measured only after it.
        if (const auto* step = currentStepRecord(); step != nullptr && step->onEnter)
            step->onEnter();
    }
    layoutCard();
    repaint();
}

//==============================================================================
juce::StringArray TutorialOverlay::wrapBodyText (const juce::String& text, const juce::Font& font, int wrapWidth)
{
    // Greedy wrap: words join the current line until the next one would pass wrapWidth. A word
    // wider than wrapWidth still gets a line to itself, since a line breaks only when it already
    // holds text; empty text yields one empty line.
    juce::StringArray lines;
    juce::String line;
    for (const auto& word : juce::StringArray::fromTokens (text, " ", {}))
    {
        const auto candidate = line.isEmpty() ? word : line + " " + word;
        if (font.getStringWidthFloat (candidate) > (float) wrapWidth && line.isNotEmpty())
        {
            lines.add (line);
            line = word;
        }
        else
        {
            line = candidate;
        }
    }
    lines.add (line);
    return lines;
}

int TutorialOverlay::bodyLineHeight()
{
    // A body height of 12 gives ceil(15.6) = 16.
    return (int) std::ceil (1.3f * kBodyFontHeight);
}

juce::Rectangle<int> TutorialOverlay::placeCard (juce::Rectangle<int> target, int bodyLines, int width, int height)
{
    // Height grows with the wrapped line count; kCardChrome is the fixed height around the body.
    const int cardHeight = bodyLineHeight() * bodyLines + kCardChrome;

    const int centred = target.getX() + target.getWidth() / 2 - kCardWidth / 2;
    // Centred on the target, but a card that would start at 11 or less snaps to 12, and one
    // running past the right edge is pulled back to leave 12, though never left of 13.
    const int x = centred <= 11 ? 12 : juce::jmin (centred, juce::jmax (width - kCardWidth - 12, 13));

    const int below = target.getBottom() + 14;
    // Below the target with a 14 px gap when it ends more than 11 px above the bottom, else above
    // it with the same gap, but never higher than 12.
    const int y = below + cardHeight < height - 11 ? below : juce::jmax (target.getY() - cardHeight - 14, 12);

    return { x, y, kCardWidth, cardHeight };
}

void TutorialOverlay::layoutCard()
{
    const auto* step = currentStepRecord();
    if (step == nullptr)
        return;

    const auto font = VelaLookAndFeel::fontFor (VelaLookAndFeel::getUiRegularTypeface(), kBodyFontHeight);
    // Lines counted at the same wrap width the body is drawn with, so the card grows with its
    // text.
    const int lines = wrapBodyText (step->text, font, kWrapWidth).size();
    cardBounds = placeCard (currentTarget(), lines, getWidth(), getHeight());

    const int x = cardBounds.getX(), y = cardBounds.getY(), ch = cardBounds.getHeight();
    // Positions relative to the card's top-left corner: back and next along the bottom, skip at
    // the top right.
    backButton.setBounds (x + 12, y + ch - 44, 58, 20);
    nextButton.setBounds (x + 310, y + ch - 44, 58, 20);
    skipButton.setBounds (x + 324, y + 13, 44, 18);
}

void TutorialOverlay::resized()
{
    layoutCard();
}

//==============================================================================
void TutorialOverlay::mouseDown (const juce::MouseEvent& e)
{
    // The buttons on the card take their own clicks; the rest of the card is inert.
    if (cardBounds.contains (e.getPosition()))
        return;
    // triggerClick goes through the button's own click handler, so it meets the same visibility
    // checks as a real press.
    nextButton.triggerClick();
}

bool TutorialOverlay::keyPressed (const juce::KeyPress& key)
{
    // With a modifier these keys belong to the editor and the host.
    const auto mods = key.getModifiers();
    // Returning false lets the key travel on to other components.
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    const int code = key.getKeyCode();
    if (code == juce::KeyPress::returnKey || code == juce::KeyPress::spaceKey)
    {
        nextButton.triggerClick();
        return true;
    }
    if (code == juce::KeyPress::escapeKey)
    {
        finish();
        return true;
    }
    return false;
}

//==============================================================================
void TutorialOverlay::paint (juce::Graphics& g)
{
    const auto* step = currentStepRecord();
    if (step == nullptr || lookAndFeel == nullptr)
        return;

    paintSpotlight (g);
    paintCard (g, *step);
}

void TutorialOverlay::paintSpotlight (juce::Graphics& g) const
{
    // Without a target the first hole is a small one at the origin, (-8, -8, 16, 16).
    std::vector<juce::Rectangle<float>> holes { expanded (currentTarget(), 8).toFloat() };
    // The second hole is added only when its rectangle has an area.
    if (const auto second = currentSecondTarget(); second.getWidth() > 0 && second.getHeight() > 0)
        holes.push_back (expanded (second, 8).toFloat());

    juce::Path dimming;
    dimming.addRectangle (getLocalBounds().toFloat());
    for (const auto& hole : holes)
        dimming.addRoundedRectangle (hole, kSpotlightCorner);
    // Even-odd filling keeps the outer rectangle dark and leaves each hole inside it clear.
    dimming.setUsingNonZeroWinding (false);
    g.setColour (juce::Colours::black.withAlpha (0.72f));
    g.fillPath (dimming);

    for (const auto& hole : holes)
    {
        g.setColour (lookAndFeel->accentColour.withAlpha (0.85f));
        g.drawRoundedRectangle (hole, kSpotlightCorner, 1.4f);
        g.setColour (lookAndFeel->accentColour.withAlpha (0.25f));
        // A wider, fainter ring 2.5 px outside each hole, round the sharper outline.
        g.drawRoundedRectangle (hole.expanded (2.5f), 10.0f, 3.0f);
    }
}

void TutorialOverlay::paintCard (juce::Graphics& g, const Step& step) const
{
    const auto card = cardBounds.toFloat();
    const float x = card.getX(), y = card.getY(), cw = card.getWidth(), ch = card.getHeight();
    const float iw = cw - 2.0f * (float) kInnerX;

    g.setColour (juce::Colours::black.withAlpha (0.45f));
    // Shadow: the card's shape shifted 2 px down, drawn beneath the card itself.
    g.fillRoundedRectangle (card.translated (0.0f, 2.0f), kCardCorner);
    g.setColour (juce::Colour (0xF7101116));
    g.fillRoundedRectangle (card, kCardCorner);
    g.setColour (lookAndFeel->accentColour.withAlpha (0.5f));
    g.drawRoundedRectangle (card.reduced (0.5f), kCardCorner, 1.0f);

    const float innerX = x + (float) kInnerX;
    g.setColour (lookAndFeel->accentColour);
    g.setFont (VelaLookAndFeel::fontFor (VelaLookAndFeel::getUiMediumTypeface(), 13.0f));
    // The title width leaves 50 px at the right for the SKIP button.
    g.drawText (step.title, juce::Rectangle<float> (innerX, y + 12.0f, iw - 50.0f, 22.0f),
                juce::Justification::centredLeft, true);

    g.setColour (juce::Colour (0xFFD2D2DC));
    g.setFont (lookAndFeel->getValueFont (kBodyFontHeight));
    // The body starts 40 px below the card top and is fitted into at most 8 lines.
    g.drawFittedText (step.text, cardBounds.getX() + kInnerX, cardBounds.getY() + 40, kWrapWidth,
                      cardBounds.getHeight() - kCardChrome, juce::Justification::topLeft, 8);

    const int n = (int) steps.size();
    const float dotRowCentre = y + ch - 34.0f;
    for (int i = 0; i < n; ++i)
    {
        // Dots 10 px apart, centred on the card: with 3 steps they sit at centre - 10, centre and
        // centre + 10.
        const float cx = x + cw / 2.0f - (float) (n - 1) * 5.0f + 10.0f * (float) i;
        g.setColour (i == currentStep ? lookAndFeel->accentColour : lookAndFeel->faintTextColour.withAlpha (0.6f));
        g.fillEllipse (cx - 1.5f, dotRowCentre - 1.5f, 3.0f, 3.0f);
    }

    g.setColour (lookAndFeel->faintTextColour.withAlpha (0.8f));
    g.setFont (lookAndFeel->getValueFont (8.5f));
    g.drawText (juce::CharPointer_UTF8 ("click anywhere to continue \xc2\xb7 ESC to exit"),
                juce::Rectangle<float> (innerX, y + ch - 22.0f, iw, 12.0f), juce::Justification::centred, false);
}
