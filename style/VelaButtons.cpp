// Buttons, toggles, text editors and combo boxes.

#include "style/VelaLookAndFeel.h"

namespace
{
// Reads the "kiteUtil" property, which is false when unset, so only buttons explicitly tagged take
// the utility path in both drawButtonBackground and drawButtonText.
bool isUtility (const juce::Component& c)
{
    return (bool) c.getProperties().getWithDefault ("kiteUtil", false);
}

// Returns the property as a string. An unset key gives the string of an empty var, so comparisons
// such as == "reset" simply fail for untagged buttons.
juce::String textProperty (const juce::Component& c, const char* key)
{
    return c.getProperties().getWithDefault (key, juce::var()).toString();
}

// Shared base fill for flat buttons and for the toggle button's disc; the hover shade is used only
// by flat buttons.
const juce::Colour flatFace { 0xFF15161A };
const juce::Colour flatFaceHover { 0xFF1C1D22 };

// The gradient spans exactly r's height, so top is at r's upper edge and bottom at its lower edge.
// The fades and inner shadows below rely on this.
void fillVertical (juce::Graphics& g, juce::Rectangle<float> r, float radius, juce::Colour top, juce::Colour bottom)
{
    g.setGradientFill (juce::ColourGradient::vertical (top, r.getY(), bottom, r.getBottom()));
    g.fillRoundedRectangle (r, radius);
}

// Draws nothing at rest; only a hover or press fills a rounded pad, and a press wins over a hover.
void paintUtilityPad (juce::Graphics& g, juce::Button& button, juce::Colour accent, bool hovered, bool pressed)
{
    // The optional "kiteHitPadY" property lets the button be taller than its visible pad. For
    // example, height 30 with padY 6 insets the pad 7 px top and bottom, leaving it 16 px tall.
    const float padY = (float) (double) button.getProperties().getWithDefault ("kiteHitPadY", 0.0);
    const auto pad = button.getLocalBounds().toFloat().reduced (1.0f, padY + 1.0f);

    if (pressed)
        g.setColour (accent.withAlpha (0.1404f));
    else if (hovered)
        g.setColour (juce::Colours::white.withAlpha (0.0468f));
    else
        return;

    g.fillRoundedRectangle (pad, 5.0f);
}

// Builds a raised face in layers: shadows, a gradient face, grain, gloss, an accent rim, then
// either pressed inset shading or a resting bevel. Warm colours get stronger gloss and rim.
void paintColouredFace (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour colour,
                        juce::Colour accent, bool hovered, bool pressed)
{
    const bool warm = VelaLookAndFeel::isWarmColour (colour);
    const auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();

    // Layered drop shadows: wide and soft, then tight, then the contact edge.
    g.setColour (juce::Colours::black.withAlpha (pressed ? 0.1f : 0.25f));
    // The two outer shadows weaken when pressed so the button reads as pushed down; the third, at
    // full bounds, stays constant and shows as a dark contact edge around the inset face.
    g.fillRoundedRectangle ({ x - 1.0f, y + 1.5f, w + 2.0f, h + 2.0f }, 6.0f);
    g.setColour (juce::Colours::black.withAlpha (pressed ? 0.15f : 0.5f));
    g.fillRoundedRectangle ({ x, y + 1.5f, w, h }, 4.5f);
    g.setColour (juce::Colours::black.withAlpha (0.65f));
    g.fillRoundedRectangle (bounds, 4.0f);

    const auto face = bounds.reduced (0.8f);
    juce::Colour top, middle, bottom;
    // Pressed darkens all three stops. Resting spans brighter-to-darker around the colour itself,
    // and hover lifts each resting stop a little further.
    if (pressed)
    {
        top = colour.darker (0.3f);
        middle = colour.darker (0.15f);
        bottom = colour.darker (0.5f);
    }
    else
    {
        top = colour.brighter (0.18f);
        middle = colour;
        bottom = colour.darker (0.3f);
        if (hovered)
        {
            top = top.brighter (0.12f);
            middle = middle.brighter (0.06f);
            bottom = bottom.brighter (0.04f);
        }
    }

    // Both x coordinates are 0, so the gradient is purely vertical. The extra stops at 0.35, 0.5
    // and 0.7 flatten the middle band around the base colour.
    juce::ColourGradient faceGradient (top, 0.0f, face.getY(), bottom, 0.0f, face.getBottom(), false);
    faceGradient.addColour (0.35, top.interpolatedWith (middle, 0.5f));
    faceGradient.addColour (0.5, middle);
    faceGradient.addColour (0.7, middle.interpolatedWith (bottom, 0.4f));
    g.setGradientFill (faceGradient);
    g.fillRoundedRectangle (face, 3.5f);

    // Seeded from the position so the grain never crawls between repaints.
    juce::Random random ((juce::int64) (int) (x * 100.0f + y));
    const auto grain = face.reduced (1.0f);
    // Twenty 1-px specks, each at most 2% white, scattered inside the face's inner edge.
    for (int i = 0; i < 20; ++i)
    {
        const auto sx = grain.getX() + random.nextFloat() * grain.getWidth();
        const auto sy = grain.getY() + random.nextFloat() * grain.getHeight();
        const auto a = random.nextFloat();
        g.setColour (juce::Colours::white.withAlpha (0.02f * a));
        g.fillRect (sx, sy, 1.0f, 1.0f);
    }

    // Gloss covers the top 42% of the face, fading to clear; it is left out when pressed.
    if (! pressed)
        fillVertical (g, face.withHeight (face.getHeight() * 0.42f), 3.5f,
                      juce::Colours::white.withAlpha (warm ? 0.22f : 0.12f), juce::Colours::white.withAlpha (0.0f));

    // Resting rims are 0.55 for warm colours and 0.35 for others. Pressing lowers each by 0.06 and
    // hovering adds 0.12, so a hovered, pressed warm button gets 0.61.
    float rim;
    if (pressed && warm)   rim = hovered ? 0.61f : 0.49f;
    else if (pressed)      rim = hovered ? 0.41f : 0.29f;
    else if (warm)         rim = hovered ? 0.67f : 0.55f;
    else                   rim = hovered ? 0.47f : 0.35f;

    g.setColour (accent.withAlpha (rim));
    g.drawRoundedRectangle ({ x + 0.5f, y + 0.5f, w - 1.0f, h - 1.0f }, 4.0f, 0.8f);
    const auto inner = face.reduced (1.5f);
    // The inner rim uses 30% of the outer rim's alpha, e.g. 0.35 gives 0.105.
    g.setColour (accent.withAlpha (0.3f * rim));
    g.drawRoundedRectangle (inner, 3.5f, 0.4f);

    // Pressed faces get inner shadows along the top (up to 6 px) and left (up to 4 px). jmin keeps
    // them inside very small faces.
    if (pressed)
    {
        fillVertical (g, inner.withHeight (juce::jmin (6.0f, inner.getHeight())), 2.0f,
                      juce::Colours::black.withAlpha (0.25f), juce::Colours::black.withAlpha (0.0f));
        const auto left = inner.withWidth (juce::jmin (4.0f, inner.getWidth()));
        g.setGradientFill (juce::ColourGradient::horizontal (juce::Colours::black.withAlpha (0.08f), left.getX(),
                                                             juce::Colours::black.withAlpha (0.0f), left.getRight()));
        g.fillRoundedRectangle (left, 1.0f);
    }
    else
    {
        // At rest, a faint highlight runs along the inner bottom edge, inset 4 px at each end, and
        // an 8 px darkening sits near the bottom. jmax stops that shade from rising above
        // shadeArea when the face is shorter than 8 px.
        g.setColour (juce::Colours::white.withAlpha (0.04f));
        g.drawLine (inner.getX() + 4.0f, inner.getBottom(), inner.getRight() - 4.0f, inner.getBottom(), 1.0f);

        const auto shadeArea = face.reduced (2.0f);
        const auto shade = shadeArea.withTop (juce::jmax (shadeArea.getY(), shadeArea.getBottom() - 8.0f));
        fillVertical (g, shade, 2.0f, juce::Colours::black.withAlpha (0.0f), juce::Colours::black.withAlpha (0.15f));
    }
}

// Used when the background colour is fully transparent: a solid rounded fill with a 1 px outline,
// chosen by toggle, press and hover state.
void paintFlatFace (juce::Graphics& g, juce::Button& button, juce::Colour accent, bool hovered, bool pressed)
{
    const auto r = button.getLocalBounds().toFloat().reduced (0.5f);
    const bool on = button.getToggleState();
    juce::Colour fill, outline;

    // The accent-tinted fill needs the button to be on or pressed and its inset height to exceed
    // 22, which means a local height of at least 24 px. Shorter buttons fall through to the
    // outline-only branches.
    if ((on || pressed) && r.getHeight() > 22.0f)
    {
        fill = flatFace.interpolatedWith (accent, 0.28f);
        outline = accent.withAlpha (0.55f);
    }
    else if (on || hovered)
    {
        // Hover changes only the fill; "on" alone keeps the base fill and brightens the outline.
        fill = hovered ? flatFaceHover : flatFace;
        outline = juce::Colours::white.withAlpha (0.16f);
    }
    else
    {
        fill = flatFace;
        // This branch covers a short button that is pressed but neither on nor hovered, which
        // still gets the brighter outline.
        outline = juce::Colours::white.withAlpha (pressed ? 0.16f : 0.09f);
    }

    g.setColour (fill);
    g.fillRoundedRectangle (r, 6.0f);
    g.setColour (outline);
    g.drawRoundedRectangle (r, 6.0f, 1.0f);
}

// Draws a shape for a few specific texts or glyph tags, and otherwise plain centred text.
void drawUtilityGlyph (juce::Graphics& g, juce::TextButton& button, const juce::Font& legendFont,
                       const juce::Font& textFont, bool hovered, bool pressed)
{
    const auto w = button.getWidth(), h = button.getHeight();
    // Integer division then +0.5 puts the centre on a pixel centre, e.g. width 25 gives cx 12.5,
    // so 1 px strokes stay sharp.
    const float cx = (float) (w / 2) + 0.5f, cy = (float) (h / 2) + 0.5f;
    g.setColour (juce::Colour (0xFFE4E4E9).withAlpha (hovered || pressed ? 0.78f : 0.5616f));

    const auto text = button.getButtonText();

    // Three 1.8 px dots spaced 4.5 px apart around the centre.
    if (text == "...")
    {
        constexpr float d = 1.8f;
        for (float dx : { -4.5f, 0.0f, 4.5f })
            g.fillEllipse (cx + dx - d * 0.5f, cy - d * 0.5f, d, d);
        return;
    }

    // The diagonal runs from bottom-left to top-right, 3.8 px out from the centre in each axis,
    // with 2.2 px corner arms.
    if (text == juce::String::fromUTF8 ("\xe2\xa4\xa2")) // ⤢
    {
        constexpr float e = 3.8f, arm = 2.2f;
        juce::Path p;
        p.startNewSubPath (cx - e, cy + e);
        p.lineTo (cx + e, cy - e);
        // Corners at both ends, so the diagonal reads as a double arrow.
        p.startNewSubPath (cx + e - arm, cy - e);
        p.lineTo (cx + e, cy - e);
        p.lineTo (cx + e, cy - e + arm);
        p.startNewSubPath (cx - e + arm, cy + e);
        p.lineTo (cx - e, cy + e);
        p.lineTo (cx - e, cy + e - arm);
        g.strokePath (p, juce::PathStrokeType (1.0f));
        return;
    }

    // Matched by property rather than text, and the legend is always "RST" whatever the button's
    // text.
    if (textProperty (button, "kiteGlyph") == "reset")
    {
        // Centre on the ink rather than the advance box so the short legend
        // sits optically in the middle of the pad.
        juce::GlyphArrangement legend, cap;
        legend.addLineOfText (legendFont, "RST", 0.0f, 0.0f);
        cap.addLineOfText (legendFont, "H", 0.0f, 0.0f);
        const auto ink = legend.getBoundingBox (0, -1, false);
        // The top of "H" lies above the baseline, so its negated y is the cap height. Placing the
        // baseline at cy + capHeight/2 centres the capitals vertically.
        const auto capHeight = -cap.getBoundingBox (0, -1, false).getY();
        legend.draw (g, juce::AffineTransform::translation (cx - ink.getCentreX(), cy + capHeight * 0.5f));
        return;
    }

    g.setFont (textFont);
    g.drawText (text, button.getLocalBounds(), juce::Justification::centred, false);
}
} // namespace

// The utility tag is checked first, so a utility button ignores its colour. Any non-zero alpha
// then gets the raised face, and a transparent colour gets the flat face.
void VelaLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                              const juce::Colour& backgroundColour,
                                              bool hovered, bool pressed)
{
    if (isUtility (button))
        paintUtilityPad (g, button, accentColour, hovered, pressed);
    else if (backgroundColour.getAlpha() > 0)
        paintColouredFace (g, button.getLocalBounds().toFloat(), backgroundColour, accentColour, hovered, pressed);
    else
        paintFlatFace (g, button, accentColour, hovered, pressed);
}

// Branches the same way as drawButtonBackground, but looks up buttonColourId itself rather than
// receiving the background colour.
void VelaLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool hovered, bool pressed)
{
    const auto bounds = button.getLocalBounds();
    const auto text = button.getButtonText();

    if (isUtility (button))
    {
        // The 9.5 pt font is used only for the "RST" legend; the 13 pt font is used for plain text
        // fallbacks.
        drawUtilityGlyph (g, button, fontFor (getUiMediumTypeface(), 9.5f), fontFor (getUiMediumTypeface(), 13.0f),
                          hovered, pressed);
        return;
    }

    if (button.findColour (juce::TextButton::buttonColourId).getAlpha() > 0)
    {
        const auto colour = button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                                       : juce::TextButton::textColourOffId);
        // Text height is 55% of the button height, capped at 14: 20 px gives 11, 30 px gives 14.
        g.setFont (getCustomLabelFont (juce::jmin ((float) bounds.getHeight() * 0.55f, 14.0f)));
        // One pixel down: pressed text is drawn here so it sinks with the face, and resting text
        // uses it for a drop shadow under the main text.
        const auto lowered = bounds.translated (0, 1);

        if (pressed)
        {
            g.setColour (colour.withAlpha (0.8f));
            g.drawText (text, lowered, juce::Justification::centred, false);
            return;
        }

        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.drawText (text, lowered, juce::Justification::centred, false);
        g.setColour (colour);
        g.drawText (text, bounds, juce::Justification::centred, false);
        // Hover paints a faint white wash over the text already drawn.
        if (hovered)
        {
            g.setColour (juce::Colours::white.withAlpha (0.15f));
            g.drawText (text, bounds, juce::Justification::centred, false);
        }
        return;
    }

    // Flat buttons show bright text when on, pressed or hovered, and grey otherwise.
    g.setColour (juce::Colour (button.getToggleState() || pressed || hovered ? 0xFFE6E6EA : 0xFF8C8D95));
    const auto cx = (float) bounds.getWidth() * 0.5f, cy = (float) bounds.getHeight() * 0.5f;

    if (textProperty (button, "velaGlyph") == "overlay")
    {
        // The frame is rounded to pixel centres so its 0.8 px outline stays crisp.
        const juce::Rectangle<float> frame (std::round (cx - 4.0f) + 0.5f, std::round (cy - 3.0f) + 0.5f, 8.0f, 6.0f);
        g.drawRoundedRectangle (frame, 1.0f, 0.8f);
        g.fillRect (frame.getX() + 1.8f, frame.getY() + 3.8f, 4.4f, 0.9f);
        return;
    }

    // Drawn as three 12 px bars spaced 3.5 px apart, each snapped to whole pixels.
    if (text == juce::String::fromUTF8 ("\xe2\x89\xa1") || text == "=") // ≡
    {
        const auto left = std::round (cx - 6.0f);
        for (int k = -1; k <= 1; ++k)
            g.fillRect (left, std::round (cy + (float) k * 3.5f) - 0.5f, 12.0f, 1.0f);
        return;
    }

    // Height is 45% of the button, capped at 11.
    g.setFont (velaLabelFont().withHeight (juce::jmin ((float) bounds.getHeight() * 0.45f, 11.0f)));
    g.drawText (text, bounds, juce::Justification::centred, false);
}

// Draws a disc within a 2 px margin, with a ring and an accent dot when on; the pressed flag is
// ignored. For example, 24×20 gives radius 8 centred at (12, 10).
void VelaLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool hovered, bool)
{
    const auto w = (float) button.getWidth() - 4.0f, h = (float) button.getHeight() - 4.0f;
    // The radius is 0 when either side is 4 px or less, so the ellipses are drawn empty.
    const auto radius = (w > 0.0f && h > 0.0f) ? juce::jmin (w, h) * 0.5f : 0.0f;
    const auto cx = w * 0.5f + 2.0f, cy = h * 0.5f + 2.0f;

    g.setColour (flatFace);
    g.fillEllipse (cx - radius, cy - radius, radius * 2.0f, radius * 2.0f);

    // The ring is pulled in by half its stroke width so the 1 px outline stays on the disc.
    const auto ring = juce::jmax (0.0f, radius - 0.5f);
    g.setColour (juce::Colours::white.withAlpha (hovered ? 0.16f : 0.09f));
    g.drawEllipse (cx - ring, cy - ring, ring * 2.0f, ring * 2.0f, 1.0f);

    if (button.getToggleState())
    {
        // The dot is 46% of the radius, e.g. radius 8 gives 3.68.
        const auto dot = radius * 0.46f;
        g.setColour (accentColour);
        g.fillEllipse (cx - dot, cy - dot, dot * 2.0f, dot * 2.0f);
    }
}

void VelaLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    const auto w = (float) width, h = (float) height;
    fillVertical (g, { 0.0f, 0.0f, w, h }, 3.0f, juce::Colour (0xFF060608), juce::Colour (0xFF0E0E10));
    fillVertical (g, { 0.0f, 0.0f, w, juce::jmin (5.0f, h) }, 3.0f,
                  juce::Colours::black.withAlpha (0.3f), juce::Colours::black.withAlpha (0.0f));

    juce::Random random (noiseSeedFor (editor));
    for (int i = 0; i < 30; ++i)
    {
        const auto x = random.nextFloat() * w;
        const auto y = random.nextFloat() * h;
        const auto a = random.nextFloat();
        g.setColour (juce::Colours::white.withAlpha (0.012f * a));
        g.fillRect (x, y, 1.0f, 1.0f);
    }
}

void VelaLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    paintTextEditorOutline (g, width, height, editor.hasKeyboardFocus (true));
}

void VelaLookAndFeel::paintTextEditorOutline (juce::Graphics& g, int width, int height, bool focused) const
{
    const auto w = (float) width, h = (float) height;

    if (focused)
    {
        g.setColour (accentColour.withAlpha (0.5f));
        g.drawRoundedRectangle ({ 0.5f, 0.5f, w - 1.0f, h - 1.0f }, 3.0f, 1.2f);
        g.setColour (accentColour.withAlpha (0.08f));
        g.drawRoundedRectangle ({ -1.0f, -1.0f, w + 2.0f, h + 2.0f }, 4.0f, 2.0f);
    }
    else
    {
        g.setColour (juce::Colour (0xFF2A2A2E));
        g.drawRoundedRectangle ({ 0.5f, 0.5f, w - 1.0f, h - 1.0f }, 3.0f, 0.8f);
    }

    if (width > 4)
    {
        g.setColour (juce::Colours::white.withAlpha (0.04f));
        g.fillRect (2.0f, h - 1.0f, w - 4.0f, 1.0f);
    }
}

void VelaLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                                      int, int, int, int, juce::ComboBox& box)
{
    const bool highlighted = isButtonDown || box.isMouseOver (true) || box.isPopupActive();
    const auto w = (float) width, h = (float) height;
    const juce::Rectangle<float> body (0.5f, 0.5f, w - 1.0f, h - 1.0f);

    fillVertical (g, body, 3.5f, juce::Colour (0xFF070709), juce::Colour (0xFF121216));

    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillRoundedRectangle ({ 1.5f, 1.5f, w - 3.0f, 1.2f }, 0.6f);
    g.setColour (juce::Colours::white.withAlpha (0.05f));
    g.fillRoundedRectangle ({ 4.0f, h - 1.5f, w - 8.0f, 0.8f }, 0.4f);

    if (highlighted)
    {
        g.setColour (accentColour);
        g.drawRoundedRectangle (body, 3.5f, 1.0f);
    }

    const auto apex = w - 12.5f, top = h * 0.5f - 1.3f;
    juce::Path chevron;
    chevron.startNewSubPath (apex - 3.5f, top);
    chevron.lineTo (apex, top + 3.6f);
    chevron.lineTo (apex + 3.5f, top);

    const juce::PathStrokeType wide (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    const juce::PathStrokeType thin (0.9f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.strokePath (chevron, wide);
    g.setColour (accentColour.withAlpha (highlighted ? 0.95f : 0.65f));
    g.strokePath (chevron, thin);
}

void VelaLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (6, 1, box.getWidth() - box.getHeight() - 6, box.getHeight());
    label.setFont (getComboBoxFont (box));
    label.setJustificationType (juce::Justification::centredLeft);
}
