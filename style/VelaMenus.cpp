// Popup menus and tooltips.

#include "style/VelaLookAndFeel.h"

namespace
{
// A thin horizontal line that fades in from the left and out to the right.
juce::ColourGradient fadedLine (juce::Colour colour, float alpha, float left, float right)
{
    // The gradient is transparent at both ends and holds full alpha between its 30% and 70% stops,
    // so only the middle 40% is solid; for left 6 and right 94 that is from 32.4 to 67.6.
    juce::ColourGradient grad (colour.withAlpha (0.0f), left, 0.0f, colour.withAlpha (0.0f), right, 0.0f, false);
    grad.addColour (0.3, colour.withAlpha (alpha));
    grad.addColour (0.7, colour.withAlpha (alpha));
    return grad;
}
} // namespace

void VelaLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto w = (float) width, h = (float) height;

    // The window is filled with fixed colours, darker at the top and lighter at the bottom, with 5
    // px corners.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xFF0C0C0F), 0.0f, juce::Colour (0xFF141418), h));
    g.fillRoundedRectangle ({ 0.0f, 0.0f, w, h }, 5.0f);

    // A dark band sits just under the top edge, and a faint light line sits 1.2 px above the
    // bottom. Both are inset from the sides so they stay clear of the rounded corners.
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.fillRoundedRectangle ({ 1.5f, 1.0f, w - 3.0f, 1.6f }, 0.8f);
    g.setColour (juce::Colours::white.withAlpha (0.05f));
    g.fillRoundedRectangle ({ 5.0f, h - 1.2f, w - 10.0f, 0.8f }, 0.4f);

    // The accent line across the top is inset 6 px and fades out at both ends through fadedLine.
    g.setGradientFill (fadedLine (accentColour, 0.45f, 6.0f, w - 6.0f));
    g.fillRoundedRectangle ({ 6.0f, 0.4f, w - 12.0f, 1.0f }, 0.5f);

    g.setColour (juce::Colours::white.withAlpha (0.06f));
    // The outline is offset by half a pixel and shrunk by one, so the 0.6 px stroke stays inside
    // the component's bounds.
    g.drawRoundedRectangle ({ 0.5f, 0.5f, w - 1.0f, h - 1.0f }, 5.0f, 0.6f);
}

void VelaLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                           bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                           bool, const juce::String& text, const juce::String&,
                                           const juce::Drawable*, const juce::Colour*)
{
    const auto r = area.toFloat();

    // A separator is two half-pixel strips that meet at the centre, each rising from transparent
    // at its outer end to 0.15 alpha in the middle. The early return means a separator draws no
    // tick and no text.
    if (isSeparator)
    {
        const auto left = r.getX() + 12.0f, right = r.getRight() - 12.0f, mid = (left + right) * 0.5f;
        const auto y = r.getCentreY() - 0.25f;
        g.setGradientFill (juce::ColourGradient::horizontal (accentColour.withAlpha (0.0f), left,
                                                             accentColour.withAlpha (0.15f), mid));
        g.fillRect (left, y, mid - left, 0.5f);
        g.setGradientFill (juce::ColourGradient::horizontal (accentColour.withAlpha (0.15f), mid,
                                                             accentColour.withAlpha (0.0f), right));
        g.fillRect (mid, y, right - mid, 0.5f);
        return;
    }

    // The text starts 26 px in, which leaves room for the tick diamond at x + 15.6. It ends 10 px
    // before the right edge (26 + 10 = 36).
    const juce::Rectangle<float> textArea (r.getX() + 26.0f, r.getY(), r.getWidth() - 36.0f, r.getHeight());

    // Only enabled items get the hover pad and accent underline; a disabled item under the mouse
    // stays plain.
    if (isHighlighted && isActive)
    {
        const juce::Rectangle<float> pad (r.getX() + 4.0f, r.getY() + 1.5f, r.getWidth() - 8.0f, r.getHeight() - 3.0f);
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha (0.055f), pad.getY(),
                                                           juce::Colours::white.withAlpha (0.02f), pad.getBottom()));
        g.fillRoundedRectangle (pad, 3.0f);

        // The underline sits 1.4 px above the pad's bottom and runs from 10 px in to 10 px before
        // the right edge.
        const auto left = r.getX() + 10.0f, right = r.getRight() - 10.0f;
        g.setGradientFill (fadedLine (accentColour, 0.55f, left, right));
        g.fillRoundedRectangle ({ left, pad.getBottom() - 1.4f, right - left, 1.0f }, 0.5f);
    }

    // The tick is a diamond with a half-diagonal of 2.4 px. It is drawn as a shadow shifted 0.3 by
    // 0.7 px, then the accent fill, then a small white glint above its centre.
    if (isTicked)
    {
        const auto cx = r.getX() + 15.6f, cy = r.getY() + r.getHeight() * 0.5f;
        constexpr float d = 2.4f;
        juce::Path diamond;
        diamond.startNewSubPath (cx, cy - d);
        diamond.lineTo (cx + d, cy);
        diamond.lineTo (cx, cy + d);
        diamond.lineTo (cx - d, cy);
        diamond.closeSubPath();

        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.fillPath (diamond, juce::AffineTransform::translation (0.3f, 0.7f));
        g.setColour (accentColour);
        g.fillPath (diamond);
        g.setColour (juce::Colours::white.withAlpha (0.4f));
        g.fillEllipse (cx - 0.6f, cy - 1.2f, 1.2f, 1.0f);
    }

    // Disabled wins over ticked, so a disabled ticked item is still dimmed. A ticked item stays
    // accent whether highlighted or not.
    juce::Colour colour;
    if (! isActive)
        colour = dimTextColour.withAlpha (0.35f);
    else if (isTicked)
        colour = accentColour;
    else
        colour = juce::Colour (isHighlighted ? 0xFFEDEDF2 : 0xFFCFCFD8);

    g.setColour (colour);
    g.setFont (getPopupMenuFont());
    g.drawText (text, textArea, juce::Justification::centredLeft, true);
}

void VelaLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                    const juce::String& sectionName)
{
    const auto r = area.toFloat();
    g.setColour (accentColour);
    g.setFont (fontFor (getUiMediumTypeface(), 12.0f));
    g.drawText (sectionName, juce::Rectangle<float> (r.getX() + 14.0f, r.getY(), r.getWidth() - 28.0f, r.getHeight()),
                juce::Justification::centredLeft, true);

    const auto left = r.getX() + 14.0f, right = r.getRight() - 14.0f;
    g.setGradientFill (juce::ColourGradient::horizontal (accentColour.withAlpha (0.15f), left,
                                                         accentColour.withAlpha (0.0f), right));
    g.fillRect (left, r.getY() + r.getHeight() - 2.0f, right - left, 0.5f);
}

// Separators ask for 50 by 9 px. Items are always 28 px tall whatever standardMenuItemHeight says.
// Their width uses the same font that drawPopupMenuItem draws with, plus 52 px; for example, text
// measuring 100.2 px gives 101 + 52 = 153.
void VelaLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int,
                                                   int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = 9;
        return;
    }

    idealWidth = (int) std::ceil (getPopupMenuFont().getStringWidthFloat (text)) + 52;
    idealHeight = 28;
}

juce::Rectangle<int> VelaLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                          juce::Rectangle<int> parentArea)
{
    // This is the same face and size that drawTooltip uses, so the measured size matches the drawn
    // text.
    const auto font = fontFor (getUiMediumTypeface(), 11.0f);
    const int tw = (int) std::ceil (font.getStringWidthFloat (tipText));
    const int th = (int) std::ceil (font.getHeight());
    // Long texts get a fixed width and are cut with an ellipsis when drawn.
    const int width = tw > 320 ? 344 : tw + 24;
    // The height adds 7 px above and 7 px below the text.
    const int height = th + 14;

    // The tooltip sits 14 px right of and 18 px below the pointer, clamped into parentArea.
    // Because jmin is applied last, the right and bottom limits win. For a parent spanning 0 to
    // 1000, a pointer at x 990 and a width of 100, jmax gives 1004 and jmin gives 900.
    const int x = juce::jmin (juce::jmax (screenPos.x + 14, parentArea.getX()), parentArea.getRight() - width);
    const int y = juce::jmin (juce::jmax (screenPos.y + 18, parentArea.getY()), parentArea.getBottom() - height);
    return { x, y, width, height };
}

void VelaLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto w = (float) width, h = (float) height;

    // The shadow has the body's size but is shifted 1.5 px down, so only a sliver shows below the
    // body painted over it.
    g.setColour (juce::Colours::black.withAlpha (0.4f));
    g.fillRoundedRectangle ({ 0.0f, 1.5f, w, h }, 5.0f);
    g.setColour (juce::Colour (0xFF141416));
    g.fillRoundedRectangle ({ 0.0f, 0.0f, w, h }, 5.0f);
    g.setColour (accentColour.withAlpha (0.35f));
    g.drawRoundedRectangle ({ 0.5f, 0.5f, w - 1.0f, h - 1.0f }, 5.0f, 0.8f);

    g.setColour (accentColour.withAlpha (0.9f));
    g.setFont (fontFor (getUiMediumTypeface(), 11.0f));
    // The 12 px insets on each side match the 24 px that getTooltipBounds adds to the text width.
    g.drawText (text, juce::Rectangle<float> (12.0f, 0.0f, w - 24.0f, h), juce::Justification::centredLeft, true);
}
