// Construction, the JUCE colour ids, the warm-colour rule and labels.

#include "style/VelaLookAndFeel.h"

VelaLookAndFeel::VelaLookAndFeel()
{
    setColour (juce::Slider::textBoxTextColourId, textColour);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::Label::textColourId, textColour);
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xFF151517));
    setColour (juce::PopupMenu::textColourId, accentColour);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xFF2A2A2E));
    setColour (juce::PopupMenu::highlightedTextColourId, accentColour.brighter (0.4f));
    setColour (juce::PopupMenu::headerTextColourId, accentColour);
}

VelaLookAndFeel::~VelaLookAndFeel() = default;

bool VelaLookAndFeel::isWarmColour (juce::Colour colour)
{
    const auto brightest = juce::jmax (colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue());
    const auto hue = colour.getHue();
    return brightest > 0.35f && colour.getSaturation() > 0.0f && hue > 0.06f && hue < 0.18f;
}

int VelaLookAndFeel::noiseSeedFor (const juce::Component& component)
{
    // The address is stable for the component's lifetime, which is all the
    // specks need; the low bits are alignment and carry nothing.
    const auto address = (juce::uint64) reinterpret_cast<juce::pointer_sized_uint> (&component);
    return (int) ((address >> 4) ^ (address >> 36));
}

void VelaLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // The knob panel tags its captions by name; the component id is accepted
    // too so either way of tagging a label works.
    const auto isTagged = [&label] (const char* tag)
    { return label.getName() == tag || label.getComponentID() == tag; };

    const auto bounds = label.getLocalBounds();

    if (isTagged ("knobTitle"))
    {
        g.setColour (juce::Colour (0xFF8C8D95));
        g.setFont (velaLabelFont());
        g.drawText (label.getText().toUpperCase(), bounds, juce::Justification::centred, false);
        return;
    }

    if (isTagged ("knobValue"))
    {
        g.setColour (juce::Colour (0xFFE6E6EA));
        g.setFont (fontFor (getUiMediumTypeface(), 12.5f));
        g.drawText (label.getText(), bounds, juce::Justification::centred, false);
        return;
    }

    if (label.isBeingEdited())
        return;

    const auto font = getLabelFont (label);
    g.setColour (label.findColour (juce::Label::textColourId));
    g.setFont (font);
    const int maxLines = juce::jmax (1, (int) std::floor ((float) bounds.getHeight() / font.getHeight()));
    g.drawFittedText (label.getText(), bounds, label.getJustificationType(), maxLines,
                      label.getMinimumHorizontalScale());
}
