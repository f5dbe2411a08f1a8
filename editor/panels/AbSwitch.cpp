/*
 * Draws a two-slot A/B toggle and turns clicks into requests: a left click calls onSwitch with the
 * other slot and a right click calls onCopy, while activeSlot changes only through setActiveSlot.
 * setActiveSlot starts a 16 ms timer that eases thumbPosition toward the slot. paint reads
 * thumbPosition through a smoothstep curve, so the thumb and both letters' brightness move
 * together.
 */
#include "editor/panels/AbSwitch.h"

#include "style/VelaLookAndFeel.h"

namespace
{
const juce::Colour body { 0xFF15161A };
const juce::Colour dimLetter { 0xFF8C8D95 };
const juce::Colour brightLetter { 0xFFE6E6EA };
} // namespace

AbSwitch::AbSwitch()
{
    setTooltip ("A/B \xe2\x80\x94 Two setting slots. Click the other letter to switch (current edits are kept). "
                "Right-click: copy current to the other slot");
}

AbSwitch::~AbSwitch()
{
    stopTimer();
}

void AbSwitch::setActiveSlot (int slot)
{
    // Re-selecting the shown slot starts no animation.
    if (slot == activeSlot)
        return;
    activeSlot = slot;
    startTimer (16);
}

void AbSwitch::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        if (onCopy)
            onCopy();
    }
    else if (onSwitch)
    {
        // Maps 0 to 1 and 1 to 0. The thumb only moves once setActiveSlot is called back.
        onSwitch (1 - activeSlot);
    }
}

void AbSwitch::timerCallback()
{
    const auto target = (float) activeSlot;
    // Closes 28% of the remaining gap per tick, so the gap shrinks as 0.72^n. From 0 to 1 it falls
    // below 0.01 after 15 ticks, about 240 ms.
    thumbPosition += (target - thumbPosition) * 0.28f;
    if (std::abs (target - thumbPosition) < 0.01f)
    {
        thumbPosition = target;
        stopTimer();
    }
    repaint();
}

void AbSwitch::paint (juce::Graphics& g)
{
    if (lookAndFeel == nullptr)
        return;

    const auto w = (float) getWidth(), h = (float) getHeight();
    const juce::Rectangle<float> bounds (0.5f, 0.5f, w - 1.0f, h - 1.0f);
    const auto half = (w - 1.0f) / 2.0f;
    const auto p = thumbPosition;
    // Smoothstep: p = 0.25 gives 0.156 and p = 0.5 gives 0.5, so the thumb eases at both ends.
    const auto m = p * p * (3.0f - 2.0f * p);

    g.setColour (body);
    g.fillRoundedRectangle (bounds, 6.0f);

    g.setColour (body.interpolatedWith (lookAndFeel->accentColour, 0.28f));
    g.fillRoundedRectangle ({ 2.5f + half * m, 2.5f, half - 4.0f, h - 5.0f }, 4.0f);

    g.setColour (juce::Colours::white.withAlpha (isMouseOver() ? 0.16f : 0.09f));
    g.drawRoundedRectangle (bounds, 6.0f, 1.0f);

    g.setFont (VelaLookAndFeel::fontFor (VelaLookAndFeel::getUiMediumTypeface(), 10.5f).withExtraKerningFactor (0.08f));
    // At m = 0 the A is fully bright and the B dim, and they swap as m reaches 1.
    g.setColour (dimLetter.interpolatedWith (brightLetter, 1.0f - m));
    g.drawText ("A", bounds.withWidth (half), juce::Justification::centred);
    g.setColour (dimLetter.interpolatedWith (brightLetter, m));
    g.drawText ("B", bounds.withTrimmedLeft (half), juce::Justification::centred);
}
