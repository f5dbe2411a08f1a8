/*
 * Draws the window's modal overlays in one full-window child layer: an about card, a quick-start
 * card listing controls, and a save-preset dialog with a lazily made name field and Save and
 * Cancel buttons. Three visibility flags carry the state; each show or dismiss call changes a flag
 * and then calls update, which shows or hides the layer and the dialog's controls and raises the
 * layer above its siblings. Presses reach handleOverlayPress through mouseDown. That function
 * closes one card per press, or cancels the dialog when the press lands outside it. A confirmed
 * save goes to PresetManager, and only a success reaches onPresetSaved. paint layers whatever is
 * showing, and each card shares the same framed look from paintOverlayCard.
 */
#include "editor/panels/OverlayLayer.h"

#include "presets/PresetManager.h"
#include "style/VelaLookAndFeel.h"

#include <cmath>

namespace
{
// Shorthands for the UI faces at a given height, used by the card painters.
juce::Font regularFont (float height)
{
    return VelaLookAndFeel::fontFor (VelaLookAndFeel::getUiRegularTypeface(), height);
}

juce::Font mediumFont (float height)
{
    return VelaLookAndFeel::fontFor (VelaLookAndFeel::getUiMediumTypeface(), height);
}

// The veil behind the about and quick-start cards, and the fill of the dialog's buttons.
const juce::Colour kVeilColour { 0xE8060608 };
const juce::Colour kControlColour { 0xFF1A1A1E };
} // namespace

//==============================================================================
OverlayLayer::OverlayLayer (PresetManager& presetManager, VelaLookAndFeel& laf, juce::String name)
    : presets (presetManager), lookAndFeel (laf), productName (std::move (name))
{
    // Not opaque: the window stays visible through the veils.
    setOpaque (false);
    // Takes clicks for itself and its children, so while visible any click lands here rather than
    // on the window beneath.
    setInterceptsMouseClicks (true, true);
    // Clicks on the layer never take keyboard focus; only the name field grabs it, explicitly.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    styleSaveButtons();
    // The buttons start hidden; update shows them together with the save dialog.
    for (auto* c : std::initializer_list<juce::Component*> { &saveButton, &cancelButton })
        addChildComponent (*c);
}

juce::TextEditor& OverlayLayer::openNameField()
{
    // Reused while it exists; it is released only asynchronously, after the dialog closes.
    if (presetNameEditor != nullptr)
        return *presetNameEditor;

    presetNameEditor = std::make_unique<juce::TextEditor>();
    auto& field = *presetNameEditor;
    const auto accent = lookAndFeel.accentColour;
    field.setFont (lookAndFeel.getCustomLabelFont (13.0f));
    field.setJustification (juce::Justification::centredLeft);
    field.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xFF0A0A0D));
    field.setColour (juce::TextEditor::textColourId, juce::Colour (0xFFE0E0E0));
    field.setColour (juce::TextEditor::outlineColourId, accent.withAlpha (0.35f));
    field.setColour (juce::TextEditor::focusedOutlineColourId, accent.withAlpha (0.7f));
    field.setColour (juce::CaretComponent::caretColourId, accent);
    field.setTextToShowWhenEmpty ("Preset name", lookAndFeel.dimTextColour);
    // Return and Escape act like Save and Cancel.
    field.onReturnKey = [this] { dismissSavePresetOverlay (true); };
    field.onEscapeKey = [this] { dismissSavePresetOverlay (false); };
    addChildComponent (field);
    return field;
}

// The field may be the one whose Return or Escape closed the overlay, so it
// goes once that call has returned.
void OverlayLayer::releaseClosedNameField()
{
    // The SafePointer becomes null if the layer is deleted before the queued call runs.
    juce::Component::SafePointer<OverlayLayer> safe (this);
    juce::MessageManager::callAsync ([safe]
    {
        // Skipped when the dialog was opened again in the meantime, so a reopened dialog keeps its
        // field.
        if (safe != nullptr && ! safe->saveOverlayVisible)
            safe->presetNameEditor.reset();
    });
}

void OverlayLayer::styleSaveButtons()
{
    const auto accent = lookAndFeel.accentColour;
    auto styleButton = [] (juce::TextButton& button, juce::Colour textColour)
    {
        button.setColour (juce::TextButton::buttonColourId, kControlColour);
        button.setColour (juce::TextButton::textColourOffId, textColour);
        button.setColour (juce::TextButton::textColourOnId, textColour);
    };
    styleButton (saveButton, accent);
    styleButton (cancelButton, lookAndFeel.dimTextColour);
    // Both buttons end in the same dismiss path as Return and Escape.
    saveButton.onClick = [this] { dismissSavePresetOverlay (true); };
    cancelButton.onClick = [this] { dismissSavePresetOverlay (false); };
}

void OverlayLayer::parentSizeChanged()
{
    // Always the parent's full bounds from its origin, so the layer's coordinates match the
    // window's.
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());
}

void OverlayLayer::mouseDown (const juce::MouseEvent& e)
{
    // The press position is in layer coordinates, which equal window coordinates because of
    // parentSizeChanged.
    handleOverlayPress (e.position);
}

//==============================================================================
void OverlayLayer::showSavePresetDialog()
{
    // A 340 × 142 card centred horizontally with its middle at 38% of the height: in an 800 × 600
    // window, x0 = 400 − 170 = 230 and y0 = 228 − 71 = 157.
    const float x0 = (float) getWidth() * 0.5f - 170.0f;
    const float y0 = (float) getHeight() * 0.38f - 71.0f;
    saveOverlayBounds = { x0, y0, 340.0f, 142.0f };

    auto at = [] (float v) { return juce::roundToInt (v); };
    auto& field = openNameField();
    field.setBounds (at (x0 + 18.0f), at (y0 + 48.0f), 304, 26);
    // Save sits at the right edge (x0 + 236 to x0 + 322, matching the field's right end), Cancel
    // 10 px to its left.
    saveButton.setBounds (at (x0 + 236.0f), at (y0 + 100.0f), 86, 24);
    cancelButton.setBounds (at (x0 + 140.0f), at (y0 + 100.0f), 86, 24);
    // Prefilled with the current preset's name, and any earlier error is cleared.
    field.setText (presets.currentName, false);
    saveError.clear();

    // Shown first: update makes the field visible, which it must be before it can take keyboard
    // focus.
    saveOverlayVisible = true;
    update();
    field.grabKeyboardFocus();
}

void OverlayLayer::dismissSavePresetOverlay (bool save)
{
    if (save)
    {
        // A blank name or a save the file system refused leaves the card open,
        // so the typed name is not lost and the user can change it; a refusal
        // also says why on the card.
        auto& field = openNameField();
        const auto name = field.getText().trim();
        if (name.isEmpty())
        {
            field.grabKeyboardFocus();
            return;
        }
        if (const auto saved = presets.saveUserPreset (name); saved.failed())
        {
            saveError = "Could not save: " + saved.getErrorMessage();
            field.grabKeyboardFocus();
            repaint (saveOverlayBounds.getSmallestIntegerContainer());
            return;
        }
        // Reached only after a successful save.
        if (onPresetSaved != nullptr)
            onPresetSaved();
    }

    saveOverlayVisible = false;
    saveError.clear();
    update();
    // The field goes on a later message; this call may be running inside the field's own Return or
    // Escape handler.
    releaseClosedNameField();
}

bool OverlayLayer::handleOverlayPress (juce::Point<float> windowPos)
{
    // Returns whether the press was used. While the dialog is open every press is used, and one
    // outside the card cancels it.
    if (saveOverlayVisible)
    {
        if (! saveOverlayBounds.contains (windowPos))
            dismissSavePresetOverlay (false);
        return true;
    }

    // With nothing showing, the press is left to the caller.
    if (! aboutVisible && ! quickStartVisible)
        return false;

    // One press closes one card, the about card first when both show.
    if (aboutVisible)
        aboutVisible = false;
    else
        quickStartVisible = false;
    update();
    return true;
}

void OverlayLayer::showAboutCard()
{
    aboutVisible = true;
    update();
}

void OverlayLayer::showQuickStartCard()
{
    quickStartVisible = true;
    update();
}

// While anything shows, the layer covers the window in front of every other
// child; the save overlay's controls show with it.
void OverlayLayer::update()
{
    // The field may not exist yet, so null entries are skipped.
    for (auto* c : std::initializer_list<juce::Component*> { presetNameEditor.get(), &saveButton, &cancelButton })
        if (c != nullptr)
            c->setVisible (saveOverlayVisible);

    // Refreshes the bounds before showing, in case the window was resized while the layer was
    // hidden.
    parentSizeChanged();
    setVisible (isShowingAnything());
    if (isVisible())
        toFront (false);
    repaint();
}

//==============================================================================
// The about card, then the quick-start card, then the save overlay.
void OverlayLayer::paint (juce::Graphics& g)
{
    if (aboutVisible)
        paintAboutCard (g);
    if (quickStartVisible)
        paintHelpOverlay (g);
    if (saveOverlayVisible)
        paintSaveOverlay (g);
}

void OverlayLayer::paintOverlayCard (juce::Graphics& g, juce::Rectangle<float> card)
{
    const auto accent = lookAndFeel.accentColour;
    const float x = card.getX(), y = card.getY(), w = card.getWidth(), h = card.getHeight();
    // Scale from card height, clamped to 0.5..1: the save card's 142 gives 0.5, the about card's
    // 296 about 0.99, the quick-start card's 612 gives 1.
    const float size = juce::jlimit (0.5f, 1.0f, h / 300.0f);
    const float spread = 6.0f * size;

    // Three glow rings 6 · size apart, widest and faintest first: at size 1 the outer one reaches
    // 18 px out at alpha 0.01, the inner one 6 px at 0.03.
    for (int n = 3; n >= 1; --n)
    {
        const float d = spread * (float) n;
        g.setColour (accent.withAlpha (0.03f / (float) n));
        g.fillRoundedRectangle (x - d, y - d, w + 2.0f * d, h + 2.0f * d, 10.0f + d);
    }
    // Three shadow rings 2, 4 and 6 px wide, shifted 4 px down; their equal alphas stack darker
    // toward the card.
    for (int n = 3; n >= 1; --n)
    {
        const float d = 2.0f * (float) n;
        g.setColour (juce::Colours::black.withAlpha (0.16f));
        g.fillRoundedRectangle (x - d, y + 4.0f - d, w + 2.0f * d, h + 2.0f * d, 10.0f + d);
    }

    g.setGradientFill ({ juce::Colour (0xFF1A181E), x, y, juce::Colour (0xFF0E0D11), x, y + h, false });
    g.fillRoundedRectangle (card, 10.0f);

    // A radial accent glow centred on the top edge and gone at 55% of the height, weaker on small
    // cards.
    g.setGradientFill ({ accent.withAlpha (0.085f * size), x + w / 2.0f, y,
                         accent.withAlpha (0.0f), x + w / 2.0f, y + 0.55f * h, true });
    g.fillRoundedRectangle (card, 10.0f);

    // A border brighter at the top, drawn half a pixel in so the 1 px stroke falls on pixel
    // centres.
    juce::ColourGradient border (accent.withAlpha (0.55f), x, y, accent.withAlpha (0.2f), x, y + h, false);
    border.addColour (0.38, accent.withAlpha (0.24f));
    g.setGradientFill (border);
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, w - 1.0f, h - 1.0f, 10.0f, 1.0f);

    // A top-edge line fading to transparent at both ends: first a soft 4 px band at opacity 0.3,
    // then the gradient is set again for a 1 px line.
    juce::ColourGradient line (accent.withAlpha (0.0f), x + 10.0f, y, accent.withAlpha (0.0f), x + w - 10.0f, y, false);
    line.addColour (0.22, accent.withAlpha (0.45f));
    line.addColour (0.5, accent);
    line.addColour (0.78, accent.withAlpha (0.45f));
    g.setGradientFill (line);
    g.setOpacity (0.3f);
    g.fillRect (juce::Rectangle<float> (x + 10.0f, y - 1.0f, w - 20.0f, 4.0f));
    g.setGradientFill (line);
    g.fillRect (juce::Rectangle<float> (x + 10.0f, y + 0.5f, w - 20.0f, 1.0f));

    // A white sheen over the top 21 px of the body.
    g.setGradientFill ({ juce::Colours::white.withAlpha (0.055f), x, y + 1.0f,
                         juce::Colours::white.withAlpha (0.0f), x, y + 22.0f, false });
    g.fillRoundedRectangle (x + 1.0f, y + 1.0f, w - 2.0f, h - 2.0f, 9.0f);
}

// Placed by ink rather than by font metrics, so the title sits optically
// centred whatever the face's ascent and descent.
void OverlayLayer::paintOverlayTitle (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, float height)
{
    // Measured by ink: the text's bounding box sets the horizontal centre, and an "H" sets the cap
    // height.
    const auto font = mediumFont (height);
    juce::GlyphArrangement glyphs, capital;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    capital.addLineOfText (font, "H", 0.0f, 0.0f);
    const auto ink = glyphs.getBoundingBox (0, -1, true);
    const auto cap = capital.getBoundingBox (0, -1, true);

    // The capitals' middle lands on the half-pixel line through the area's centre, and the left
    // edge is rounded to a whole pixel.
    const float left = std::round (area.getCentreX() - ink.getWidth() / 2.0f);
    const float capCentre = std::floor (area.getCentreY()) + 0.5f;
    g.setColour (juce::Colour (0xFFF2F2F5));
    glyphs.draw (g, juce::AffineTransform::translation (left - ink.getX(), capCentre - cap.getCentreY()));
}

void OverlayLayer::paintOverlaySeparator (juce::Graphics& g, float centreX, float y, float halfWidth)
{
    const auto accent = lookAndFeel.accentColour;
    // A 0.6 px line, transparent at both ends and at its fixed accent alpha in the middle.
    juce::ColourGradient fade (accent.withAlpha (0.0f), centreX - halfWidth, y, accent.withAlpha (0.0f), centreX + halfWidth, y, false);
    fade.addColour (0.5, accent.withAlpha ((juce::uint8) 0x4C));
    g.setGradientFill (fade);
    g.fillRect (juce::Rectangle<float> (centreX - halfWidth, y, 2.0f * halfWidth, 0.6f));
}

void OverlayLayer::paintAboutCard (juce::Graphics& g)
{
    g.fillAll (kVeilColour);
    // Card 340 × 296, centred in the window.
    const float x = (float) getWidth() / 2.0f - 170.0f, y = (float) getHeight() / 2.0f - 148.0f;
    paintOverlayCard (g, { x, y, 340.0f, 296.0f });

    const auto accent = lookAndFeel.accentColour;
    juce::GlyphArrangement title;
    title.addFittedText (VelaLookAndFeel::fontFor (VelaLookAndFeel::getUiSemiBoldTypeface(), 22.0f).withExtraKerningFactor (0.12f),
                         productName, x, y + 24.0f, 340.0f, 28.0f, juce::Justification::centred, 1);
    // The title becomes a path so it can be stroked as a soft halo (4 px, then 1.6 px) and filled,
    // then given a top-to-bottom highlight over its own ink bounds.
    juce::Path outline;
    title.createPath (outline);
    g.setColour (accent.withAlpha (0.1f));
    g.strokePath (outline, juce::PathStrokeType (4.0f));
    g.setColour (accent.withAlpha (0.16f));
    g.strokePath (outline, juce::PathStrokeType (1.6f));
    g.setColour (accent);
    g.fillPath (outline);
    const auto ink = outline.getBounds();
    g.setGradientFill ({ accent.brighter (0.4f).withAlpha (0.4f), ink.getX(), ink.getY(),
                         accent.brighter (0.4f).withAlpha (0.0f), ink.getX(), ink.getBottom(), false });
    g.fillPath (outline);

    g.setColour (lookAndFeel.dimTextColour);
    g.setFont (regularFont (10.0f));
    // The build's own version, the one vela-render --version prints.
    g.drawText ("v" VELA_VERSION, juce::Rectangle<float> (x, y + 58.0f, 340.0f, 14.0f), juce::Justification::centred, false);

    g.setColour (lookAndFeel.dimTextColour.withAlpha (0.7f));
    g.setFont (regularFont (10.5f));
    g.drawText ("121-Band Musical Equalizer", juce::Rectangle<float> (x, y + 90.0f, 340.0f, 16.0f), juce::Justification::centred, false);

    g.setColour (lookAndFeel.faintTextColour);
    g.setFont (regularFont (9.5f));
    // Fitted into at most two lines, matching the explicit line break.
    g.drawFittedText ("Every band is precisely calculated for how\nmusic travels through air.",
                      juce::Rectangle<float> (x + 28.0f, y + 112.0f, 284.0f, 32.0f).toNearestInt(), juce::Justification::centred, 2);

    // A separator 280 px wide across the card's centre.
    paintOverlaySeparator (g, x + 170.0f, y + 162.0f, 140.0f);

    g.setColour (lookAndFeel.faintTextColour.withAlpha (0.5f));
    g.setFont (regularFont (8.0f));
    g.drawText ("Click anywhere to close", juce::Rectangle<float> (x, y + 200.0f, 340.0f, 12.0f), juce::Justification::centred, false);
}

namespace
{
struct QuickStartLine
{
    const char* section; // non-null starts a new section before the line
    const char* key;
    const char* description;
};

// Drawn in this order; a non-null section prints a heading above the line it sits on.
const QuickStartLine kQuickStart[] = {
    { "BANDS", "Click band", "Select and adjust gain" },
    { nullptr, "Drag vertically", "Adjust gain on selected band" },
    { nullptr, "Drag horizontally", "Transfer gain to adjacent bands" },
    { nullptr, "Double-click", "Reset band to 0 dB" },
    { "CONTROLS", "Right-click band", "Change filter type (8 types)" },
    { nullptr, "GAIN knob", "Fine-tune selected band gain" },
    { nullptr, "SLOPE knob", "Bell shape: gentle bell to steep mesa" },
    { nullptr, "Q knob", "Adjust bandwidth (narrow/wide)" },
    { nullptr, "MIX knob", "Dry/wet blend" },
    { nullptr, "ISO (press S)", "Toggle isolate / audition selected band" },
    { nullptr, "RESET button", "Reset all bands to 0 dB" },
    { "FILTER TYPES", "Bell", "Boost/cut at center frequency" },
    { nullptr, "Lo / Hi Shelf", "Boost/cut below or above freq" },
    { nullptr, "Lo / Hi Cut", "Roll off low or high end" },
    { nullptr, "Notch / Band Pass", "Remove or isolate a frequency" },
    { "BAND LIST", "Tab", "Every shaped band as an editable row" },
    { nullptr, "Click a row", "Selects that band on the graph" },
    { nullptr, "Drag values", "dB / Q / SLOPE edit in place; type per row" },
};

// "BANDS" becomes "B A N D S": a space follows each character, and trimEnd drops the last one.
juce::String letterSpaced (const juce::String& text)
{
    juce::String spaced;
    for (auto c : text)
        spaced << juce::String::charToString (c) << ' ';
    return spaced.trimEnd();
}
} // namespace

void OverlayLayer::paintHelpOverlay (juce::Graphics& g)
{
    g.fillAll (kVeilColour);
    // Card 480 × 612, centred in the window.
    const float x = (float) getWidth() / 2.0f - 240.0f, y = (float) getHeight() / 2.0f - 306.0f;
    paintOverlayCard (g, { x, y, 480.0f, 612.0f });
    paintOverlayTitle (g, { x, y + 24.0f, 480.0f, 34.0f }, "Quick Start", 17.0f);
    paintOverlaySeparator (g, x + 240.0f, y + 68.0f, 210.0f);

    const auto accent = lookAndFeel.accentColour;
    constexpr float lineHeight = 19.5f;
    // The text column's right edge: a 28 px margin plus 424 px, which leaves 28 px on the right
    // too.
    const float contentRight = x + 28.0f + 424.0f;
    // The 18 lines take 351 px and the 4 headings 37.5 px each (12 + 19.5 + 6), ending at y + 575,
    // clear of the close hint at y + 592.
    float lineY = y + 74.0f;

    for (const auto& line : kQuickStart)
    {
        if (line.section != nullptr)
        {
            lineY += 12.0f;
            const float centreY = lineY + lineHeight / 2.0f;
            juce::Path diamond;
            // A 4 × 4 diamond centred at x + 31 on the heading's middle.
            diamond.addQuadrilateral (x + 31.0f, centreY - 2.0f, x + 33.0f, centreY, x + 31.0f, centreY + 2.0f, x + 29.0f, centreY);
            g.setColour (accent);
            g.fillPath (diamond);

            const auto heading = letterSpaced (line.section);
            const auto font = mediumFont (9.0f);
            const juce::Rectangle<float> headingArea (x + 39.0f, lineY, contentRight - (x + 39.0f), lineHeight);
            g.setFont (font);
            // A faint copy 1 px lower sits under the heading as an emboss.
            g.setColour (juce::Colours::white.withAlpha (0.06f));
            g.drawText (heading, headingArea.translated (0.0f, 1.0f), juce::Justification::centredLeft, false);
            g.setColour (accent.withAlpha (0.62f));
            g.drawText (heading, headingArea, juce::Justification::centredLeft, false);

            const float ruleStart = headingArea.getX() + font.getStringWidthFloat (heading) + 10.0f;
            // The rule starts 10 px after the heading text and is drawn only when more than 12 px
            // remain from the text's end to contentRight.
            if (contentRight - (ruleStart - 10.0f) > 12.0f)
            {
                g.setGradientFill ({ accent.withAlpha (0.22f), ruleStart, centreY, accent.withAlpha (0.0f), contentRight, centreY, false });
                g.fillRect (juce::Rectangle<float> (ruleStart, centreY, juce::jmax (0.0f, contentRight - ruleStart), 0.6f));
            }
            lineY += lineHeight + 6.0f;
        }

        g.setFont (regularFont (12.5f));
        g.setColour (accent.withAlpha (0.88f));
        // Key column right-aligned to x + 170; descriptions start 12 px later at x + 182 and run
        // to contentRight.
        g.drawText (line.key, juce::Rectangle<float> (x + 28.0f, lineY, 142.0f, lineHeight), juce::Justification::centredRight, false);
        g.setColour (juce::Colour (0xFFC2C2CC).withAlpha (0.88f));
        g.drawText (line.description, juce::Rectangle<float> (x + 182.0f, lineY, 270.0f, lineHeight), juce::Justification::centredLeft, false);
        lineY += lineHeight;
    }

    g.setColour (lookAndFeel.faintTextColour.withAlpha (0.5f));
    g.setFont (regularFont (8.0f));
    g.drawText ("Click anywhere to close", juce::Rectangle<float> (x, y + 592.0f, 480.0f, 12.0f), juce::Justification::centred, false);
}

void OverlayLayer::paintSaveOverlay (juce::Graphics& g)
{
    // A plain black veil rather than kVeilColour, behind the dialog only.
    g.fillAll (juce::Colours::black.withAlpha (0.62f));
    paintOverlayCard (g, saveOverlayBounds);

    // The title sits 18 px inside the card, with a dark copy 1 px lower as a shadow.
    const juce::Rectangle<float> titleArea (saveOverlayBounds.getX() + 18.0f, saveOverlayBounds.getY() + 18.0f,
                                            juce::jmax (0.0f, saveOverlayBounds.getWidth() - 36.0f), 16.0f);
    g.setFont (lookAndFeel.getCustomLabelFont (11.0f));
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.drawText ("SAVE PRESET", titleArea.translated (0.0f, 1.0f), juce::Justification::centredLeft, true);
    g.setColour (lookAndFeel.accentColour.withAlpha (0.92f));
    g.drawText ("SAVE PRESET", titleArea, juce::Justification::centredLeft, true);

    // The error line fills the gap between the field's bottom (y0 + 74) and the buttons (y0 +
    // 100). It is fitted on one line and squeezed down to 80% width before it is cut.
    if (saveError.isNotEmpty())
    {
        g.setColour (lookAndFeel.accentLightColour);
        g.setFont (regularFont (10.5f));
        g.drawFittedText (saveError, juce::Rectangle<float> (saveOverlayBounds.getX() + 18.0f, saveOverlayBounds.getY() + 77.0f,
                                                             juce::jmax (0.0f, saveOverlayBounds.getWidth() - 36.0f), 20.0f)
                                         .toNearestInt(),
                          juce::Justification::centredLeft, 1, 0.8f);
    }
}
